#include "home/homeupkeep.h"

namespace mivel::HomeNow {

namespace {

QString count(qint64 n, const char *one, const char *many)
{
    return QString::number(n) + QLatin1String(n == 1 ? one : many);
}

// Whole months from `from` to `to`, exact times: the last month count that, added to `from`,
// is not after `to`.
int wholeMonths(const QDateTime &from, const QDateTime &to)
{
    if (to < from)
        return 0;
    const QDate a = from.date(), b = to.date();
    int months = (b.year() - a.year()) * 12 + (b.month() - a.month());
    while (months > 0 && from.addMonths(months) > to)
        --months;
    return months;
}

} // namespace

DueText upkeepDue(const UpkeepItem &item, const QDateTime &now, const QString &region, const QTimeZone &zone)
{
    static const QColor red(0xFC, 0xA5, 0xA5), orange(0xFD, 0xBA, 0x74), grey(0xA1, 0xA1, 0xAA);
    if (const auto due = upkeep::nextDue(item, now, region, zone)) {
        const qint64 d = now.toTimeZone(zone).date().daysTo(due->toTimeZone(zone).date());
        if (d < 0)
            return {QStringLiteral("overdue \u00B7 ") + count(-d, " day", " days"), red};
        if (d == 0)
            return {QStringLiteral("due today"), orange};
        if (d <= 30)
            return {QStringLiteral("due in ") + count(d, " day", " days"), orange};
    }
    if (!item.lastDone)
        return {item.everyMonths ? QStringLiteral("every %1 months").arg(*item.everyMonths) : QStringLiteral("no date yet"), grey};
    const int m = wholeMonths(*item.lastDone, now);
    if (m < 1)
        return {QStringLiteral("done recently"), grey};
    return {QStringLiteral("last done ") + count(m, " month", " months") + QStringLiteral(" ago"), grey};
}

} // namespace mivel::HomeNow
