#pragma once

// The palette's "Mark … paid" commands: of the bills due in the next seven days, the first three,
// each naming its bill by id. Choosing one asks first ("Mark Acme paid?"); the yes marks the bill
// paid off the main thread and offers the undo, which puts the bill back exactly as it was
// unless it has changed meanwhile. The dashboard knows no bill store: the root hands these over
// from the money area's bills.
//
//   QList<PaletteAction> commands = markPaidCommands(bills, [&] { model.reload(); });

#include "dashboard/palette/jumppalette.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <expected>
#include <functional>
#include <memory>

namespace mivel {

// A bill the palette can offer to mark paid.
struct PaletteBill {
    QString id; // the bill's id in the bills store
    QString payee;
    QString amount; // the amount with its currency as the user reads it; empty when none is known
};

// Blocking work on the bills file (run off the main thread); why it didn't happen, in words.
using PaletteBillWork = std::function<std::expected<void, QString>()>;

struct PaletteBills {
    // The open bills due from the start of today to seven days from now, earliest first; none
    // while the bills feature is off. Quick: it reads the list kept in memory.
    std::function<QList<PaletteBill>()> dueSoon;
    // Marks the bill with the id paid now and gives the way back; blocking file work, both.
    std::function<std::expected<PaletteBillWork, QString>(const QString &id)> markPaid;
};

// How many of the bills due soon get a command.
inline constexpr int kPaletteBillCommands = 3;

// The commands for the first three bills of `dueSoon`: "Mark <payee> paid", the amount as detail
// (else "Bill"), "checkmark.circle", "#4ADE80", identified by "bill:" and the id; asking
// "Mark <payee> paid?", done as "Marked <payee> paid". `changed` runs on the main thread after a
// bill was marked or put back.
//
// Each mark and take-back runs on a worker; `work` (may be null) keeps them, so that the owner
// waits for them before the bills they write go.
class PaletteWork
{
public:
    void add(const QFuture<void> &future);
    // Waits for every worker still running; after it, none is started through this.
    void finish();
    [[nodiscard]] bool finished() const { return m_finished; }

private:
    QList<QFuture<void>> m_running;
    bool m_finished = false;
};
[[nodiscard]] QList<PaletteAction> markPaidCommands(const PaletteBills &bills, std::function<void()> changed,
                                                    std::shared_ptr<PaletteWork> work = {});

} // namespace mivel
