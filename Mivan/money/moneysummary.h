#pragma once

// "Where did my money go": money out in a period against the period before, by category and
// merchant, in one main currency with other currencies converted at the day's euro rates.

#include "money/expense.h"
#include "money/rates.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>
#include <utility>

namespace mivel {

class MoneyStore;

struct MoneySummary {
    struct CategoryLine {
        ExpenseCategory category;
        double spent = 0;
        double previous = 0;
        bool operator==(const CategoryLine &) const = default;
    };
    struct MerchantLine {
        QString name;
        double spent = 0;
        int count = 0;
        bool operator==(const MerchantLine &) const = default;
    };
    struct CurrencyLine {
        QString currency;
        double spent = 0;
        bool operator==(const CurrencyLine &) const = default;
    };

    QDateTime from;
    QDateTime to;
    double spent = 0;
    double previous = 0;
    QList<CategoryLine> byCategory;
    QList<MerchantLine> merchants;
    QString currency;
    int count = 0;
    QList<CurrencyLine> others;
    QList<CurrencyLine> converted;

    // Up to three texts such as "Groceries +75%" for categories that moved a lot.
    [[nodiscard]] QStringList notableChanges() const;
    // "Includes $12.50 at the day's rate · also 300 EGP", or none.
    [[nodiscard]] std::optional<QString> currencyNote() const;
};

namespace money {

// The period a keyword names at `now` ("today", "this_week", "last_30_days", "last_month",
// "this_year"; anything else this month), in the system time zone.
[[nodiscard]] std::pair<QDateTime, QDateTime> period(const std::optional<QString> &keyword, const QDateTime &now);

// The period before [from, to): the same calendar months earlier when `from` starts a month
// (a year earlier for a period from the start of a year that spans more than a month), else
// the span of the same length just before.
[[nodiscard]] std::pair<QDateTime, QDateTime> previousPeriod(const QDateTime &from, const QDateTime &to);

[[nodiscard]] double spent(const QList<Expense> &records);

// Records in `main` as they are; others converted at the nearest day's rates, rounded to
// cents; those that can't be converted in the second list.
[[nodiscard]] std::pair<QList<Expense>, QList<Expense>> convert(const QList<Expense> &records, const QString &main,
                                                                const QList<RatesDay> &days);

// The summary of [from, to) over the ledger. `rates` may be null (no rates: other currencies
// are listed apart).
[[nodiscard]] MoneySummary summary(const QDateTime &from, const QDateTime &to, const MoneyStore &ledger,
                                   RateSource *rates, std::optional<ExpenseCategory> category = std::nullopt,
                                   const std::optional<QString> &merchant = std::nullopt,
                                   const QDateTime &now = QDateTime::currentDateTime());

} // namespace money
} // namespace mivel
