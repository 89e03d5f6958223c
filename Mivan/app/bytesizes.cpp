#include "app/bytesizes.h"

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

// The byte formatter's text in units of `base`: "0 bytes"/"1 byte"/"999 bytes", then KB, MB…
QString byteText(double bytes, double base)
{
    if (bytes < base) {
        const auto whole = std::int64_t(bytes);
        return whole == 1 ? QStringLiteral("1 byte") : QString::number(whole) + QStringLiteral(" bytes");
    }
    static const char *const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    int unit = 0;
    double value = bytes / base;
    while (value >= base && unit < 5) {
        value /= base;
        ++unit;
    }
    // Whole kilobytes; one decimal above, trimmed when it is zero.
    QString number;
    if (unit == 0) {
        number = QString::number(std::llround(value));
        if (number == QString::number(std::llround(base))) {
            unit = 1;
            number = QStringLiteral("1");
        }
    } else {
        number = formatted("%.1f", value);
        if (number.endsWith(QStringLiteral(".0")))
            number.chop(2);
    }
    return number + QLatin1Char(' ') + QLatin1String(units[unit]);
}

} // namespace

QString memorySizeText(std::uint64_t bytes)
{
    return byteText(double(bytes), 1024.0);
}

QString fileSizeText(std::int64_t bytes)
{
    if (bytes < 0)
        return QLatin1Char('-') + byteText(-double(bytes), 1000.0);
    return byteText(double(bytes), 1000.0);
}

} // namespace mivel
