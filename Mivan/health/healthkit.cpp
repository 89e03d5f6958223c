#include "health/healthkit.h"

#include "app/skeletondate.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace mivel::healthkit {

namespace {

// The abbreviated weekday, day and abbreviated month in the locale's order, through ICU's best
// pattern for the skeleton "EEEMMMd".
QString weekdayDayMonth(const QDateTime &when, const QLocale &locale)
{
    return skeletonText(when.date(), when.time(), "EEEMMMd", locale).value_or(locale.toString(when.date(), QStringLiteral("ddd d MMM")));
}

constexpr double kGap = 0.008;
constexpr double kDot = 0.001;

} // namespace

QString pastDayLabel(const QDateTime &when, const QDateTime &now, const QLocale &locale)
{
    if (!when.isValid())
        return {};
    const QDate day = when.toLocalTime().date();
    const QDate today = now.toLocalTime().date();
    if (day == today)
        return QStringLiteral("today");
    if (day == today.addDays(-1))
        return QStringLiteral("yesterday");
    return weekdayDayMonth(when.toLocalTime(), locale);
}

double ringFraction(double fraction, bool shown)
{
    if (!shown || std::isnan(fraction))
        return kDot;
    return std::max(std::min(fraction, 1.0), kDot);
}

QList<SegmentArc> segmentArcs(const QList<double> &counts, bool shown)
{
    double total = 0;
    int positives = 0;
    for (double c : counts) {
        if (!std::isfinite(c))
            continue;
        total += c;
        if (c > 0)
            ++positives;
    }
    const double scale = total >= 1 ? total : 1;
    const double gap = positives >= 2 ? kGap : 0;
    QList<SegmentArc> arcs;
    double before = 0;
    for (int i = 0; i < counts.size(); ++i) {
        const double count = std::isfinite(counts[i]) ? counts[i] : 0;
        const double start = before / scale;
        before += count;
        if (count <= 0)
            continue;
        const double from = start + gap;
        const double end = start + count / scale - gap;
        arcs.append(SegmentArc{i, from, shown ? std::max(from, end) : from});
    }
    return arcs;
}

double riseDelay(int index)
{
    return std::clamp(index, 0, 8) * 0.06;
}

QString outlineSymbol(const QString &symbol)
{
    static const QString fill = QStringLiteral(".fill");
    return symbol.endsWith(fill) ? symbol.chopped(fill.size()) : symbol;
}

QColor accent()
{
    return QColor(0x8B, 0x5C, 0xF6);
}

QColor text()
{
    return QColor(0xF4, 0xF4, 0xF5);
}

QColor secondaryText()
{
    return QColor(0x8E, 0x8E, 0x96);
}

QColor backdropBase(bool dark)
{
    return dark ? QColor(0x0C, 0x0B, 0x13) : QColor(0xF4, 0xF3, 0xF9);
}

} // namespace mivel::healthkit
