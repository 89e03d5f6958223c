#include "money/billsettle.h"

namespace mivel {

std::optional<Undoable> settleBillPaid(Bills &bills, const QUuid &id, const QDateTime &now)
{
    std::optional<Bill> bill;
    for (const Bill &b : bills.listed())
        if (b.id == id) {
            bill = b;
            break;
        }
    if (!bill || bill->isPaid())
        return std::nullopt;
    bills.markPaid(*bill, now);
    Undoable offer;
    offer.title = bill->payee + QStringLiteral(" marked paid");
    Bills *store = &bills;
    offer.run = [store, id]() -> std::expected<void, QString> {
        const bool found = store->list().store().modify([&id](FoundKept<Bill> &kept) {
            for (Bill &b : kept.list)
                if (b.id == id) {
                    b.status = Bill::Status::Due;
                    b.paidOn.reset();
                    b.paidWith.reset();
                    return true;
                }
            return false;
        });
        store->list().store().save();
        if (!found)
            return std::unexpected(QStringLiteral("That bill isn't in your bills any more."));
        return {};
    };
    return offer;
}

} // namespace mivel
