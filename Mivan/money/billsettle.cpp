#include "money/billsettle.h"

namespace mivel {

std::expected<std::optional<Undoable>, QString> settleBillPaid(Bills &bills, const QUuid &id, const QDateTime &now)
{
    std::optional<Bill> bill;
    for (const Bill &b : bills.listed())
        if (b.id == id) {
            bill = b;
            break;
        }
    if (!bill || bill->isPaid())
        return std::optional<Undoable>{};
    if (const auto marked = bills.markPaid(*bill, now); !marked)
        return std::unexpected(marked.error());
    Undoable offer;
    offer.title = bill->payee + QStringLiteral(" marked paid");
    Bills *store = &bills;
    offer.run = [store, id]() -> std::expected<void, QString> {
        std::optional<Bill> before;
        store->list().store().modify([&](FoundKept<Bill> &kept) {
            for (Bill &b : kept.list)
                if (b.id == id) {
                    before = b;
                    b.status = Bill::Status::Due;
                    b.paidOn.reset();
                    b.paidWith.reset();
                    return;
                }
        });
        if (!before)
            return std::unexpected(QStringLiteral("That bill isn't in your bills any more."));
        if (const auto saved = store->list().store().save(); !saved) {
            // The file still says paid, and so does the list.
            store->list().store().modify([&](FoundKept<Bill> &kept) {
                for (Bill &b : kept.list)
                    if (b.id == id && b.status == Bill::Status::Due) {
                        b = *before;
                        return;
                    }
            });
            return std::unexpected(QStringLiteral("Couldn't save your bills, so it's still marked paid: ") + saved.error());
        }
        return {};
    };
    return std::optional<Undoable>{std::move(offer)};
}

} // namespace mivel
