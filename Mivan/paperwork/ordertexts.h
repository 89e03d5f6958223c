#pragma once

// The short texts orders are shown with: a day and abbreviated month in the user's locale
// ("Mar 5", "5 mar"), an order's total as money.

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace mivel {

struct Order;

// The day of the month and the abbreviated month name, in the locale's order (ICU's "dMMM").
[[nodiscard]] QString dayMonthText(const QDateTime &when, const QLocale &locale = QLocale());
// The total in the order's currency, else in `homeCurrency`; empty without a total.
[[nodiscard]] QString orderMoneyText(const Order &order, const QString &homeCurrency);

} // namespace mivel
