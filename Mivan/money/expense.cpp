#include "money/expense.h"

namespace mivel {
namespace {

struct CategoryFacts {
    ExpenseCategory category;
    const char *raw;
    const char *title;
    const char *hex;
    const char *symbol;
};

using C = ExpenseCategory;
constexpr CategoryFacts kFacts[] = {
    {C::Groceries, "groceries", "Groceries", "#FBBF24", "cart.fill"},
    {C::EatingOut, "eatingOut", "Eating out", "#FB923C", "fork.knife"},
    {C::Delivery, "delivery", "Delivery", "#E879F9", "takeoutbag.and.cup.and.straw.fill"},
    {C::Transport, "transport", "Transport", "#7DD3FC", "car.fill"},
    {C::Travel, "travel", "Travel", "#67E8F9", "airplane"},
    {C::Shopping, "shopping", "Shopping", "#818CF8", "bag.fill"},
    {C::Subscriptions, "subscriptions", "Subscriptions", "#F472B6", "repeat.circle.fill"},
    {C::Bills, "bills", "Bills", "#94A3B8", "bolt.fill"},
    {C::Health, "health", "Health", "#5EEAD4", "cross.case.fill"},
    {C::Entertainment, "entertainment", "Fun", "#C4B5FD", "ticket.fill"},
    {C::Cash, "cash", "Cash", "#BEF264", "banknote.fill"},
    {C::Transfers, "transfers", "Transfers", "#64748B", "arrow.left.arrow.right"},
    {C::Income, "income", "Money in", "#86EFAC", "arrow.down.circle.fill"},
    {C::Other, "other", "Other", "#A1A1AA", "ellipsis.circle.fill"},
};

const CategoryFacts &facts(ExpenseCategory category)
{
    return kFacts[static_cast<int>(category)];
}

} // namespace

const std::array<ExpenseCategory, 14> &allCategories()
{
    static const std::array<ExpenseCategory, 14> all = [] {
        std::array<ExpenseCategory, 14> list{};
        for (int i = 0; i < 14; ++i)
            list[i] = kFacts[i].category;
        return list;
    }();
    return all;
}

QString categoryRaw(ExpenseCategory category) { return QString::fromLatin1(facts(category).raw); }

std::optional<ExpenseCategory> categoryFromRaw(const QString &text)
{
    for (const CategoryFacts &f : kFacts)
        if (text == QLatin1String(f.raw))
            return f.category;
    return std::nullopt;
}

QString categoryTitle(ExpenseCategory category) { return QString::fromUtf8(facts(category).title); }
QString categoryHex(ExpenseCategory category) { return QString::fromLatin1(facts(category).hex); }
QString categorySymbol(ExpenseCategory category) { return QString::fromLatin1(facts(category).symbol); }

bool isSpending(ExpenseCategory category)
{
    return category != ExpenseCategory::Transfers && category != ExpenseCategory::Income;
}

double Expense::moneyOut() const
{
    return amount < 0 && isSpending(category) ? -amount : 0.0;
}

int Expense::sourceRank() const
{
    if (ref) {
        for (const char *prefix : {"receipt:", "mail:", "order:", "booking:"})
            if (ref->startsWith(QLatin1String(prefix)))
                return 0;
        if (ref->startsWith(QLatin1String("phone:")))
            return 1;
    }
    if (source && source->startsWith(QLatin1String("Apple Pay")))
        return 1;
    return 2;
}

} // namespace mivel
