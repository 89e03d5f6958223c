#include "memory/insights/insightformat.h"

#include "app/skeletondate.h"
#include "memory/textfold.h"

#include <cmath>
#include <memory>

namespace mivel {

QString shortDuration(double seconds)
{
    // std::round rounds halves away from zero.
    const double rounded = std::isfinite(seconds) && seconds > 0 ? std::round(seconds) : 0.0;
    // Beyond any real span of time; keeps the integer conversion defined.
    const qint64 total = qint64(std::min(rounded, 1e15));
    if (total < 60)
        return QStringLiteral("%1s").arg(total);
    if (total < 3600)
        return QStringLiteral("%1m").arg(total / 60);
    const qint64 hours = total / 3600;
    const qint64 minutes = (total % 3600) / 60;
    // Leftover seconds don't show: 3h 0m 30s reads "3h", never "3h 0m".
    if (minutes == 0)
        return QStringLiteral("%1h").arg(hours);
    return QStringLiteral("%1h %2m").arg(hours).arg(minutes);
}

QString dateTimeText(const QDateTime &moment, const LocalClock &clock)
{
    const QDateTime local = moment.toTimeZone(clock.zone);
    return clock.locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ') + clockText(moment, clock.userClock());
}

QString abbreviatedDateTimeText(const QDateTime &moment, const LocalClock &clock)
{
    const QDateTime local = moment.toTimeZone(clock.zone);
    return dayClockText(local.date(), local.time(), "yMMMd", clock.locale, clock.hourCycle());
}

bool containsIgnoringCase(const QString &text, const QString &part)
{
    return text.contains(part, Qt::CaseInsensitive);
}

QString unmarkedSnippet(QString snippet)
{
    return snippet.remove(QChar(0x00AB)).remove(QChar(0x00BB));
}

} // namespace mivel
