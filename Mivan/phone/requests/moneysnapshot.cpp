#include "phone/requests/moneysnapshot.h"

#include "money/bills.h"
#include "money/moneystore.h"
#include "money/moneysummary.h"
#include "money/moneytext.h"
#include "money/subscription.h"
#include "paperwork/document.h"

#include <QLocale>

#include <cmath>

namespace mivel::phone {

namespace {

// A number the phone can be sent: JSON holds no infinity or NaN.
std::optional<double> finite(std::optional<double> value)
{
    if (value && std::isfinite(*value))
        return value;
    return std::nullopt;
}

} // namespace

bool sendable(const MoneySnapshot &snapshot)
{
    if (!std::isfinite(snapshot.spent) || !std::isfinite(snapshot.previous))
        return false;
    for (const MoneySnapshot::Category &c : snapshot.categories)
        if (!std::isfinite(c.spent) || !std::isfinite(c.previous))
            return false;
    return true;
}

std::pair<QDateTime, QDateTime> spendingSoFar(const QString &period, const QDateTime &now)
{
    const auto [from, to] = money::period(period, now);
    // Through a second past now: a payment booked from the phone a moment ago is dated now (its
    // stored time rounded to the second), and belongs in what was spent so far.
    return {from, to.addSecs(1)};
}

QString paymentCurrency(const QString &text, const HomeRegion &home)
{
    const QString trimmed = text.trimmed();
    if (const std::optional<QString> code = currencyCode(trimmed, home.region))
        return *code;
    if (trimmed.size() == 3)
        return trimmed.toUpper();
    if (home.currency)
        if (const std::optional<QString> code = currencyCode(*home.currency, home.region))
            return *code;
    return regionCurrency(home.region);
}

QString currencyAsCode(const QString &text, const HomeRegion &home)
{
    return currencyCode(text.trimmed(), home.region).value_or(text);
}

QList<TodaySnapshot::Renewal> renewals(const DocumentStore &documents, const QDateTime &now)
{
    QList<TodaySnapshot::Renewal> out;
    for (const LifeDocument &d : documents.renewalsDue(now))
        out << TodaySnapshot::Renewal{d.title, d.expiryText(now), LifeDocument::symbol(d.kind)};
    return out;
}

MoneySnapshot moneySnapshot(const MoneySources &sources, const QDateTime &now)
{
    MoneySnapshot snapshot;
    const auto [from, to] = spendingSoFar(QStringLiteral("this_month"), now);
    const MoneySummary month = money::summary(from, to, sources.ledger, sources.rates, std::nullopt, std::nullopt, now);
    snapshot.currency = currencyAsCode(month.currency, sources.home);
    // A total that isn't a number stays as it is: the snapshot then can't be sent (JSON holds
    // no infinity), so the phone is never shown a made-up figure such as 0.
    snapshot.spent = month.spent;
    snapshot.previous = month.previous;
    for (const MoneySummary::CategoryLine &line : month.byCategory) {
        if (!(line.spent > 0) || !std::isfinite(line.spent))
            continue;
        snapshot.categories << MoneySnapshot::Category{categoryTitle(line.category), line.spent,
                                                       line.previous, categoryHex(line.category),
                                                       categorySymbol(line.category)};
    }
    for (const MoneySummary::MerchantLine &m : month.merchants) {
        if (snapshot.merchants.size() == kMostMerchants)
            break;
        if (std::isfinite(m.spent))
            snapshot.merchants << MoneySnapshot::Merchant{m.name, m.spent, m.count};
    }
    for (const Subscription &s : sources.subscriptions.upcoming(kMoneyDays, now))
        snapshot.upcoming << MoneySnapshot::Payment{s.name, finite(s.amount), Instant::of(s.next),
                                                    paymentCurrency(s.currency, sources.home)};
    snapshot.changes = month.notableChanges();
    // Money in a currency the day's rates can't convert (no rates kept yet, or none for it) is
    // not in the total: the page says so rather than reading as if nothing was spent in it.
    if (!month.others.isEmpty()) {
        QStringList amounts;
        for (const MoneySummary::CurrencyLine &line : month.others)
            if (std::isfinite(line.spent))
                amounts << formatMoney(line.spent, line.currency);
        if (!amounts.isEmpty())
            snapshot.changes << QStringLiteral("Not in the total: ") + amounts.join(QStringLiteral(", "))
                    + QStringLiteral(" (no exchange rate yet)");
    }
    if (sources.documents)
        snapshot.renewals = renewals(*sources.documents, now);
    if (sources.billsOn) {
        QList<MoneySnapshot::Payment> bills;
        for (const Bill &b : sources.bills.dueSoon(kMoneyDays, now)) {
            std::optional<QString> currency;
            if (b.currency && !b.currency->trimmed().isEmpty())
                currency = currencyAsCode(*b.currency, sources.home);
            bills << MoneySnapshot::Payment{b.payee, finite(b.amount), b.due ? Instant::of(*b.due) : Instant::of(now),
                                            currency};
        }
        snapshot.bills = bills;
    }
    return snapshot;
}

} // namespace mivel::phone
