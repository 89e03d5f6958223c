#include "paperwork/ordertexts.h"

#include "app/skeletondate.h"
#include "money/moneywatch.h"
#include "paperwork/order.h"

namespace mivel {

QString dayMonthText(const QDateTime &when, const QLocale &locale)
{
    if (!when.isValid())
        return {};
    return formattedDay(when.toLocalTime().date(), DayForm::DayMonth, locale);
}

QString orderMoneyText(const Order &order, const QString &homeCurrency)
{
    if (!order.total)
        return {};
    return moneyString(*order.total, order.currency.value_or(homeCurrency));
}

} // namespace mivel
