#include "healthimport/labrows.h"

#include "app/skeletondate.h"
#include "healthstore/healthnumbers.h"

#include <cmath>

namespace mivel::health {

MarkerStatus markerStatus(const LabMarker &marker)
{
    // The lab's own flag wins over the range (a range of several bands is kept only when one is
    // the desirable one).
    if (marker.flag == QLatin1String("H"))
        return MarkerStatus::Above;
    if (marker.flag == QLatin1String("L"))
        return MarkerStatus::Below;
    const bool hasLow = marker.low && std::isfinite(*marker.low);
    const bool hasHigh = marker.high && std::isfinite(*marker.high);
    if (!hasLow && !hasHigh)
        return MarkerStatus::NoRange;
    const double v = marker.value;
    if (marker.bound == QLatin1String("<")) {
        // Somewhere under v.
        if (hasLow && v <= *marker.low)
            return MarkerStatus::Below;
        return MarkerStatus::InRange;
    }
    if (marker.bound == QLatin1String(">")) {
        // Somewhere over v.
        if (hasHigh && v >= *marker.high)
            return MarkerStatus::Above;
        return MarkerStatus::InRange;
    }
    if (hasLow && v < *marker.low)
        return MarkerStatus::Below;
    if (hasHigh && v > *marker.high)
        return MarkerStatus::Above;
    return MarkerStatus::InRange;
}

QString statusWord(MarkerStatus status)
{
    switch (status) {
    case MarkerStatus::Below:
        return QStringLiteral("low");
    case MarkerStatus::Above:
        return QStringLiteral("high");
    case MarkerStatus::InRange:
        return QStringLiteral("normal");
    case MarkerStatus::NoRange:
        break;
    }
    return QStringLiteral("unknown");
}

bool isOutsideRange(const LabMarker &marker)
{
    const MarkerStatus s = markerStatus(marker);
    return s == MarkerStatus::Below || s == MarkerStatus::Above;
}

QString markerValueText(const LabMarker &marker)
{
    QString text;
    if (marker.bound == QLatin1String("<") || marker.bound == QLatin1String(">"))
        text = *marker.bound + u' ';
    return text + numberText(marker.value) + u' ' + marker.unit;
}

std::optional<double> markerChange(const LabMarker &marker, const LabMarker &previous)
{
    if (!std::isfinite(marker.value) || !std::isfinite(previous.value) || previous.value == 0)
        return std::nullopt;
    return (marker.value - previous.value) / std::abs(previous.value) * 100.0;
}

namespace {

Card::ListCard::Icon iconOf(MarkerStatus status)
{
    switch (status) {
    case MarkerStatus::Below:
        return {Card::ListCard::Icon::Symbol{QStringLiteral("arrow.down"), QStringLiteral("#F59E0B")}};
    case MarkerStatus::Above:
        return {Card::ListCard::Icon::Symbol{QStringLiteral("arrow.up"), QStringLiteral("#EF4444")}};
    case MarkerStatus::InRange:
        return {Card::ListCard::Icon::Symbol{QStringLiteral("drop.fill"), QStringLiteral("#22C55E")}};
    case MarkerStatus::NoRange:
        break;
    }
    return {Card::ListCard::Icon::Symbol{QStringLiteral("drop.fill"), QStringLiteral("#94A3B8")}};
}

QString rangePart(const LabMarker &marker)
{
    const QString range = rangeText(marker);
    return range.isEmpty() ? QString() : QStringLiteral("ref ") + range;
}

} // namespace

Card::ListCard::Row labRow(const LabMarker &marker, const std::optional<LabMarker> &previous, const QLocale &locale)
{
    Card::ListCard::Row row;
    row.title = marker.name;
    row.trailing = markerValueText(marker);
    row.icon = iconOf(markerStatus(marker));
    row.open = QString::fromLatin1(kHealthLink);
    row.subtitle = rangePart(marker);
    if (previous) {
        if (const std::optional<double> change = markerChange(marker, *previous)) {
            // Rounded first, so a change under half a percent either way reads +0%.
            const double whole = std::round(*change);
            const QString sign = whole >= 0 ? QStringLiteral("+") : QString();
            const QDate day = previous->date.toLocalTime().date();
            const QString since = skeletonText(day, QTime(), "yMMM", locale).value_or(day.toString(QStringLiteral("MMM yyyy")));
            const QString text = sign + QString::number(whole == 0 ? 0.0 : whole, 'f', 0) + QStringLiteral("% since ") + since;
            row.subtitle = row.subtitle.isEmpty() ? text : row.subtitle + QStringLiteral(" · ") + text;
        }
    }
    return row;
}

Card::ListCard::Row labHistoryRow(const LabMarker &marker, const QTimeZone &zone, const QLocale &locale)
{
    Card::ListCard::Row row = labRow(marker, std::nullopt, locale);
    row.title = mediumDayText(marker.date.toTimeZone(zone).date(), locale);
    QStringList parts;
    if (const QString range = rangePart(marker); !range.isEmpty())
        parts << range;
    if (marker.lab && !marker.lab->isEmpty())
        parts << *marker.lab;
    row.subtitle = parts.join(QStringLiteral(" · "));
    return row;
}

} // namespace mivel::health
