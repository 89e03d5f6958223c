#include "app/colour.h"

#include <QGuiApplication>
#include <QPalette>

#include <cstdint>
#include <limits>
#include <optional>

namespace mivel {

namespace {

bool isTrimmedSpace(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// A signed base-16 number that fits 64 bits: optional sign, then one or more ASCII hex digits.
std::optional<std::int64_t> parseSignedHex(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-'))) {
        negative = text.front() == QLatin1Char('-');
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    // The magnitude may reach 2^63 for a negative number.
    const std::uint64_t limit = negative ? std::uint64_t(1) << 63 : std::uint64_t(std::numeric_limits<std::int64_t>::max());
    std::uint64_t magnitude = 0;
    for (QChar c : text) {
        const int digit = hexDigit(c);
        if (digit < 0 || magnitude > (limit - std::uint64_t(digit)) / 16)
            return std::nullopt;
        magnitude = magnitude * 16 + std::uint64_t(digit);
    }
    // Two's complement, done on unsigned values so that -2^63 needs no special case.
    return std::int64_t(negative ? ~magnitude + 1 : magnitude);
}

} // namespace

QColor Color::fromHex(const QString &text)
{
    QStringView rest(text);
    while (!rest.isEmpty() && isTrimmedSpace(rest.front()))
        rest = rest.mid(1);
    while (!rest.isEmpty() && isTrimmedSpace(rest.back()))
        rest.chop(1);
    if (rest.startsWith(QLatin1Char('#')))
        rest = rest.mid(1);
    const auto bits = std::uint64_t(parseSignedHex(rest).value_or(0));
    return QColor::fromRgb(int((bits >> 16) & 255), int((bits >> 8) & 255), int(bits & 255));
}

QColor Color::accentViolet()
{
    static const QColor violet = fromHex(QStringLiteral("#8B5CF6"));
    return violet;
}

QColor Color::ink(double opacity)
{
    // Without a GUI application (the command-line bridges) there is no palette to follow.
    QColor primary = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        ? QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText)
        : QColor(Qt::black);
    primary.setAlphaF(float(opacity));
    return primary;
}

} // namespace mivel
