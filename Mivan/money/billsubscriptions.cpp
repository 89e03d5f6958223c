#include "money/billsubscriptions.h"

#include "money/brands.h"

namespace mivel {

std::vector<BillSubscription> movableSubscriptions(const std::vector<BillSubscription> &subscriptions,
                                                   const SettingsStore &settings,
                                                   const std::function<bool(const QString &)> &guessesBills)
{
    if (settings.storedBool(QLatin1String(kBillsMoveAsked), false))
        return {};
    std::vector<BillSubscription> movable;
    for (const BillSubscription &s : subscriptions) {
        if (s.period == BillSubscription::Period::Once)
            continue;
        std::optional<Brand> brand = s.brand ? Brand::withID(*s.brand) : std::nullopt;
        if (!brand)
            brand = Brand::match(s.name);
        if ((brand && brand->kind == Brand::Kind::Phone) || (guessesBills && guessesBills(s.name)))
            movable.push_back(s);
    }
    return movable;
}

QStringList moveSubscriptionsIntoBills(Bills &bills, const std::vector<BillSubscription> &subscriptions,
                                const QString &homeCurrency,
                                const std::function<bool(const QString &)> &removeSubscription,
                                SettingsStore &settings)
{
    QStringList stayed;
    for (const BillSubscription &s : subscriptions) {
        Bill bill;
        bill.id = QUuid::createUuid();
        bill.payee = s.name;
        bill.brand = s.brand;
        bill.amount = wholeCents(s.amount);
        bill.currency = billCurrencyCode(s.currency, homeCurrency);
        if (s.next.isValid())
            bill.due = s.next;
        bill.status = Bill::Status::Due;
        bill.source = QStringLiteral("subscription");
        if (!s.note.isEmpty())
            bill.evidence = s.note;
        // A subscription whose bill couldn't be saved stays a subscription.
        if (!bills.upsert(bill) || (removeSubscription && !removeSubscription(s.name)))
            stayed << s.name;
    }
    if (stayed.isEmpty())
        settings.setValue(QLatin1String(kBillsMoveAsked), true);
    return stayed;
}

} // namespace mivel
