#include "day/winddown.h"

#include "app/settingsstore.h"

namespace mivel::day {

void setBedtime(SettingsStore &settings, const QDateTime &bedtime)
{
    settings.setValue(QLatin1String(kBedtimeKey), bedtime.toUTC());
}

std::optional<QDateTime> storedBedtime(const SettingsStore &settings)
{
    const auto value = settings.object(QLatin1String(kBedtimeKey));
    if (!value || value->typeId() != QMetaType::QDateTime)
        return std::nullopt;
    const QDateTime at = value->toDateTime();
    if (!at.isValid())
        return std::nullopt;
    return at;
}

} // namespace mivel::day
