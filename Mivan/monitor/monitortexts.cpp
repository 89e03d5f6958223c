#include "monitor/monitortexts.h"

#include <cmath>
#include <cstdio>

namespace mivel {
namespace {

QString formatted(const char *format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return QString::fromLatin1(buffer);
}

} // namespace

QString perSecondText(double bytesPerSecond)
{
    if (!(bytesPerSecond >= 1))
        return QStringLiteral("0 KB/s");
    if (!std::isfinite(bytesPerSecond) || bytesPerSecond >= 9.2e18)
        return QStringLiteral("—");
    return fileSizeText(std::int64_t(bytesPerSecond)) + QStringLiteral("/s");
}

QString compactDecimal(double value)
{
    QString text = formatted(value >= 100 ? "%.0f" : value >= 10 ? "%.1f" : "%.2f", value);
    if (!text.contains(QLatin1Char('.')))
        return text;
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString compactCount(std::int64_t count)
{
    const double m = std::fabs(double(count));
    if (m < 1000)
        return QString::number(count);
    if (m < 1e6)
        return compactDecimal(double(count) / 1e3) + QLatin1Char('K');
    if (m < 1e9)
        return compactDecimal(double(count) / 1e6) + QLatin1Char('M');
    return compactDecimal(double(count) / 1e9) + QLatin1Char('B');
}

QString gigabytesText(std::uint64_t bytes)
{
    return formatted("%.1f GB", double(bytes) / 1073741824.0);
}

QString hoursDeltaText(double hours)
{
    if (!std::isfinite(hours) || hours < 0)
        hours = 0;
    // Rounded to the nearest minute: 123 minutes held as 2.05 hours is "2 h 03".
    const auto minutes = std::int64_t(std::llround(std::min(hours, 1e12) * 60.0));
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral(" min");
    return QStringLiteral("%1 h %2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString cpuTimeText(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    if (seconds < 0.5)
        return QStringLiteral("under 1 s");
    if (seconds < 59.5)
        return QString::number(std::llround(seconds)) + QStringLiteral(" s");
    return hoursDeltaText(seconds / 3600.0);
}

QString uptimeText(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return QStringLiteral("—");
    const auto days = std::int64_t(seconds / 86400.0);
    if (days < 1)
        return hoursDeltaText(seconds / 3600.0);
    return QString::number(days) + (days == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
}

} // namespace mivel
