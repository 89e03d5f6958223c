#include "healthui/healthnudgesettings.h"

#include "app/settingsstore.h"
#include "healthstore/healthnudges.h"

namespace mivel::health {

HealthNudgeSettings::HealthNudgeSettings(SettingsStore &settings, bool dinnersOffered, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_dinnersOffered(dinnersOffered)
    , m_retests(HealthNudges::retestsOn(settings))
    , m_dinners(HealthNudges::dinnersOn(settings))
    , m_breaks(HealthNudges::breaksOn(settings))
{
}

void HealthNudgeSettings::write(bool &field, const char *key, bool on)
{
    m_settings.setValue(QLatin1String(key), on);
    if (field == on)
        return;
    field = on;
    emit changed();
}

void HealthNudgeSettings::setRetests(bool on)
{
    write(m_retests, HealthNudges::kRetestsKey, on);
}

void HealthNudgeSettings::setDinners(bool on)
{
    write(m_dinners, HealthNudges::kDinnersKey, on);
}

void HealthNudgeSettings::setBreaks(bool on)
{
    write(m_breaks, HealthNudges::kBreaksKey, on);
}

} // namespace mivel::health
