#include "memory/insights/relativedaytime.h"

#include "app/skeletondate.h"

#include <cstdlib>

namespace mivel {
namespace {

constexpr qint64 kSixDaysMs = 518400000;

} // namespace

QString monthDayText(QDate date, const QLocale &locale)
{
    return skeletonText(date, QTime(), "MMMd", locale).value_or(locale.toString(date, QStringLiteral("MMM d")));
}

QString relativeDayTime(const QDateTime &date, const QDateTime &now, const QLocale &locale, const QTimeZone &zone,
                        HourCycle hours)
{
    const QDateTime local = date.toTimeZone(zone);
    const QDate today = now.toTimeZone(zone).date();
    const QString time = clockText(local.time(), locale, hours);
    if (local.date() == today)
        return time;
    if (local.date() == today.addDays(-1))
        return QStringLiteral("Yesterday ") + time;
    if (local.date() == today.addDays(1))
        return QStringLiteral("Tomorrow ") + time;
    if (std::llabs(date.msecsTo(now)) < kSixDaysMs)
        return locale.dayName(local.date().dayOfWeek(), QLocale::ShortFormat) + QLatin1Char(' ') + time;
    return monthDayText(local.date(), locale);
}

} // namespace mivel
