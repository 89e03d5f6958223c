#include "ui/charttrend.h"

#include "app/skeletondate.h"

#include <algorithm>
#include <cmath>

namespace mivel {

QDateTime addCalendarDays(const QDateTime &moment, int days, const QTimeZone &zone)
{
    const QDateTime local = moment.toTimeZone(zone);
    return QDateTime(local.date().addDays(days), local.time(), zone);
}

DayRange chartDays(ChartRange range, const QDateTime &moment, const QTimeZone &zone)
{
    const QDate day = moment.toTimeZone(zone).date();
    const QDateTime start = day.addDays(-(int(range) - 1)).startOfDay(zone);
    return {start, day.startOfDay(zone).addSecs(86399)};
}

QString dayMonthLabel(const QDateTime &moment, const QTimeZone &zone, const QLocale &locale)
{
    return formattedDay(moment.toTimeZone(zone).date(), DayForm::WeekdayDayMonth, locale);
}

double Trend::quantile(QList<double> values, double fraction)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    if (n == 1)
        return values.first();
    const double position = fraction * double(n - 1);
    const auto i = qsizetype(std::clamp(std::floor(position), 0.0, double(n - 1)));
    if (i + 1 < n)
        return values[i] + (position - double(i)) * (values[i + 1] - values[i]);
    return values[i];
}

Trend Trend::make(QList<Entry> series, const std::optional<DayRange> &range, std::optional<bool> higherIsBetter,
                  int window, const QTimeZone &zone)
{
    series.removeIf([](const Entry &e) { return !std::isfinite(e.value) || !e.day.isValid(); });
    std::stable_sort(series.begin(), series.end(), [](const Entry &a, const Entry &b) { return a.day < b.day; });
    const qsizetype n = series.size();
    window = std::max(window, 1);

    // Rolling averages over a sliding window: entries from `lo` through the last one on the
    // entry's day, with sums taken from running totals.
    QList<long double> prefix(n + 1, 0);
    for (qsizetype i = 0; i < n; ++i)
        prefix[i + 1] = prefix[i] + series[i].value;
    Trend trend;
    qsizetype lo = 0;
    qsizetype hi = 0;
    for (qsizetype j = 0; j < n; ++j) {
        const Entry &e = series[j];
        if (range && !range->contains(e.day))
            continue;
        const QDateTime windowStart = e.day.toTimeZone(zone).date().addDays(-(window - 1)).startOfDay(zone);
        while (lo < n && series[lo].day < windowStart)
            ++lo;
        hi = std::max(hi, j);
        while (hi + 1 < n && series[hi + 1].day <= e.day)
            ++hi;
        const auto average = double((prefix[hi + 1] - prefix[lo]) / (long double)(hi + 1 - lo));
        trend.points << Point{e.day, e.value, average};
    }

    if (n > 0) {
        const QDateTime from = addCalendarDays(series.last().day, -30, zone);
        QList<double> baseline;
        for (qsizetype i = 0; i + 1 < n; ++i)
            if (series[i].day >= from)
                baseline << series[i].value;
        if (baseline.size() >= 7) {
            trend.band = ValueRange{quantile(baseline, 0.25), quantile(baseline, 0.75)};
            trend.median = quantile(baseline, 0.5);
        }
    }

    if (!trend.points.isEmpty() && trend.band) {
        const double v = trend.points.last().value;
        const bool above = v > trend.band->high;
        const bool below = v < trend.band->low;
        if (!higherIsBetter)
            trend.standing = above ? Standing::Above : below ? Standing::Below : Standing::Usual;
        else if (*higherIsBetter)
            trend.standing = above ? Standing::Better : below ? Standing::Worse : Standing::Usual;
        else
            trend.standing = above ? Standing::Worse : below ? Standing::Better : Standing::Usual;
    }

    QList<double> shown;
    for (const Point &p : std::as_const(trend.points))
        shown << p.value;
    if (trend.band)
        shown << trend.band->low << trend.band->high;
    const double low = shown.isEmpty() ? 0 : *std::min_element(shown.begin(), shown.end());
    const double high = shown.isEmpty() ? 1 : *std::max_element(shown.begin(), shown.end());
    const double margin = std::max({0.5, (high - low) * 0.25, std::abs(high) * 0.03});
    trend.domain = {low - margin, high + margin};
    return trend;
}

std::optional<Trend::Point> Trend::nearest(const QDateTime &moment) const
{
    std::optional<Point> best;
    qint64 bestDistance = 0;
    for (const Point &p : points) {
        const qint64 distance = std::abs(p.day.msecsTo(moment));
        if (!best || distance < bestDistance) {
            best = p;
            bestDistance = distance;
        }
    }
    return best;
}

QString Trend::label(Standing standing)
{
    switch (standing) {
    case Standing::Usual: return QStringLiteral("Usual");
    case Standing::Better: return QStringLiteral("Better than usual");
    case Standing::Worse: return QStringLiteral("Worse than usual");
    case Standing::Above: return QStringLiteral("Above usual");
    case Standing::Below: return QStringLiteral("Below usual");
    }
    return {};
}

QString Trend::compactLabel(Standing standing)
{
    switch (standing) {
    case Standing::Usual: return QStringLiteral("Usual");
    case Standing::Better: return QStringLiteral("Better");
    case Standing::Worse: return QStringLiteral("Worse");
    case Standing::Above: return QStringLiteral("Higher");
    case Standing::Below: return QStringLiteral("Lower");
    }
    return {};
}

QString Trend::symbol(Standing standing)
{
    switch (standing) {
    case Standing::Usual: return QStringLiteral("equal");
    case Standing::Better: return QStringLiteral("arrow.up.right");
    case Standing::Worse: return QStringLiteral("arrow.down.right");
    case Standing::Above: return QStringLiteral("arrow.up");
    case Standing::Below: return QStringLiteral("arrow.down");
    }
    return {};
}

QString Trend::rawValue(Standing standing)
{
    switch (standing) {
    case Standing::Usual: return QStringLiteral("usual");
    case Standing::Better: return QStringLiteral("better");
    case Standing::Worse: return QStringLiteral("worse");
    case Standing::Above: return QStringLiteral("above");
    case Standing::Below: return QStringLiteral("below");
    }
    return {};
}

} // namespace mivel
