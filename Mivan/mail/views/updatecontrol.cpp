#include "mail/views/updatecontrol.h"

#include "app/settingsstore.h"
#include "mail/understanding/understandingstatus.h"
#include "mail/views/understandingsection.h"

namespace mivel {

UpdateControl::UpdateControl(UnderstandingStatus &status, const SettingsStore &settings, ReadingPasses *passes,
                             std::function<void()> reload, QObject *parent)
    : QObject(parent)
    , m_status(&status)
    , m_settings(settings)
    , m_passes(passes)
    , m_reload(std::move(reload))
{
    connect(&status, &UnderstandingStatus::updatingChanged, this, &UpdateControl::updatingChanged);
    // The help follows the status line: the reader's state and the consent and pause settings.
    for (auto signal : {&UnderstandingStatus::queuedChanged, &UnderstandingStatus::mailBusyChanged,
                        &UnderstandingStatus::problemChanged, &UnderstandingStatus::storeProblemChanged,
                        &UnderstandingStatus::unreadableChanged})
        connect(&status, signal, this, &UpdateControl::helpChanged);
    connect(&settings, &SettingsStore::changed, this, [this](const QString &key) {
        if (key == QLatin1String(kUnderstandingConsentKey) || key == QLatin1String(kUnderstandingPausedKey))
            Q_EMIT helpChanged();
    });
}

bool UpdateControl::updating() const
{
    return m_status && m_status->updating();
}

QString UpdateControl::label() const
{
    return updating() ? QStringLiteral("Updating") : QStringLiteral("Update");
}

QString UpdateControl::help() const
{
    if (m_status)
        if (std::optional<QString> line = m_status->line(m_settings); line && !line->isEmpty())
            return *line;
    return fixedHelp();
}

QString UpdateControl::fixedHelp()
{
    // The dashboard's forced reload pulls the latest health from the connected wearables.
    return QStringLiteral("Read new mail now, add what was paid, and fetch your latest health (Ctrl+R)");
}

bool UpdateControl::updateNow()
{
    if (!m_status)
        return false;
    return startUpdate(*m_status, m_settings, m_passes, m_clock(), [self = QPointer<UpdateControl>(this)] {
        if (self && self->m_reload)
            self->m_reload();
    });
}

} // namespace mivel
