#include "paperwork/ordertexts.h"

#include "app/skeletondate.h"
#include "money/moneywatch.h"
#include "paperwork/order.h"

namespace mivel {

QString dayMonthText(const QDateTime &when, const QLocale &locale)
{
    if (!when.isValid())
        return {};
    const QDateTime local = when.toLocalTime();
    return skeletonText(local.date(), local.time(), "dMMM", locale).value_or(locale.toString(local.date(), QStringLiteral("d MMM")));
}

QString orderMoneyText(const Order &order, const QString &homeCurrency)
{
    if (!order.total)
        return {};
    return moneyString(*order.total, order.currency.value_or(homeCurrency));
}

} // namespace mivel
