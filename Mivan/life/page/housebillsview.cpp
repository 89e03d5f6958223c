#include "life/page/housebillsview.h"

#include "app/skeletondate.h"
#include "money/moneywatch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace mivel::housebills {

namespace {

QString dayMonth(const QDateTime &when, const QLocale &locale)
{
    const QDateTime local = when.toLocalTime();
    return skeletonText(local.date(), local.time(), "MMMd", locale).value_or(locale.toString(local.date(), QStringLiteral("d MMM")));
}

QString monthName(const QDateTime &when, const QLocale &locale)
{
    return locale.standaloneMonthName(when.toLocalTime().date().month(), QLocale::LongFormat);
}

} // namespace

long long percent(double ratio)
{
    const double scaled = ratio * 100;
    if (!std::isfinite(scaled))
        return 0;
    constexpr double kLimit = 9.0e18;
    return std::llround(std::clamp(scaled, -kLimit, kLimit));
}

QList<Line> flaggedLines(const Summary &summary, const QSet<QString> &fine)
{
    QList<Line> out;
    for (const Line &l : summary.lines) {
        if (fine.contains(l.fineKey()))
            continue;
        if ((l.change && *l.change >= 0.25 - 1e-9) || l.creep)
            out.append(l);
    }
    return out;
}

QString flagText(const Line &line, const QString &currency, const QLocale &locale)
{
    if (line.change && *line.change >= 0.25 - 1e-9) {
        const QString comparison = line.against == QLatin1String("usual") ? QStringLiteral("your usual") : line.against;
        return kindTitle(line.kind) + QStringLiteral(" was ") + moneyString(line.latest, currency, QString(), locale)
            + QStringLiteral(", ") + QString::number(percent(*line.change)) + QStringLiteral("% above ") + comparison
            + QLatin1Char('.');
    }
    if (line.creep)
        return line.payee + QStringLiteral(" has gone up ") + QString::number(percent(line.creep->rise))
            + QStringLiteral("% since ") + monthName(line.creep->since, locale)
            + QStringLiteral(". Worth asking for a better price.");
    return {};
}

QString helpText(const Line &line)
{
    if (!line.change)
        return QStringLiteral("Right-click if this isn't a house bill");
    const long long n = percent(*line.change);
    const QString tail = QStringLiteral(". Right-click if this isn't a house bill.");
    if (n == 0)
        return QStringLiteral("Same as ") + line.against + tail;
    const QString sign = n > 0 ? QStringLiteral("+") : QString(QChar(0x2212));
    return sign + QString::number(n > 0 ? n : -n) + QStringLiteral("% vs ") + line.against + tail;
}

int activeMonths(const Summary &summary)
{
    int n = 0;
    for (const Month &m : summary.months)
        if (m.total() > 0)
            ++n;
    return n;
}

QString countSentence(int months)
{
    return QString::number(months) + QStringLiteral(" month") + (months == 1 ? QString() : QStringLiteral("s"))
        + QStringLiteral(" of bills so far. The picture fills in from three.");
}

QString rowDetail(const Line &line, const QLocale &locale)
{
    return line.payee + QStringLiteral(", ") + dayMonth(line.on, locale);
}

Chart chart(const Summary &summary, const QLocale &locale)
{
    Chart c;
    double largest = 0;
    for (const Month &m : summary.months)
        largest = std::max(largest, m.utilityTotal());
    c.scale = 1.05 * std::max(1.0, largest);
    for (Kind k : utilityKinds())
        for (const Month &m : summary.months)
            if (m.amounts.contains(k)) {
                c.legend.append(k);
                break;
            }
    for (qsizetype i = 0; i < summary.months.size(); ++i) {
        const Month &m = summary.months[i];
        ChartColumn col;
        col.start = m.start;
        col.utility = m.utilityTotal();
        col.fraction = col.utility / c.scale;
        for (Kind k : utilityKinds())
            if (m.amounts.contains(k))
                col.parts.append(k);
        col.letter = locale.standaloneMonthName(m.start.toLocalTime().date().month(), QLocale::NarrowFormat);
        col.bright = i == summary.months.size() - 1;
        c.columns.append(col);
    }
    return c;
}

double columnHeight(const ChartColumn &column, double height)
{
    return std::max(height * column.fraction, 3.0);
}

QString hoverLabel(const Summary &summary, const QDateTime &start, const QLocale &locale)
{
    for (const Month &m : summary.months)
        if (m.start == start)
            return monthName(m.start, locale) + QStringLiteral(": ")
                + moneyString(m.utilityTotal(), summary.currency, QString(), locale);
    return {};
}

} // namespace mivel::housebills
