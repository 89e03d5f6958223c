#include "healthcoach/markerlists.h"

#include "app/skeletondate.h"

#include "healthstore/healthnumbers.h"
#include "healthstore/labcatalog.h"

#include <algorithm>
#include <cmath>

namespace mivel::health {
namespace {

constexpr qint64 kDaySeconds = 86400;
constexpr int kUnlistedGroup = 99;

int groupPlace(const QString &group)
{
    const qsizetype at = labs::groups().indexOf(group);
    return at < 0 ? kUnlistedGroup : int(at);
}

QString monthText(const QDateTime &when, const QTimeZone &zone, const QLocale &locale, DayForm form)
{
    return formattedDay(when.toTimeZone(zone).date(), form, locale);
}

} // namespace

bool labMarkerReportOrder(const LabMarker &a, const LabMarker &b)
{
    const int pa = groupPlace(a.group), pb = groupPlace(b.group);
    if (pa != pb)
        return pa < pb;
    return a.name < b.name;
}

QList<LabMarker> labMarkersByName(QList<LabMarker> markers)
{
    std::ranges::stable_sort(markers, {}, &LabMarker::name);
    return markers;
}

QString labValueText(const LabMarker &marker)
{
    return marker.bound ? *marker.bound + u' ' + numberText(marker.value) : numberText(marker.value);
}

QString markerTrendText(const LabMarker &previous, const LabMarker &latest, const QTimeZone &zone,
                        const QLocale &locale)
{
    const QString direction = previous.value > latest.value   ? QStringLiteral("down")
                              : previous.value < latest.value ? QStringLiteral("up")
                                                              : QStringLiteral("unchanged");
    return QStringLiteral(", ") + direction + QStringLiteral(" from ") + labValueText(previous) + QStringLiteral(" in ")
           + monthText(previous.date, zone, locale, DayForm::MonthYear);
}

QString markerEarlierText(const LabMarker &marker, const QTimeZone &zone, const QLocale &locale)
{
    return labValueText(marker) + QStringLiteral(" (") + monthText(marker.date, zone, locale, DayForm::ShortMonthYear)
           + u')';
}

std::optional<double> dailyMean(MetricKind kind, int fromDaysAgo, int toDaysAgo, const Chosen &chosen,
                                const QDateTime &now)
{
    const QDateTime from = now.addSecs(-qint64(toDaysAgo) * kDaySeconds);
    const QDateTime until = now.addSecs(-qint64(fromDaysAgo) * kDaySeconds);
    double sum = 0;
    int count = 0;
    for (const DailyMetric &m : chosen.metrics) {
        if (m.kind != kind || !std::isfinite(m.value) || m.day < from || m.day >= until)
            continue;
        sum += m.value;
        ++count;
    }
    if (count <= 4)
        return std::nullopt;
    return sum / double(count);
}

} // namespace mivel::health
