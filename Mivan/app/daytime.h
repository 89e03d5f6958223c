#pragma once

// Wall-clock days for the day planner: a day starts at the local midnight of its date (the
// first moment of that date on a daylight-saving day), its hours are wall-clock hours, and a day
// is named by its local date, never by seconds since 1970 divided into days.

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

namespace mivel::day {

struct Interval {
    QDateTime start;
    QDateTime end;
    [[nodiscard]] qint64 seconds() const { return start.secsTo(end); }
    bool operator==(const Interval &) const = default;
};

// The first moment of `date` in `zone`.
[[nodiscard]] QDateTime dayStart(QDate date, const QTimeZone &zone);
// The moment the wall clock of `date` shows `hour`:00 (24 and above: into the next days); a
// skipped hour gives the next existing moment, a repeated one its first.
[[nodiscard]] QDateTime wallHour(QDate date, int hour, const QTimeZone &zone);
// The local date of `moment` in `zone`.
[[nodiscard]] QDate localDate(const QDateTime &moment, const QTimeZone &zone);

} // namespace mivel::day
