#include "food/cycle.h"

#include "app/statistics.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace mivel::food {
namespace {

constexpr qint64 kDay = 86400;
constexpr qint64 kSamePeriod = 10 * kDay;

} // namespace

QList<QDateTime> cycleStarts(const QList<health::HealthReading> &readings, const QTimeZone &zone)
{
    QList<QDateTime> days;
    for (const health::HealthReading &r : readings)
        if (r.kind == QLatin1String(health::kMenstruationReading) && r.date.isValid())
            days.append(r.date.toTimeZone(zone).date().startOfDay(zone));
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    QList<QDateTime> starts;
    for (qsizetype i = 0; i < days.size(); ++i)
        if (i == 0 || days[i - 1].secsTo(days[i]) > kSamePeriod)
            starts.append(days[i]);
    return starts;
}

std::optional<CycleNow> cycleNow(const QList<health::HealthReading> &readings, const QDateTime &now, const QTimeZone &zone)
{
    const QList<QDateTime> starts = cycleStarts(readings, zone);
    if (starts.size() < 2 || !now.isValid())
        return std::nullopt;
    std::vector<double> gaps;
    for (qsizetype i = 1; i < starts.size(); ++i) {
        const qint64 gap = starts[i - 1].secsTo(starts[i]) / kDay; // truncated toward zero
        if (gap >= 18 && gap <= 45)
            gaps.push_back(double(gap));
    }
    if (gaps.empty())
        return std::nullopt;
    CycleNow result;
    result.length = int(std::round(median(gaps)));
    const QDateTime last = starts.last();
    const QDateTime today = now.toTimeZone(zone).date().startOfDay(zone);
    const qint64 elapsed = last.secsTo(today);
    // Truncated toward zero, as a whole span of days; a start after today is no day.
    if (elapsed < 0)
        return std::nullopt;
    result.day = int(elapsed / kDay) + 1;
    if (result.day > result.length + 10)
        return std::nullopt;
    const int day = result.day;
    const int length = result.length;
    if (day <= 5)
        result.phase = QStringLiteral("Period");
    else if (day < length - 15)
        result.phase = QStringLiteral("Follicular phase");
    else if (day <= length - 13)
        result.phase = QStringLiteral("Around ovulation");
    else
        result.phase = QStringLiteral("Luteal phase");
    result.next = last.toTimeZone(zone).date().addDays(length).startOfDay(zone);
    return result;
}

} // namespace mivel::food
