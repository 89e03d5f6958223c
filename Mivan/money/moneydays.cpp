#include "money/moneydays.h"

#include "money/moneytext.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace mivel::money {
namespace {

QString codeOf(const Expense &record)
{
    return currencyCode(record.currency).value_or(record.currency.trimmed());
}

QDate dayOf(const QDateTime &date, const QTimeZone &zone)
{
    return date.toTimeZone(zone).date();
}

} // namespace

bool isPhonePayment(const Expense &record)
{
    return record.source && record.source->startsWith(QLatin1String("Apple Pay"), Qt::CaseInsensitive);
}

bool isStatementRecord(const Expense &record)
{
    if (!record.source)
        return false;
    const QString source = record.source->trimmed();
    if (source.isEmpty() || isPhonePayment(record))
        return false;
    for (const char *other : {"phone", "you", "mail", "subscription"})
        if (source.compare(QLatin1String(other), Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

std::optional<DayRange> coveredRange(const QList<Expense> &oneSource, const QTimeZone &zone)
{
    std::optional<QDateTime> earliest;
    std::optional<QDateTime> latest;
    int count = 0;
    for (const Expense &record : oneSource) {
        if (!record.date.isValid())
            continue;
        ++count;
        earliest = earliest ? std::min(*earliest, record.date) : record.date;
        latest = latest ? std::max(*latest, record.date) : record.date;
    }
    if (count <= kCoveredMoreThan || !earliest || earliest->secsTo(*latest) < kCoveredSpreadSeconds)
        return std::nullopt;
    return DayRange{dayOf(*earliest, zone), dayOf(*latest, zone)};
}

MoneyInputs moneyInputs(const QList<Expense> &records, const QTimeZone &zone)
{
    MoneyInputs inputs;
    QHash<QString, QList<Expense>> bySource;
    QHash<QString, int> currencies;
    for (const Expense &record : records) {
        if (!record.date.isValid() || !std::isfinite(record.amount))
            continue;
        inputs.byDay[dayOf(record.date, zone)].append(record);
        if (isStatementRecord(record)) {
            bySource[*record.source].append(record);
            if (record.moneyOut() > 0)
                ++currencies[codeOf(record)];
        }
        if (isPhonePayment(record) && record.amount < 0) {
            const QDate night = dayOf(record.date.addSecs(-kNightShiftSeconds), zone);
            const int hour = record.date.toTimeZone(zone).time().hour();
            const bool late = (hour >= 21 || hour < 4) && record.category == ExpenseCategory::EatingOut;
            inputs.lateOut[night] = inputs.lateOut.value(night, false) || late;
        }
    }
    for (auto it = bySource.cbegin(); it != bySource.cend(); ++it)
        if (const std::optional<DayRange> range = coveredRange(*it, zone))
            inputs.covered.append(*range);
    // The main currency: the most money-out records; a tie goes to the code first in order.
    int most = 0;
    for (auto it = currencies.cbegin(); it != currencies.cend(); ++it)
        if (it.value() > most || (it.value() == most && it.key() < inputs.currency)) {
            most = it.value();
            inputs.currency = it.key();
        }
    return inputs;
}

DayMoney dayMoney(const QDate &day, const MoneyInputs &inputs)
{
    DayMoney money;
    const auto night = inputs.lateOut.constFind(day);
    if (night != inputs.lateOut.cend())
        money.lateOut = *night ? 1.0 : 0.0;
    const bool covered = std::any_of(inputs.covered.cbegin(), inputs.covered.cend(),
                                     [&day](const DayRange &range) { return range.first <= day && day <= range.last; });
    if (!covered)
        return money;
    double spent = 0;
    bool eatingOut = false;
    bool delivery = false;
    for (const Expense &record : inputs.byDay.value(day)) {
        if (isStatementRecord(record) && codeOf(record) == inputs.currency)
            spent += record.moneyOut();
        if (record.amount < 0) {
            eatingOut = eatingOut || record.category == ExpenseCategory::EatingOut;
            delivery = delivery || record.category == ExpenseCategory::Delivery;
        }
    }
    money.spent = spent;
    money.eatingOut = eatingOut ? 1.0 : 0.0;
    money.delivery = delivery ? 1.0 : 0.0;
    return money;
}

} // namespace mivel::money
