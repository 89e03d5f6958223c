#pragma once

// The spending record of the money ledger and its 14 categories.

#include "app/jsoncodec.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>

namespace mivel {

struct Expense {
    enum class Category {
        Groceries,
        EatingOut,
        Delivery,
        Transport,
        Travel,
        Shopping,
        Subscriptions,
        Bills,
        Health,
        Entertainment,
        Cash,
        Transfers,
        Income,
        Other,
    };

    QUuid id = QUuid::createUuid();
    QDateTime date;
    QString merchant;  // as the producer read it, not cleaned
    double amount = 0; // negative: money out
    QString currency;  // as the producer wrote it; compared as exact text
    Category category = Category::Other;
    std::optional<QString> source;
    std::optional<QString> ref;

    bool operator==(const Expense &) const = default;

    // Money out: minus the amount when it is negative and the category is spending.
    [[nodiscard]] double moneyOut() const;

    // 0 for records made from documents (receipts, mails, orders, bookings), 1 for the phone
    // and wallet, 2 for everything else (statement lines, records added by hand).
    [[nodiscard]] int sourceRank() const;

    static auto jsonFields()
    {
        return std::tuple{json::field("id", &Expense::id),           json::field("date", &Expense::date),
                          json::field("merchant", &Expense::merchant), json::field("amount", &Expense::amount),
                          json::field("currency", &Expense::currency), json::field("category", &Expense::category),
                          json::field("source", &Expense::source),     json::field("ref", &Expense::ref)};
    }
};

using ExpenseCategory = Expense::Category;

// The 14 categories in their order.
[[nodiscard]] const std::array<ExpenseCategory, 14> &allCategories();
// The raw value ("eatingOut").
[[nodiscard]] QString categoryRaw(ExpenseCategory category);
// The category whose raw value is exactly `text`; none otherwise (no trimming, case counts).
[[nodiscard]] std::optional<ExpenseCategory> categoryFromRaw(const QString &text);
// The display title ("Eating out", "Fun", "Money in").
[[nodiscard]] QString categoryTitle(ExpenseCategory category);
// "#FB923C"
[[nodiscard]] QString categoryHex(ExpenseCategory category);
// The symbol name ("fork.knife").
[[nodiscard]] QString categorySymbol(ExpenseCategory category);
// Transfers and money in are never spending.
[[nodiscard]] bool isSpending(ExpenseCategory category);

} // namespace mivel

namespace mivel::json {
template<>
struct EnumNames<mivel::Expense::Category> {
    using C = mivel::Expense::Category;
    static constexpr std::pair<C, const char *> values[] = {
        {C::Groceries, "groceries"},   {C::EatingOut, "eatingOut"},         {C::Delivery, "delivery"},
        {C::Transport, "transport"},   {C::Travel, "travel"},               {C::Shopping, "shopping"},
        {C::Subscriptions, "subscriptions"}, {C::Bills, "bills"},           {C::Health, "health"},
        {C::Entertainment, "entertainment"}, {C::Cash, "cash"},             {C::Transfers, "transfers"},
        {C::Income, "income"},         {C::Other, "other"}};
};
} // namespace mivel::json
