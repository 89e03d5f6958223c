#include "dashboard/palette/palettebills.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <optional>

namespace mivel {
namespace {

using MarkPaid = std::function<std::expected<PaletteBillWork, QString>(const QString &id)>;

// The way back from the one time this command marked its bill; none until it did.
struct Marked {
    std::optional<PaletteBillWork> undo;
};

QCoro::Task<PaletteResult> markBill(MarkPaid markPaid, QString id, std::shared_ptr<Marked> marked,
                                    std::function<void()> changed)
{
    QFuture<std::expected<PaletteBillWork, QString>> work =
        QtConcurrent::run([markPaid = std::move(markPaid), id = std::move(id)] { return markPaid(id); });
    const std::expected<PaletteBillWork, QString> done = co_await work;
    if (!done)
        co_return std::unexpected(done.error());
    marked->undo = *done;
    if (changed)
        changed();
    co_return PaletteResult{};
}

QCoro::Task<PaletteResult> unmarkBill(std::shared_ptr<Marked> marked, std::function<void()> changed)
{
    if (!marked->undo)
        co_return std::unexpected(QStringLiteral("There's nothing to take back."));
    QFuture<std::expected<void, QString>> work = QtConcurrent::run([undo = *marked->undo] { return undo(); });
    const std::expected<void, QString> undone = co_await work;
    if (!undone)
        co_return std::unexpected(undone.error());
    marked->undo.reset();
    if (changed)
        changed();
    co_return PaletteResult{};
}

} // namespace

QList<PaletteAction> markPaidCommands(const PaletteBills &bills, std::function<void()> changed)
{
    if (!bills.dueSoon || !bills.markPaid)
        return {};
    QList<PaletteAction> commands;
    const QList<PaletteBill> due = bills.dueSoon();
    for (const PaletteBill &bill : due) {
        if (commands.size() == kPaletteBillCommands)
            break;
        if (bill.id.isEmpty())
            continue;
        PaletteAction action;
        action.command = PaletteCommand{QStringLiteral("Mark ") + bill.payee + QStringLiteral(" paid"),
                                        bill.amount.isEmpty() ? QStringLiteral("Bill") : bill.amount,
                                        QStringLiteral("checkmark.circle"),
                                        QStringLiteral("#4ADE80"),
                                        true,
                                        QStringLiteral("bill:") + bill.id};
        action.question = QStringLiteral("Mark ") + bill.payee + QStringLiteral(" paid?");
        action.doneTitle = QStringLiteral("Marked ") + bill.payee + QStringLiteral(" paid");
        auto marked = std::make_shared<Marked>();
        action.run = [markPaid = bills.markPaid, id = bill.id, marked, changed] {
            return markBill(markPaid, id, marked, changed);
        };
        action.undo = [marked, changed] { return unmarkBill(marked, changed); };
        commands << std::move(action);
    }
    return commands;
}

} // namespace mivel
