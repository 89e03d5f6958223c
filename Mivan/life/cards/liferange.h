#pragma once

// The period the money bento shows: the week, month, quarter or year that holds today, with its
// date window, its heading and the name of the period before.

#include <QDate>
#include <QLocale>
#include <QString>

#include <array>
#include <optional>

namespace mivel {

enum class LifeRange { Week, Month, Quarter, Year };

// week, month, quarter, year, in that order.
[[nodiscard]] const std::array<LifeRange, 4> &allLifeRanges();
// "week", "month", "quarter", "year".
[[nodiscard]] QString lifeRangeRaw(LifeRange range);
// The range whose raw value is exactly `text` (case counts); none for any other text.
[[nodiscard]] std::optional<LifeRange> lifeRangeFromRaw(const QString &text);

// Calendar days: the period holding a day runs from `start` to `end` (exclusive); the one before
// it starts at `previousStart` and ends at `start`.
struct LifeWindow {
    QDate start;
    QDate end;
    QDate previousStart;
    bool operator==(const LifeWindow &) const = default;
};

// The window of the period holding `today`. Weeks start on `firstDay` (the locale's first day of
// the week) and run 7 days; months, quarters (January, April, July, October) and years move by
// whole calendar months, a month end clamped to the month's last day.
[[nodiscard]] LifeWindow lifeWindow(LifeRange range, QDate today, Qt::DayOfWeek firstDay);

// "Spent this month".
[[nodiscard]] QString lifeRangeHeading(LifeRange range);
// The period compared with: the month range names the month before `today` in full in the
// locale's language ("September"); the others read "last week", "last quarter", "last year".
[[nodiscard]] QString lifeRangePreviousLabel(LifeRange range, QDate today, const QLocale &locale = QLocale());

} // namespace mivel
