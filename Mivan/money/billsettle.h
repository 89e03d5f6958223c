#pragma once

// The one-click "paid" of a bill card (the brief, the recap, the overview): marks the bill paid
// today through the bills store and gives the way back for the card's undo bar.

#include "agent/tools/undoable.h"
#include "money/bills.h"

#include <QDateTime>
#include <QUuid>

#include <expected>
#include <optional>

namespace mivel {

// Marks the listed bill with `id` paid on `now` (its notices withdrawn). No offer when the bill
// isn't listed or was paid already (undoing would reopen a bill paid some other way). The undo
// puts the bill back to due with no paid date and no paying expense; it fails in words when the
// bill has left the list meanwhile or the change can't be saved. When marking can't be saved,
// the bill stays as it was and the error says why.
[[nodiscard]] std::expected<std::optional<Undoable>, QString> settleBillPaid(Bills &bills, const QUuid &id,
                                                                             const QDateTime &now);

} // namespace mivel
