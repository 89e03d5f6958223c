#pragma once

// Short unit-bearing texts for spans of whole minutes ("45 min", "2 h", "2 h 5"), plain and not
// localized, and a trip's travel time built on them.

#include "trips/trip.h"

#include <QString>

#include <optional>

namespace mivel {

// m < 60: "m min"; whole hours: "h h"; else "h h m" (no unit after the minutes). Callers pass a
// positive count.
[[nodiscard]] QString minutesText(qint64 minutes);
// The travel time: minutesText of the whole minutes from departure to arrival; none without an
// arrival, or for an arrival less than a minute after the departure or before it.
[[nodiscard]] std::optional<QString> durationText(const Trip &trip);

} // namespace mivel
