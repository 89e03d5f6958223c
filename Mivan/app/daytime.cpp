#include "app/daytime.h"

#include "app/wallclock.h"

namespace mivel::day {

QDateTime dayStart(QDate date, const QTimeZone &zone)
{
    return wallClockTime(date, QTime(0, 0), zone).value_or(QDateTime(date, QTime(0, 0), zone));
}

QDateTime wallHour(QDate date, int hour, const QTimeZone &zone)
{
    const int days = hour >= 0 ? hour / 24 : -((23 - hour) / 24);
    const QDate on = date.addDays(days);
    const int h = hour - days * 24;
    return wallClockTime(on, QTime(h, 0), zone).value_or(QDateTime(on, QTime(h, 0), zone));
}

QDate localDate(const QDateTime &moment, const QTimeZone &zone)
{
    return moment.toTimeZone(zone).date();
}

} // namespace mivel::day
