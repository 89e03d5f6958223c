#pragma once

// The bedtime the user set for tonight ("I'm going to bed", the evening brief): kept under
// "pro.bedtime" as a date and time; anything else stored there reads as none.

#include <QDateTime>

#include <optional>

namespace mivel {
class SettingsStore;
}

namespace mivel::day {

inline constexpr auto kBedtimeKey = "pro.bedtime";

void setBedtime(SettingsStore &settings, const QDateTime &bedtime);
// The stored bedtime; none when unset, not a date and time, or invalid.
[[nodiscard]] std::optional<QDateTime> storedBedtime(const SettingsStore &settings);

} // namespace mivel::day
