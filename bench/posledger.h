// A synthetic card ledger for the money benchmarks: `count` point-of-sale expenses spread over
// the three years before `now` (one in 30 a refund), the same for a given count every run.
// With `someDollars` one in 20 is in dollars, the rest in euros.
#pragma once

#include "money/expense.h"

#include <QDateTime>
#include <QList>
#include <QRandomGenerator>

inline QList<mivel::Expense> posLedger(int count, const QDateTime &now, bool someDollars)
{
    static const char *const words[] = {"CAFE", "BAR", "MARKET", "SHOP", "PHARMACY", "BAKERY", "TAXI", "CINEMA",
                                        "BOOKS", "GARAGE", "HOTEL", "DELI", "SUSHI", "PIZZA", "GYM", "FLORIST"};
    QRandomGenerator random(42);
    QList<mivel::Expense> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        mivel::Expense e;
        e.date = now.addSecs(-qint64(random.bounded(3 * 365 * 86400)));
        const quint32 m = random.bounded(6400u);
        e.merchant = QStringLiteral("POS %1 %2 %3")
                         .arg(QLatin1String(words[m % 16]), QLatin1String(words[(m / 16) % 16]))
                         .arg(m % 400);
        e.amount = random.bounded(30) == 0 ? double(random.bounded(1, 50000)) / 100.0
                                           : -double(random.bounded(1, 60000)) / 100.0;
        e.currency = someDollars && random.bounded(20) == 0 ? QStringLiteral("$") : QStringLiteral("€");
        e.category = mivel::allCategories()[size_t(random.bounded(14))];
        list << e;
    }
    return list;
}
