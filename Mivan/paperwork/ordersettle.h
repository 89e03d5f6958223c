#pragma once

// The one-click settling of a parcel and of a loose end (the brief, the recap, the overview's
// cards): the change is made at once and the way back is given for the card's undo bar.

#include "agent/tools/undoable.h"
#include "app/looseends.h"
#include "paperwork/order.h"

#include <QDateTime>
#include <QUuid>

#include <expected>
#include <optional>

namespace mivel {

enum class ParcelMark { Returned, Kept };

// Marks the confirmed order with `id` sent back (returned now, status returned) or kept. No
// offer when the order isn't listed. The undo clears what the mark set (the returned date and
// status, or the keeping answer); it fails in words when the order has left the list or the
// change can't be saved. When marking can't be saved, the error says why.
[[nodiscard]] std::expected<std::optional<Undoable>, QString> settleParcel(Orders &orders, const QUuid &id,
                                                                           ParcelMark mark, const QDateTime &now);

// Closes the open loose end with `key`; the undo reopens it. No offer when it isn't open.
[[nodiscard]] std::expected<std::optional<Undoable>, QString> settleLooseEnd(LooseEndStore &store, const QString &key);

} // namespace mivel
