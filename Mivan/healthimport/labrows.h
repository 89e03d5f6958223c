#pragma once

// The rows of lab results in chat cards: the lab results card after a report was saved
// (`labRow`, with the change since the previous result) and one marker's history (`labHistoryRow`).
// Both colour a result by where it lies against its range and open the health section. Pure.

#include "agent/chat/card.h"
#include "healthstore/healthrecords.h"

#include <QLocale>

#include <optional>

namespace mivel::health {

enum class MarkerStatus {
    Below,   // under its lower bound: "arrow.down", amber
    Above,   // over its upper bound: "arrow.up", red
    InRange, // a bound is printed and the value keeps to it: "drop.fill", green
    NoRange, // no bound printed: "drop.fill", grey
};

// Comparisons are strict: a value equal to a bound is in range. A value printed as a bound
// ("< 0.5") is below its range only when that bound is at or under the lower end, above only
// when a "> x" is at or over the upper end; otherwise it counts as in range.
[[nodiscard]] MarkerStatus markerStatus(const LabMarker &marker);
// "low", "high", "normal" or "unknown" (no range), as the tools answer.
[[nodiscard]] QString statusWord(MarkerStatus status);
[[nodiscard]] bool isOutsideRange(const LabMarker &marker);

// The value as shown: "< " or "> " for a bound, numberText, a space, the unit (the space stays
// when the unit is empty).
[[nodiscard]] QString markerValueText(const LabMarker &marker);

// The change from `previous` to `marker` in percent of the previous value's size; none when the
// previous value is 0 or either isn't finite.
[[nodiscard]] std::optional<double> markerChange(const LabMarker &marker, const LabMarker &previous);

// The lab results card's row: the name, "ref <range>" and "+30% since Jan 2024", the value.
[[nodiscard]] Card::ListCard::Row labRow(const LabMarker &marker, const std::optional<LabMarker> &previous,
                                         const QLocale &locale = QLocale());
// A history row: the date, "ref <range> · <lab>", the value.
[[nodiscard]] Card::ListCard::Row labHistoryRow(const LabMarker &marker, const QTimeZone &zone,
                                                const QLocale &locale = QLocale());

// What rows open: the health section of the dashboard.
inline constexpr auto kHealthLink = "mivan:health";

} // namespace mivel::health
