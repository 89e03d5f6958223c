#include "life/cards/budgets.h"

#include "life/cards/budgettext.h"

#include "app/settingsstore.h"
#include "money/moneytext.h"

#include <QTimeZone>


#include <algorithm>
#include <cmath>

namespace mivel::Budgets {

namespace {

constexpr double kLargest = 1e12;

bool usableAmount(double amount)
{
    return std::isfinite(amount) && amount > 0 && amount <= kLargest;
}

std::optional<double> number(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

std::optional<QVariantMap> mapOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QVariantMap)
        return value.toMap();
    if (value.typeId() == QMetaType::QVariantHash) {
        QVariantMap map;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    return std::nullopt;
}

QString codeOf(const QString &currency)
{
    if (isIsoCurrencyCode(currency))
        return currency;
    return currencyCode(currency).value_or(QString());
}

std::optional<OwnBudget> entry(const QVariant &value, const QString &homeCode)
{
    if (const auto plain = number(value)) {
        if (!usableAmount(*plain) || homeCode.isEmpty())
            return std::nullopt;
        return OwnBudget{*plain, homeCode};
    }
    const auto map = mapOf(value);
    if (!map)
        return std::nullopt;
    const auto amount = number(map->value(QStringLiteral("amount")));
    const QVariant currency = map->value(QStringLiteral("currency"));
    if (!amount || !usableAmount(*amount) || currency.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString code = currency.toString();
    if (!isIsoCurrencyCode(code))
        return std::nullopt;
    return OwnBudget{*amount, code};
}

int monthsBetween(QDate from, QDate to)
{
    return (to.year() - from.year()) * 12 + (to.month() - from.month());
}

} // namespace

const QList<ExpenseCategory> &categories()
{
    static const QList<ExpenseCategory> list = [] {
        QList<ExpenseCategory> out;
        for (ExpenseCategory c : allCategories())
            if (isSpending(c))
                out << c;
        return out;
    }();
    return list;
}

OwnBudgets read(const QVariant &stored, const QString &homeCurrency)
{
    OwnBudgets out;
    const auto map = mapOf(stored);
    if (!map)
        return out;
    const QString home = codeOf(homeCurrency);
    for (auto it = map->cbegin(); it != map->cend(); ++it) {
        const auto category = categoryFromRaw(it.key());
        if (!category || !isSpending(*category))
            continue;
        if (auto budget = entry(it.value(), home))
            out[*category] = *budget;
    }
    return out;
}

QList<BudgetRow> rowsFrom(const QList<Spend> &spending, const QString &currencyCode, QDate today, const OwnBudgets &own)
{
    if (!today.isValid())
        return {};
    const QDate monthStart(today.year(), today.month(), 1);
    const QDate from = monthStart.addMonths(-3);
    const QDate end = today.addDays(1);
    std::map<ExpenseCategory, double> thisMonth, earlier;
    std::map<ExpenseCategory, QDate> first;
    for (const Spend &s : spending) {
        if (!s.day.isValid() || s.day < from || s.day >= end || !isSpending(s.category) || !(s.out > 0))
            continue;
        if (s.day >= monthStart) {
            thisMonth[s.category] += s.out;
        } else {
            earlier[s.category] += s.out;
            auto found = first.find(s.category);
            if (found == first.end() || s.day < found->second)
                first[s.category] = s.day;
        }
    }
    QList<BudgetRow> rows;
    for (ExpenseCategory c : categories()) {
        const auto spentIt = thisMonth.find(c);
        const double spent = spentIt == thisMonth.end() ? 0 : spentIt->second;
        const auto ownIt = own.find(c);
        if (ownIt != own.end() && !currencyCode.isEmpty() && ownIt->second.currency == currencyCode) {
            rows << BudgetRow{c, spent, ownIt->second.amount, true};
            continue;
        }
        const auto earlierIt = earlier.find(c);
        if (earlierIt == earlier.end())
            continue;
        const QDate firstDay = first[c];
        const int months = std::clamp(monthsBetween(QDate(firstDay.year(), firstDay.month(), 1), monthStart), 1, 3);
        // Tens, rounded up; a sum that lands a hair above a multiple of ten through the adding
        // up of cents stays on it.
        const double tens = std::ceil(earlierIt->second / months / 10 - 1e-9);
        rows << BudgetRow{c, spent, tens * 10, false};
    }
    std::stable_sort(rows.begin(), rows.end(), [](const BudgetRow &a, const BudgetRow &b) { return a.budget > b.budget; });
    return rows;
}

QList<BudgetRow> rows(const QList<Expense> &ledger, const QString &currency, QDate today, const OwnBudgets &own,
                      const QString &region)
{
    const QString code = isIsoCurrencyCode(currency) ? currency : currencyCode(currency, region).value_or(currency);
    QList<Spend> spending;
    QHash<QString, QString> codes;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    for (const Expense &e : ledger) {
        if (!(e.amount < 0) || !std::isfinite(e.amount) || !isSpending(e.category) || !e.date.isValid())
            continue;
        auto known = codes.constFind(e.currency);
        if (known == codes.cend())
            known = codes.insert(e.currency, currencyCode(e.currency, region).value_or(e.currency));
        if (*known != code)
            continue;
        spending << Spend{e.category, e.date.toTimeZone(zone).date(), -e.amount};
    }
    return rowsFrom(spending, isIsoCurrencyCode(code) ? code : QString(), today, own);
}

std::expected<std::optional<double>, QString> parseTyped(const QString &text, const QLocale &locale)
{
    const BudgetText read = readBudgetText(text, locale);
    switch (read.reading) {
    case BudgetText::Reading::Empty:
        return std::optional<double>{};
    case BudgetText::Reading::Amount:
        if (!(read.amount > 0))
            return std::optional<double>{}; // 0 goes back to the usual, as an empty field does
        return std::optional<double>{read.amount};
    case BudgetText::Reading::Negative:
        return std::unexpected(QStringLiteral("A budget is an amount above 0."));
    case BudgetText::Reading::TooLarge:
        return std::unexpected(QStringLiteral("That's too large for a budget."));
    case BudgetText::Reading::NotAnAmount:
        break;
    }
    return std::unexpected(QStringLiteral("“%1” isn't an amount: type it the way you write money, like %2.")
                               .arg(text.trimmed(), budgetExample(locale)));
}

std::expected<void, QString> save(SettingsStore &settings, ExpenseCategory category, const std::optional<OwnBudget> &budget)
{
    if (!isSpending(category))
        return std::unexpected(QStringLiteral("Transfers and money in have no budget."));
    if (budget) {
        if (!usableAmount(budget->amount))
            return std::unexpected(QStringLiteral("A budget is an amount above 0."));
        if (!isIsoCurrencyCode(budget->currency))
            return std::unexpected(QStringLiteral("“%1” isn't a currency this budget can be kept in.").arg(budget->currency));
    }
    QVariantMap stored;
    if (const auto value = settings.object(QString::fromLatin1(kKey)))
        stored = mapOf(*value).value_or(QVariantMap());
    const QString key = categoryRaw(category);
    if (budget)
        stored.insert(key, QVariantMap{{QStringLiteral("amount"), budget->amount},
                                       {QStringLiteral("currency"), budget->currency}});
    else
        stored.remove(key);
    settings.setValue(QString::fromLatin1(kKey), stored);
    const QString failed = settings.writeError();
    if (!failed.isEmpty())
        return std::unexpected(QStringLiteral("The budget couldn't be saved: %1").arg(failed));
    return {};
}

} // namespace mivel::Budgets
