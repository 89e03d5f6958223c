#pragma once

// The one set of figures every money card draws: spending of the chosen period and account, the
// same stretch of the period before, money in, spending per day, per category, over the last seven
// days and over the calendar month, and the monthly budgets. Built from a snapshot of the ledger
// off the main thread; a plain value.

#include "life/cards/budgets.h"
#include "life/cards/liferange.h"
#include "money/expense.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace mivel {

class MoneyStore;

struct LifeSlice {
    ExpenseCategory category = ExpenseCategory::Other;
    double spent = 0;
    bool operator==(const LifeSlice &) const = default;
};

struct LifeNumbers {
    // The ISO code every counted record shares (records in "€" and "EUR" count together), or the
    // records' own text when it names no known currency; the home currency when nothing counts.
    QString currency;
    double spent = 0;        // sum of `daily`
    double before = 0;       // the period before over its first `elapsed` days
    bool beforeCovered = false; // the ledger reaches back to the first day of the period before
    double came = 0;         // money in (category income) in the period
    QList<double> daily;     // one entry per day of the period, later days 0
    QList<double> dailyBefore;
    int elapsed = 1;         // days of the period up to and including today
    QList<LifeSlice> categories;              // largest first
    QList<QDate> weekDays;                    // the last seven days, today last
    QList<double> week;                       // spending on each of them
    std::map<ExpenseCategory, QList<double>> weekBy;
    QList<BudgetRow> budgets;                 // monthly, over every account
    QList<double> month;                      // per day of the calendar month, this account
    double monthAllAccounts = 0;              // spent this calendar month over every account
    QString heading;
    QString previous;

    // Member by member; an amount that is not a number equals nothing.
    bool operator==(const LifeNumbers &) const = default;
};

// What a build needs besides the ledger, read on the main thread (settings, clock, locale).
struct LifeQuery {
    LifeRange range = LifeRange::Month;
    std::optional<QString> account; // none: every account
    QDateTime now;                  // the reference moment; days are the system zone's
    Qt::DayOfWeek firstDay = Qt::Monday;
    QLocale locale;
    QString region;                 // the home region ("IT"), for ambiguous symbols
    QString homeCurrency = QStringLiteral("EUR");
    OwnBudgets own;
    // The tracked subscriptions' names: money out in "other" naming one reads as subscriptions,
    // as the ledger's own readers show it.
    QStringList subscriptionNames;
};

// The account of a record: "Added by hand" without a source, "Apple Pay" for a source that begins
// with it, else the source's file name without its extension.
[[nodiscard]] QString accountName(const Expense &expense);

namespace LifeNumbersBuild {

// The figures of the query's period over `ledger` (the stored records, any order).
[[nodiscard]] LifeNumbers build(const QList<Expense> &ledger, const LifeQuery &query);

// The account names of the newest 2000 records, each once, in plain text order.
[[nodiscard]] QStringList accounts(const QList<Expense> &ledger);

// The newest `count` records, newest first.
[[nodiscard]] QList<Expense> newest(const QList<Expense> &ledger, int count);

} // namespace LifeNumbersBuild

} // namespace mivel
