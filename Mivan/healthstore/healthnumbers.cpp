#include "healthstore/healthnumbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

namespace mivel::health {

namespace {

// printf in the C locale, whatever the process's locale: std::to_chars never reads it.
QString fixed(double x, int decimals)
{
    // Round half away from zero first: to_chars rounds the binary value, which for 0.125 and
    // its kind is a tie broken to even.
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(x * scale) / scale;
    char buffer[400]; // the largest double has 309 digits
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, decimals);
    if (error != std::errc())
        return QStringLiteral("—");
    return QString::fromLatin1(buffer, int(end - buffer));
}

} // namespace

QString numberText(double x)
{
    if (!std::isfinite(x))
        return QStringLiteral("—");
    const double whole = std::round(x);
    if (whole == x && std::fabs(x) < 100000)
        return QString::number(qint64(whole));
    const double size = std::fabs(x);
    if (size >= 100)
        return fixed(x, 0);
    if (size >= 10)
        return fixed(x, 1);
    QString text = fixed(x, 2);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    if (text == QLatin1String("-0"))
        return QStringLiteral("0");
    return text;
}

QString unitText(const QString &unit)
{
    if (unit == QLatin1String("-"))
        return QString();
    // "10^9/L", "x10^9/L", "X 10^9/L", "*10^9/L" and "×10^9/L" are all drawn "×10⁹/L": a times
    // sign the lab printed is taken, not doubled.
    static const std::pair<QLatin1String, QString> powers[] = {
        {QLatin1String("10^12"), QStringLiteral("×10¹²")},
        {QLatin1String("10^3"), QStringLiteral("×10³")},
        {QLatin1String("10^6"), QStringLiteral("×10⁶")},
        {QLatin1String("10^9"), QStringLiteral("×10⁹")},
    };
    QString text;
    qsizetype i = 0;
    while (i < unit.size()) {
        bool matched = false;
        for (const auto &[power, drawn] : powers) {
            if (QStringView(unit).mid(i).startsWith(power)) {
                // Drop a times sign (and blanks after it) just before the power.
                qsizetype end = text.size();
                while (end > 0 && text.at(end - 1) == u' ')
                    --end;
                if (end > 0) {
                    const QChar c = text.at(end - 1);
                    if (c == u'x' || c == u'X' || c == u'*' || c == QChar(0x00D7))
                        text.truncate(end - 1);
                }
                text += drawn;
                i += power.size();
                matched = true;
                break;
            }
        }
        if (!matched)
            text += unit.at(i++);
    }
    return text;
}

} // namespace mivel::health
