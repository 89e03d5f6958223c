#include "life/cards/cardhelpers.h"

#include "app/skeletondate.h"
#include "money/moneywatch.h"

#include <QRegularExpression>

#include <cmath>

namespace mivel {

long long roundedWhole(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > 9e18)
        return 0;
    return std::llround(value); // halves away from zero
}

long long percentOf(double ratio)
{
    return roundedWhole(ratio * 100);
}

QString cardTitle(const QString &name)
{
    static const QRegularExpression tail(QStringLiteral(R"([•·*.\s]*\d{4}\s*$)"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    QString rest = name;
    rest.remove(tail);
    qsizetype from = 0, to = rest.size();
    while (from < to && (rest.at(from) == QLatin1Char(' ') || rest.at(from) == QLatin1Char('\t')))
        ++from;
    while (to > from && (rest.at(to - 1) == QLatin1Char(' ') || rest.at(to - 1) == QLatin1Char('\t')))
        --to;
    rest = rest.mid(from, to - from);
    return rest.isEmpty() ? QStringLiteral("Card") : rest;
}

std::optional<QString> cardLastFour(const QString &name)
{
    static const QRegularExpression digits(QStringLiteral(R"((\d{4})\s*$)"), QRegularExpression::UseUnicodePropertiesOption);
    const auto match = digits.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

SplitAmount splitAmount(double amount, const QString &currency, const QLocale &locale, const QString &region)
{
    const double shown = std::isfinite(amount) ? amount : 0;
    const QString text = moneyStringFixed(shown, currency, 2, region, locale);
    QString separator = locale.decimalPoint();
    if (separator.isEmpty())
        separator = QStringLiteral(".");
    // The decimal mark is the last one that stands between two digits (a currency written
    // "S/." or "Br." keeps its own dot).
    for (qsizetype at = text.lastIndexOf(separator); at > 0; at = text.lastIndexOf(separator, at - 1)) {
        const qsizetype after = at + separator.size();
        if (after < text.size() && text.at(at - 1).isDigit() && text.at(after).isDigit())
            return {text.left(at), text.mid(at)};
    }
    return {text, QString()};
}

QString recentDayText(const QDateTime &date, const QDateTime &now, const QLocale &locale, HourCycle hours)
{
    const QDateTime local = date.toLocalTime(), reference = now.toLocalTime();
    if (local.date() == reference.date())
        return clockText(local.time(), locale, hours);
    if (local.date() == reference.date().addDays(-1))
        return QStringLiteral("Yesterday");
    const qint64 seconds = local.secsTo(reference);
    if (seconds >= 0 && seconds < 518400)
        return locale.dayName(local.date().dayOfWeek(), QLocale::LongFormat);
    // Day and short month in the locale's order ("5 Mar", "Mar 5").
    const QString pattern = locale.dateFormat(QLocale::ShortFormat);
    const bool dayFirst = pattern.indexOf(QLatin1Char('d')) < pattern.indexOf(QLatin1Char('M'));
    const QString day = locale.toString(local.date().day());
    const QString month = locale.monthName(local.date().month(), QLocale::ShortFormat);
    return dayFirst ? day + QLatin1Char(' ') + month : month + QLatin1Char(' ') + day;
}

QList<double> runningTotals(const QList<double> &values)
{
    QList<double> out;
    out.reserve(values.size());
    double sum = 0;
    for (double v : values) {
        sum += v;
        out << sum;
    }
    return out;
}

} // namespace mivel
