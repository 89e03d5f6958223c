#pragma once

// The short label of a date seen from a reference time, used by card rows and tool texts:
//   the time alone on the same day           "9:41 AM" (the clock's hours, never seconds)
//   the day before or after                  "Yesterday 9:41 AM", "Tomorrow 9:41 AM"
//   less than six days (518,400 s) away      "Tue 9:41 AM"
//   otherwise the month and day, no time     "Mar 5" ("5 mar" in Italian)
// Days are the calendar days of `zone`; the six days are elapsed time, not calendar days.
// "Yesterday" and "Tomorrow" are fixed English; every other part follows the locale.

#include "app/desktopclock.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace mivel {

[[nodiscard]] QString relativeDayTime(const QDateTime &date, const QDateTime &now, const QLocale &locale = QLocale(),
                                      const QTimeZone &zone = QTimeZone::systemTimeZone(),
                                      HourCycle hours = desktopHourCycle());

// The locale's abbreviated month and day in the locale's order ("Mar 5", "5 mar").
[[nodiscard]] QString monthDayText(QDate date, const QLocale &locale = QLocale());

} // namespace mivel
