#include "monitor/macalertsettings.h"

#include "app/settingsstore.h"

namespace mivel {

namespace {
const QString kKey = QStringLiteral("mac.alerts");
}

bool macAlertsEnabled(const SettingsStore &settings)
{
    return settings.storedBool(kKey, true);
}

MacAlertSettings::MacAlertSettings(SettingsStore &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_on(macAlertsEnabled(settings))
{
}

void MacAlertSettings::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    m_settings.setValue(kKey, on);
    emit onChanged();
}

} // namespace mivel
