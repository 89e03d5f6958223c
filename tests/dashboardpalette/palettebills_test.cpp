// The palette's "Mark … paid": which bills get a command and how it reads, and through the
// palette's model the whole way: asked first, marked off the main thread by the bill's id, the
// undo offered and run the same way, the palette reading its commands again, and failures told.
#include "dashboard/palette/palettebills.h"

#include "support/wait.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace mivel {
namespace {

// Bills in memory: marking one takes it out of the list and keeps the thread it ran on.
struct Ledger {
    std::mutex lock;
    QList<PaletteBill> due;
    QStringList marked;
    QStringList unmarked;
    std::optional<QString> markFails;
    std::optional<QString> undoFails;
    std::atomic<bool> offMainThread{true};
    int changed = 0;

    PaletteBills bills()
    {
        PaletteBills b;
        b.dueSoon = [this] {
            std::lock_guard held(lock);
            return due;
        };
        b.markPaid = [this](const QString &id) -> std::expected<PaletteBillWork, QString> {
            if (QThread::currentThread() == qApp->thread())
                offMainThread = false;
            std::lock_guard held(lock);
            if (markFails)
                return std::unexpected(*markFails);
            const auto at = std::find_if(due.begin(), due.end(), [&](const PaletteBill &bill) { return bill.id == id; });
            if (at == due.end())
                return std::unexpected(QStringLiteral("That bill isn't in your bills any more."));
            const PaletteBill bill = *at;
            due.erase(at);
            marked << id;
            return PaletteBillWork{[this, bill]() -> std::expected<void, QString> {
                if (QThread::currentThread() == qApp->thread())
                    offMainThread = false;
                std::lock_guard held(lock);
                if (undoFails)
                    return std::unexpected(*undoFails);
                due.prepend(bill);
                unmarked << bill.id;
                return {};
            }};
        };
        return b;
    }

    JumpPaletteServices services()
    {
        JumpPaletteServices s;
        s.commands = [this] { return markPaidCommands(bills(), [this] { ++changed; }); };
        return s;
    }
};

QStringList column(const QAbstractItemModel *model, const char *role)
{
    QStringList out;
    for (int i = 0; i < model->rowCount(); ++i)
        out << model->data(model->index(i, 0), model->roleNames().key(role)).toString();
    return out;
}

TEST(PaletteBills, AMarkStillRunningIsWaitedForWhenTheDashboardShutsDown)
{
    // The worker writes the bills: the area's shut-down waits for it before the bills go, and
    // starts no other.
    std::atomic<bool> written{false};
    PaletteBills bills;
    bills.dueSoon = [] { return QList<PaletteBill>{{"a1", "Acme", "€42.50"}}; };
    bills.markPaid = [&written](const QString &) -> std::expected<PaletteBillWork, QString> {
        QThread::msleep(300);
        written = true;
        return PaletteBillWork{[]() -> std::expected<void, QString> { return {}; }};
    };
    auto work = std::make_shared<PaletteWork>();
    const QList<PaletteAction> commands = markPaidCommands(bills, {}, work);
    ASSERT_EQ(commands.size(), 1);
    QObject owner;
    QCoro::connect(commands[0].run(), &owner, [](const PaletteResult &) {});
    work->finish();
    EXPECT_TRUE(written);
    std::optional<PaletteResult> late;
    QCoro::connect(commands[0].run(), &owner, [&late](const PaletteResult &r) { late = r; });
    ASSERT_TRUE(test::waitUntil([&late] { return late.has_value(); }));
    ASSERT_FALSE(late->has_value());
    EXPECT_EQ(late->error(), QStringLiteral("Mivel is closing: the bill wasn't marked."));
}

TEST(PaletteBills, TheFirstThreeBillsDueEachNamedByItsId)
{
    Ledger ledger;
    ledger.due = {{"a1", "Acme", "€42.50"}, {"a2", "Acme", ""}, {"w", "Water Co", "$18"}, {"g", "Gas Co", "€30"}};
    const QList<PaletteAction> commands = markPaidCommands(ledger.bills(), {});
    ASSERT_EQ(commands.size(), 3);
    QStringList titles, details, ids;
    for (const PaletteAction &a : commands) {
        titles << a.command.title;
        details << a.command.detail;
        ids << a.command.id;
        EXPECT_TRUE(a.command.changesData);
        EXPECT_EQ(a.command.symbol, QStringLiteral("checkmark.circle"));
        EXPECT_EQ(a.command.tint, QStringLiteral("#4ADE80"));
    }
    EXPECT_EQ(titles, (QStringList{"Mark Acme paid", "Mark Acme paid", "Mark Water Co paid"}));
    // No amount known: "Bill".
    EXPECT_EQ(details, (QStringList{"€42.50", "Bill", "$18"}));
    EXPECT_EQ(ids, (QStringList{"bill:a1", "bill:a2", "bill:w"}));
    EXPECT_EQ(commands[0].question, QStringLiteral("Mark Acme paid?"));
    EXPECT_EQ(commands[0].doneTitle, QStringLiteral("Marked Acme paid"));

    // Two bills of one payee stay two rows, told apart by their ids.
    JumpPalette palette(ledger.services());
    palette.setOpen(true);
    palette.setQuery(QStringLiteral("acme"));
    EXPECT_EQ(column(palette.rowsModel(), "identity").mid(0, 2), (QStringList{"do:bill:a1", "do:bill:a2"}));

    // With the bills feature off the root hands in no bills due: no "Mark " rows.
    ledger.due.clear();
    EXPECT_TRUE(markPaidCommands(ledger.bills(), {}).isEmpty());
}

TEST(PaletteBills, ReturnAsksAndTheYesMarksTheBillByIdThenItsUndoPutsItBack)
{
    Ledger ledger;
    ledger.due = {{"a1", "Acme", "€42.50"}, {"a2", "Acme", "€9"}};
    JumpPalette palette(ledger.services());
    palette.setOpen(true);
    palette.setQuery(QStringLiteral("acme"));
    // The second Acme bill is chosen: it is the one marked, though the payee is the same.
    palette.choose(1);
    EXPECT_EQ(palette.question(), QStringLiteral("Mark Acme paid?"));
    EXPECT_TRUE(ledger.marked.isEmpty());
    palette.confirm();
    ASSERT_TRUE(test::waitUntil([&] { return !palette.isOpen(); }));
    EXPECT_FALSE(palette.busy());
    EXPECT_EQ(ledger.marked, QStringList{"a2"});
    EXPECT_EQ(ledger.changed, 1) << "the dashboard reloads";
    ASSERT_TRUE(palette.undo().shown());
    EXPECT_EQ(palette.undo().title(), QStringLiteral("Marked Acme paid"));

    // Opened again, the palette reads its commands anew: the paid bill is gone.
    palette.setOpen(true);
    palette.setQuery(QStringLiteral("acme"));
    EXPECT_EQ(column(palette.rowsModel(), "identity").first(1), QStringList{"do:bill:a1"});

    // The undo is busy while it runs (it may end before undo() returns when the worker is quick).
    bool wasBusy = false;
    QObject::connect(&palette.undo(), &PaletteUndo::changed, [&] { wasBusy = wasBusy || palette.undo().busy(); });
    palette.undo().undo();
    ASSERT_TRUE(test::waitUntil([&] { return !palette.undo().shown(); }));
    EXPECT_TRUE(wasBusy);
    EXPECT_FALSE(palette.undo().busy());
    EXPECT_EQ(ledger.unmarked, QStringList{"a2"});
    EXPECT_EQ(ledger.changed, 2);
    // The open palette read the bill back in.
    EXPECT_EQ(column(palette.rowsModel(), "identity").first(2), (QStringList{"do:bill:a2", "do:bill:a1"}));
    EXPECT_TRUE(ledger.offMainThread) << "the bills file is written off the main thread";
}

TEST(PaletteBills, AMarkThatFailsIsToldAndOffersNoUndo)
{
    Ledger ledger;
    ledger.due = {{"a1", "Acme", "€42.50"}};
    ledger.markFails = QStringLiteral("Couldn't save your bills, so Acme isn't marked paid: the disk is full.");
    JumpPalette palette(ledger.services());
    palette.setOpen(true);
    palette.setQuery(QStringLiteral("acme"));
    palette.submit();
    palette.confirm();
    ASSERT_TRUE(test::waitUntil([&] { return !palette.busy(); }));
    EXPECT_TRUE(palette.isOpen());
    EXPECT_EQ(palette.error(), *ledger.markFails);
    EXPECT_FALSE(palette.undo().shown());
    EXPECT_EQ(ledger.changed, 0);

    // Marked, then the undo fails: the bar stays and says why.
    ledger.markFails.reset();
    ledger.undoFails = QStringLiteral("Acme has changed since it was marked paid, so it's left as it is.");
    palette.setQuery(QStringLiteral("acm"));
    palette.submit();
    palette.confirm();
    ASSERT_TRUE(test::waitUntil([&] { return palette.undo().shown(); }));
    palette.undo().undo();
    ASSERT_TRUE(test::waitUntil([&] { return !palette.undo().busy(); }));
    EXPECT_TRUE(palette.undo().shown());
    EXPECT_EQ(palette.undo().error(), *ledger.undoFails);
    EXPECT_EQ(ledger.changed, 1);
}

} // namespace
} // namespace mivel
