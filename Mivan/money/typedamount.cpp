#include "money/typedamount.h"

#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace mivel {

QString westernDigits(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= 0x0660 && u <= 0x0669)
            c = QChar(u'0' + (u - 0x0660));
        else if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(u'0' + (u - 0x06F0));
    }
    return out;
}

bool isThreeDecimalCurrency(const QString &code)
{
    static const QSet<QString> codes{"KWD", "BHD", "OMR", "JOD", "TND", "LYD", "IQD"};
    return codes.contains(code);
}

std::optional<double> parseTypedAmount(const QString &text, const QLocale &locale, const std::optional<QString> &currency)
{
    const QString western = westernDigits(text);
    const auto isAscii = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    const auto isMark = [](QChar c) { return c == QLatin1Char('.') || c == QLatin1Char(','); };
    const auto isGroupApostrophe = [](QChar c) { return c == QLatin1Char('\'') || c == QChar(0x2019); };
    const auto isGroupSpace = [](QChar c) {
        return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F) || c == QChar(0x2009);
    };

    // The one number in the text: it begins at the first digit or mark and runs over digits,
    // marks, apostrophes, and single spaces between digits ("1 234,50"). A text with a second
    // number ("2 x 45.00") or a digit of another script ("½", "１２") has no amount.
    qsizetype at = 0;
    while (at < western.size() && !isAscii(western.at(at)) && !isMark(western.at(at))) {
        if (western.at(at).isNumber())
            return std::nullopt;
        ++at;
    }
    if (at == western.size() || !isAscii(western.at(at)))
        return std::nullopt;
    QString kept;
    qsizetype end = at;
    for (; end < western.size(); ++end) {
        const QChar c = western.at(end);
        if (isAscii(c) || isMark(c))
            kept += c;
        else if (isGroupApostrophe(c))
            continue;
        else if (isGroupSpace(c) && end > at && isAscii(western.at(end - 1)) && end + 1 < western.size()
                 && isAscii(western.at(end + 1)))
            continue;
        else
            break;
    }
    for (qsizetype i = end; i < western.size(); ++i)
        if (western.at(i).isNumber())
            return std::nullopt;

    const qsizetype lastDot = kept.lastIndexOf(QLatin1Char('.'));
    const qsizetype lastComma = kept.lastIndexOf(QLatin1Char(','));
    std::optional<QChar> decimal;
    if (lastDot >= 0 && lastComma >= 0)
        decimal = lastDot > lastComma ? QLatin1Char('.') : QLatin1Char(',');
    else if (lastDot >= 0 || lastComma >= 0) {
        const QChar mark = lastDot >= 0 ? QLatin1Char('.') : QLatin1Char(',');
        const qsizetype markAt = std::max(lastDot, lastComma);
        const qsizetype after = kept.size() - markAt - 1;
        if (kept.count(mark) == 1) {
            if (after == 1 || after == 2 || after > 3)
                decimal = mark; // "12,5", "0.12345"
            else if (after == 3) {
                // "1.234": a thousands mark where the locale groups with it, unless the currency
                // has three decimals
                const QString group = locale.groupSeparator();
                if ((currency && isThreeDecimalCurrency(*currency)) || group != QString(mark))
                    decimal = mark;
            }
        }
    }

    std::string plain;
    plain.reserve(size_t(kept.size()));
    const qsizetype decimalAt = decimal ? kept.lastIndexOf(*decimal) : -1;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const QChar c = kept.at(i);
        if (isAscii(c))
            plain.push_back(char(c.unicode()));
        else if (i == decimalAt)
            plain.push_back('.');
    }
    if (!plain.empty() && plain.back() == '.')
        plain.pop_back(); // "12." is 12
    const size_t digits = size_t(std::count_if(plain.begin(), plain.end(), [](char c) { return c != '.'; }));
    if (plain.empty() || digits > 18)
        return std::nullopt;
    double value = 0;
    const auto [last, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value, std::chars_format::fixed);
    if (error != std::errc() || last != plain.data() + plain.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace mivel
