#pragma once

#include "app/clocktext.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

#include <optional>

namespace mivel {

// A wall-clock date and time in the locale's words and order for a date skeleton ("MMMd" gives
// "Mar 5" or "5 mar", "EEEMMMd" "Tue, Mar 5", "EEEjmm" "Fri 5:00 PM" or "ven. 17:00"): the
// date and time are written as given, whatever the zone. None when the locale data gives no
// pattern; callers fall back to their own. The formatter of each locale and skeleton is built
// once per thread, since building one loads the locale's data.
[[nodiscard]] std::optional<QString> skeletonText(QDate date, QTime time, const char *skeleton, const QLocale &locale);

// A day and a time of it together, the day as `daySkeleton` ("yMMMd") gives it and the time as
// clockText writes it, in the locale's order: "Dec 16, 2025, 9:41 PM", "16. Dez. 2025, 21:41".
[[nodiscard]] QString dayClockText(QDate day, QTime time, const char *daySkeleton, const QLocale &locale,
                                   HourCycle hours = desktopHourCycle());

// `day` with its weekday, day and month in the locale's words and order ("Saturday, January 2",
// "Samstag, 2. Januar"); Qt's "dddd, d MMMM" when the locale data gives no pattern.
[[nodiscard]] QString weekdayDayText(QDate day, const QLocale &locale = QLocale());

// The forms a day is written in across the app, each in the locale's own words and order.
enum class DayForm {
    DayMonth,            // "Mar 10", "10. März"
    DayLongMonth,        // "March 10", "10. März"
    WeekdayDayMonth,     // "Tue, Mar 10", "Di., 10. März"
    LongWeekdayDayMonth, // "Tuesday, Mar 10", "Dienstag, 10. März"
    DayMonthYear,        // "Mar 10, 2026", "10. März 2026"
    DayLongMonthYear,    // "March 10, 2026", "10. März 2026"
    MonthYear,           // "Mar 2026", "März 2026"
    ShortMonthYear,      // "Mar 26", "März 26"
    Weekday,             // "Tue", "Di"
};

// `day` in `form`; when the locale data gives no pattern, Qt's nearest fixed one.
[[nodiscard]] QString formattedDay(QDate day, DayForm form, const QLocale &locale = QLocale());

// `day` in the locale's medium date style ("Mar 3, 2027", "3 mar 2027"), the formatter kept
// per thread and locale as above; the locale's short format when its data gives none.
[[nodiscard]] QString mediumDayText(QDate day, const QLocale &locale);

} // namespace mivel
