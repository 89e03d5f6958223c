#pragma once

// What the life page's payments part writes: the "Most money to" rows (at most seven, scaled to
// the first), the "Latest" rows (the newest payments, incoming ones with "+"), and the
// "Statements" rows (each source's file name, count and newest date). Pure functions.

#include "money/expense.h"
#include "money/moneystore.h"
#include "money/moneysummary.h"

#include <QColor>
#include <QList>
#include <QLocale>
#include <QString>

namespace mivel::lifepage {

struct MerchantRow {
    QString name;
    QColor tint;      // the category colour of the merchant's newest payment, else the fallback violet
    QString detail;   // "Once", "3 times"
    QString amount;   // in the month's currency
    double share = 0; // spent ÷ the scale (the larger of 1 and the first merchant's spent)
};
[[nodiscard]] QList<MerchantRow> merchantRows(const MoneySummary &month, const QList<Expense> &recent);

struct PaymentRow {
    QString id;
    QString name;
    QColor tint;
    QString detail;   // "Groceries · 3 Mar"
    QString amount;   // "+€100" for money in, "−€12.50" for money out
    bool positive = false;
};
[[nodiscard]] QList<PaymentRow> latestRows(const QList<Expense> &recent, const QLocale &locale = QLocale());
// "12 recent"
[[nodiscard]] QString latestNote(const QList<Expense> &recent);

struct StatementRow {
    QString source;
    QString fileName;
    QString detail; // "42 payments · up to Mar 3, 2026"
    int count = 0;
};
[[nodiscard]] QList<StatementRow> statementRows(const QList<MoneyStore::Source> &sources,
                                                const QLocale &locale = QLocale());
// "2 on this computer"
[[nodiscard]] QString statementsDetail(const QList<MoneyStore::Source> &sources);

} // namespace mivel::lifepage
