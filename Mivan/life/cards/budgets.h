#pragma once

// Monthly budgets per spending category: the user's own (kept in the settings under
// "life.budgets", each with its currency) or, without one, the usual spending of the months
// before, rounded up to tens.

#include "money/expense.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <QVariant>

#include <expected>
#include <map>
#include <optional>

namespace mivel {

class SettingsStore;

// One of the user's own monthly budgets.
struct OwnBudget {
    double amount = 0;
    QString currency; // ISO 4217 code
    bool operator==(const OwnBudget &) const = default;
};
using OwnBudgets = std::map<ExpenseCategory, OwnBudget>;

// One row of the budgets card.
struct BudgetRow {
    ExpenseCategory category = ExpenseCategory::Other;
    double spent = 0;  // this calendar month, in the figures' currency
    double budget = 0; // monthly
    bool own = false;  // the user's own amount; else the usual
    bool operator==(const BudgetRow &) const = default;
};

namespace Budgets {

inline constexpr auto kKey = "life.budgets";

// The categories a budget can be kept for: all but transfers and money in, in category order.
[[nodiscard]] const QList<ExpenseCategory> &categories();

// The stored value of "life.budgets" read as own budgets: a map from a category's raw value to
// {"amount": number, "currency": code}, or to a plain number, which is an amount in
// `homeCurrency` (budgets kept before they had a currency). Entries that aren't readable (not a
// finite amount above 0, an unknown category, transfers or money in, a currency that isn't a code)
// are skipped; anything but a map reads as no budgets.
[[nodiscard]] OwnBudgets read(const QVariant &stored, const QString &homeCurrency);

// The rows for figures in `currency` (a code or a currency text) on `today`: spending of the
// three calendar months before this one and of this month up to the end of today, in that
// currency (by ISO code, so "€" and "EUR" are one), from `ledger` (any order). A category gets a
// row with its own budget when it has one in the same currency, else with the usual (the earlier
// spending spread over the months since its first payment in those three months, 1 to 3, rounded
// up to tens) when it had earlier spending; largest budget first, ties in category order.
// Days are the system zone's calendar days.
[[nodiscard]] QList<BudgetRow> rows(const QList<Expense> &ledger, const QString &currency, QDate today,
                                   const OwnBudgets &own, const QString &region = QString());

// The same from spending already in the figures' currency (money out, positive), whatever its
// dates: what falls outside the three months before this one and this month up to today is left out.
struct Spend {
    ExpenseCategory category = ExpenseCategory::Other;
    QDate day;
    double out = 0;
};
[[nodiscard]] QList<BudgetRow> rowsFrom(const QList<Spend> &spending, const QString &currencyCode, QDate today,
                                       const OwnBudgets &own);

// The amount the user typed in the budget editor, read in `locale` ("1.234,56" and "45,50" in
// German, "1,000" and "45.50" in English; a currency sign or code beside the number is allowed).
// None for an empty text (the budget goes back to the usual); an error in the app's words for
// anything else that isn't a finite amount above 0.
[[nodiscard]] std::expected<std::optional<double>, QString> parseTyped(const QString &text,
                                                                       const QLocale &locale = QLocale());

// Sets (amount given) or removes the category's own budget: reads "life.budgets" whole, changes
// that one entry and writes the whole map back in the {"amount", "currency"} form (entries it
// can't read are kept as they were). Errors: transfers and money in, an amount that isn't finite
// and above 0, a currency that isn't an ISO code, and a settings file that can't be written.
std::expected<void, QString> save(SettingsStore &settings, ExpenseCategory category,
                                  const std::optional<OwnBudget> &budget);

} // namespace Budgets

} // namespace mivel
