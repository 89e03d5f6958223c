#include "paperwork/ordersettle.h"

namespace mivel {

std::expected<std::optional<Undoable>, QString> settleParcel(Orders &orders, const QUuid &id, ParcelMark mark,
                                                             const QDateTime &now)
{
    std::optional<Order> before;
    for (const Order &o : orders.confirmed())
        if (o.id == id) {
            before = o;
            break;
        }
    if (!before)
        return std::optional<Undoable>{};
    const auto changed = orders.change(id, [&](Order &o) {
        if (mark == ParcelMark::Returned) {
            o.returned = now;
            o.status = Order::Status::Returned;
        } else {
            o.keeping = true;
            o.mightReturn = false;
        }
    });
    if (!changed)
        return std::unexpected(QStringLiteral("Couldn't save your orders: ") + changed.error());
    Undoable offer;
    offer.title = before->merchant + (mark == ParcelMark::Returned ? QStringLiteral(" marked sent back")
                                                                   : QStringLiteral(" marked kept"));
    Orders *store = &orders;
    const Order was = *before;
    offer.run = [store, id, mark, was]() -> std::expected<void, QString> {
        const auto undone = store->change(id, [&](Order &o) {
            if (mark == ParcelMark::Returned) {
                o.returned.reset();
                o.status = was.status;
            } else {
                o.keeping.reset();
                o.mightReturn = was.mightReturn;
            }
        });
        if (!undone)
            return std::unexpected(QStringLiteral("Couldn't save your orders: ") + undone.error());
        if (!*undone)
            return std::unexpected(QStringLiteral("That order isn't in your orders any more."));
        return {};
    };
    return std::optional<Undoable>{std::move(offer)};
}

std::expected<std::optional<Undoable>, QString> settleLooseEnd(LooseEndStore &store, const QString &key)
{
    std::optional<LooseEnd> end;
    for (const LooseEnd &e : store.open())
        if (e.id == key) {
            end = e;
            break;
        }
    if (!end)
        return std::optional<Undoable>{};
    if (const auto closed = store.close(key); !closed)
        return std::unexpected(closed.error());
    Undoable offer;
    offer.title = QStringLiteral("Reply to ") + end->person + QStringLiteral(" marked done");
    LooseEndStore *ends = &store;
    const LooseEnd kept = *end;
    offer.run = [ends, kept]() -> std::expected<void, QString> { return ends->reopen(kept); };
    return std::optional<Undoable>{std::move(offer)};
}

} // namespace mivel
