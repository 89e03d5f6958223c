#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace mivel {

// Reads a short time phrase that an agent tool was given into one moment:
//   "now"; "today" and "yesterday" (their first moment); "<number> <unit> ago" with a unit
//   beginning "min", "hour", "hr", "day" or "week" ("1.5 hours ago"); a weekday, optionally
//   after "last " (its most recent occurrence before today, at 00:00); ISO 8601 date-times
//   with a zone ("2025-03-14T09:30:00Z", "...00.250+01:00"); and "2025-03-14T09:30:00",
//   "2025-03-14T09:30", "2025-03-14 09:30", "2025-03-14" in `zone`.
// None when the text matches no rule, and for numbers that are not finite or put the moment
// outside the years 1 to 9999.
//
// Wall-clock times are resolved explicitly across daylight-saving changes: a time that occurs
// twice gives its first occurrence, a time the clocks skip gives the moment they change; days
// are counted on the calendar (the day before a change is 23 or 25 hours long).
[[nodiscard]] std::optional<QDateTime> parseWhen(const std::optional<QString> &text,
                                                 const QDateTime &now = QDateTime::currentDateTimeUtc(),
                                                 const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace mivel
