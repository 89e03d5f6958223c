#include "money/billsubscriptions.h"

#include "money/brands.h"

#include <algorithm>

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
        const std::vector<Bill> before = bills.list().store().read([](const FoundKept<Bill> &kept) { return kept.list; });
        const std::expected<Bill, QString> stored = bills.upsert(bill);
        if (!stored) {
            stayed << s.name;
            continue;
        }
        if (removeSubscription && !removeSubscription(s.name)) {
            stayed << s.name;
            // One that couldn't leave the subscriptions stays only there: its bill goes again, or
            // a bill listed under its name before is as it was, so it isn't counted twice.
            (void)bills.list().store().update([&](FoundKept<Bill> &kept) {
                const auto at = std::find_if(kept.list.begin(), kept.list.end(), [&](const Bill &b) { return b.id == stored->id; });
                if (at == kept.list.end())
                    return;
                const auto old = std::find_if(before.cbegin(), before.cend(), [&](const Bill &b) { return b.id == stored->id; });
                if (old != before.cend())
                    *at = *old;
                else
                    kept.list.erase(at);
            });
        }
    }
    if (stayed.isEmpty())
        settings.setValue(QLatin1String(kBillsMoveAsked), true);
    return stayed;
}

} // namespace mivel
