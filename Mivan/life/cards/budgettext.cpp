#include "life/cards/budgettext.h"

#include <QRegularExpression>

#include <cmath>

namespace mivel {

namespace {

bool isMark(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char('\'') || c == QChar(0x2019) ||
           c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F);
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

BudgetText readBudgetText(const QString &text, const QLocale &locale)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // The number: from the first digit, sign or mark to the last digit; what stands around it is
    // a currency sign or code and is left aside.
    qsizetype from = 0, to = t.size();
    auto numberish = [](QChar c) {
        return isAsciiDigit(c) || c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char('-') ||
               c == QChar(0x2212) || c == QLatin1Char('+');
    };
    while (from < to && !numberish(t.at(from)))
        ++from;
    while (to > from && !isAsciiDigit(t.at(to - 1)))
        --to;
    const QString number = t.mid(from, to - from);
    if (number.isEmpty())
        return {BudgetText::Reading::NotAnAmount};
    if (number.at(0) == QLatin1Char('-') || number.at(0) == QChar(0x2212))
        return {BudgetText::Reading::Negative};

    static const QRegularExpression shape(QStringLiteral(
        R"(^(?:\d{1,3}(?:([.,'’ \x{00A0}\x{202F}])\d{3})(?:\1\d{3})*|\d+)(?:([.,])\d{1,2})?$)"));
    const QRegularExpressionMatch match = shape.match(number);
    if (!match.hasMatch())
        return {BudgetText::Reading::NotAnAmount};
    const QString group = match.captured(1), decimal = match.captured(2);
    if (!decimal.isEmpty() && decimal == group)
        return {BudgetText::Reading::NotAnAmount}; // "1,234,56"

    // Which mark is the decimal one.
    qsizetype decimalAt = -1;
    if (!decimal.isEmpty()) {
        decimalAt = number.lastIndexOf(decimal);
    } else if ((group == QLatin1String(".") || group == QLatin1String(",")) && number.count(group) == 1 &&
               group != locale.groupSeparator()) {
        decimalAt = number.indexOf(group); // "1.234" in English, "1,234" in German
    }
    QByteArray plain;
    plain.reserve(number.size());
    for (qsizetype i = 0; i < number.size(); ++i) {
        const QChar c = number.at(i);
        if (isAsciiDigit(c))
            plain.append(char(c.unicode()));
        else if (i == decimalAt)
            plain.append('.');
        else if (!isMark(c))
            return {BudgetText::Reading::NotAnAmount};
    }
    const qsizetype wholeDigits = decimalAt < 0 ? plain.size() : plain.indexOf('.');
    if (wholeDigits > 13)
        return {BudgetText::Reading::TooLarge};
    bool ok = false;
    const double value = QLocale::c().toDouble(QString::fromLatin1(plain), &ok);
    if (!ok || !std::isfinite(value))
        return {BudgetText::Reading::NotAnAmount};
    if (value > 1e12)
        return {BudgetText::Reading::TooLarge};
    return {BudgetText::Reading::Amount, value};
}

QString budgetPrefill(double budget, const QLocale &locale)
{
    if (!std::isfinite(budget) || budget < 0 || budget > 1e12)
        return QString();
    const double cents = std::round(budget * 100);
    if (std::fmod(cents, 100) == 0)
        return QString::number(cents / 100, 'f', 0);
    QString text = QString::number(cents / 100, 'f', 2);
    // Only a comma stands in for the point: any other mark a locale uses isn't read back.
    if (locale.decimalPoint() == QLatin1String(","))
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QString budgetExample(const QLocale &locale)
{
    const QString decimal = locale.decimalPoint() == QLatin1String(",") ? QStringLiteral(",") : QStringLiteral(".");
    const QString group = locale.groupSeparator();
    const bool readable = group.size() == 1 && isMark(group.at(0)) && group != decimal;
    return QStringLiteral("1") + (readable ? group : QString()) + QStringLiteral("234") + decimal + QStringLiteral("50");
}

} // namespace mivel
