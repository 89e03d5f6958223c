#pragma once

// What the money bento's tests share: the money tests' fixed locale and zone (United States English,
// Rome), records made in one line, and Python peers run with the system's python3.

#include "../money/moneytestsupport.h"

#include "life/cards/lifenumbers.h"

namespace mivel::test {

// A query for `range` on `now` with the home currency EUR in Italy.
inline LifeQuery lifeQuery(LifeRange range, const QDateTime &now, std::optional<QString> account = std::nullopt)
{
    LifeQuery q;
    q.range = range;
    q.account = std::move(account);
    q.now = now;
    q.firstDay = Qt::Monday;
    q.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    q.region = QStringLiteral("IT");
    q.homeCurrency = QStringLiteral("EUR");
    return q;
}

inline Expense spendIn(ExpenseCategory category, double amount, const QDateTime &date, const QString &currency = "€",
                       std::optional<QString> source = std::nullopt)
{
    return spend(QStringLiteral("Shop"), amount, date, currency, category, std::nullopt, std::move(source));
}

} // namespace mivel::test
