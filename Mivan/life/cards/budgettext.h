#pragma once

// Reading an amount typed into the budget editor. Qt Core only, so the fuzz target builds it alone.

#include <QLocale>
#include <QString>

#include <optional>

namespace mivel {

struct BudgetText {
    enum class Reading { Empty, Amount, NotAnAmount, Negative, TooLarge };
    Reading reading = Reading::Empty;
    double amount = 0; // for Amount: finite, 0 up to 10^12
};

// One typed amount in the way `locale` writes numbers, a currency sign or code before or after it
// allowed ("€ 300", "45,50 EUR", "CHF 1'000"). Grouping marks only between groups of three
// digits; a decimal mark with one or two digits after it. With both "." and "," the last one is
// the decimal mark; a single mark followed by exactly three digits is a decimal mark unless it is
// the locale's grouping mark ("1,000" is a thousand in English, one in German). Anything else
// (two decimal marks, letters among the digits, "½", "1e5", "nan") is not an amount.
[[nodiscard]] BudgetText readBudgetText(const QString &text, const QLocale &locale);

// The editor's starting text for a budget, which readBudgetText reads back as the same amount
// to the cent in the same locale: whole amounts without decimals ("130"), others with two after
// the locale's decimal mark ("1234,56" in German, "1234.56" in English); no grouping, ASCII
// digits. Empty for an amount that isn't finite, is negative or is over 10^12.
[[nodiscard]] QString budgetPrefill(double budget, const QLocale &locale);

// 1234.5 written as the locale writes it with marks readBudgetText takes and ASCII digits, for
// the sentence that shows how to type an amount: "1.234,50" in German, "1,234.50" in English,
// "1234.50" where the locale's marks are others.
[[nodiscard]] QString budgetExample(const QLocale &locale);

} // namespace mivel
