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
                                    std::function<void()> changed, std::shared_ptr<PaletteWork> running)
{
    if (running && running->finished())
        co_return std::unexpected(QStringLiteral("Mivel is closing: the bill wasn't marked."));
    QFuture<std::expected<PaletteBillWork, QString>> work =
        QtConcurrent::run([markPaid = std::move(markPaid), id = std::move(id)] { return markPaid(id); });
    if (running)
        running->add(QFuture<void>(work));
    const std::expected<PaletteBillWork, QString> done = co_await work;
    if (!done)
        co_return std::unexpected(done.error());
    marked->undo = *done;
    if (changed)
        changed();
    co_return PaletteResult{};
}

QCoro::Task<PaletteResult> unmarkBill(std::shared_ptr<Marked> marked, std::function<void()> changed,
                                      std::shared_ptr<PaletteWork> running)
{
    if (!marked->undo)
        co_return std::unexpected(QStringLiteral("There's nothing to take back."));
    if (running && running->finished())
        co_return std::unexpected(QStringLiteral("Mivel is closing: the bill wasn't taken back."));
    QFuture<std::expected<void, QString>> work = QtConcurrent::run([undo = *marked->undo] { return undo(); });
    if (running)
        running->add(QFuture<void>(work));
    const std::expected<void, QString> undone = co_await work;
    if (!undone)
        co_return std::unexpected(undone.error());
    marked->undo.reset();
    if (changed)
        changed();
    co_return PaletteResult{};
}

} // namespace

void PaletteWork::add(const QFuture<void> &future)
{
    m_running.removeIf([](const QFuture<void> &f) { return f.isFinished(); });
    m_running << future;
}

void PaletteWork::finish()
{
    m_finished = true;
    for (QFuture<void> &f : m_running)
        f.waitForFinished();
    m_running.clear();
}

QList<PaletteAction> markPaidCommands(const PaletteBills &bills, std::function<void()> changed,
                                      std::shared_ptr<PaletteWork> work)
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
        action.run = [markPaid = bills.markPaid, id = bill.id, marked, changed, work] {
            return markBill(markPaid, id, marked, changed, work);
        };
        action.undo = [marked, changed, work] { return unmarkBill(marked, changed, work); };
        commands << std::move(action);
    }
    return commands;
}

} // namespace mivel
