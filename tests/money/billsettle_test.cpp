// The one-click "paid" of a bill card and its way back.

#include "money/billsettle.h"

#include "support/testenv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace mivel;

namespace {

const QDateTime kNow(QDate(2026, 3, 10), QTime(15, 0));

Bill makeBill(const QString &payee, double amount, const QDateTime &due)
{
    Bill b;
    b.id = QUuid::createUuid();
    b.payee = payee;
    b.amount = amount;
    b.due = due;
    b.status = Bill::Status::Due;
    return b;
}

struct Fixture {
    test::TempFolder dir;
    QStringList withdrawn;
    std::unique_ptr<Bills> bills;

    Fixture()
    {
        bills = std::make_unique<Bills>(dir.path(), [] { return kNow; });
        bills->setNoticeWithdrawal([this](const QStringList &keys) { withdrawn += keys; });
    }
    void list(const std::vector<Bill> &bs)
    {
        bills->list().store().update([&](FoundKept<Bill> &k) { k.list = bs; });
    }
    Bill stored(const QUuid &id) const
    {
        for (const Bill &b : bills->listed())
            if (b.id == id)
                return b;
        return {};
    }
};

} // namespace

namespace {

TEST(BillSettle, OneClickPaidAndItsUndo)
{
    Fixture f;
    Bill open = makeBill(QStringLiteral("Acme"), 10, kNow.addDays(2));
    Bill paid = makeBill(QStringLiteral("Gas Co"), 10, kNow.addDays(2));
    paid.status = Bill::Status::Paid;
    paid.paidWith = QUuid::createUuid();
    f.list({open, paid});

    const auto none = [](const std::expected<std::optional<Undoable>, QString> &r) { return r && !*r; };
    EXPECT_TRUE(none(settleBillPaid(*f.bills, paid.id, kNow))) << "a bill paid some other way offers no undo";
    EXPECT_TRUE(none(settleBillPaid(*f.bills, QUuid::createUuid(), kNow)));

    const auto settled = settleBillPaid(*f.bills, open.id, kNow);
    ASSERT_TRUE(settled);
    std::optional<Undoable> offer = *settled;
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->title, QStringLiteral("Acme marked paid"));
    EXPECT_TRUE(f.stored(open.id).isPaid());
    EXPECT_EQ(f.stored(open.id).paidOn, kNow);
    EXPECT_EQ(f.withdrawn, billNoticeKeys(open.key()));
    ASSERT_TRUE(offer->run());
    const Bill back = f.stored(open.id);
    EXPECT_EQ(back.status, Bill::Status::Due);
    EXPECT_FALSE(back.paidOn);
    EXPECT_FALSE(back.paidWith);
    EXPECT_EQ(Bills(f.dir.path()).listed()[0].status, Bill::Status::Due) << "saved";

    f.list({});
    const auto gone = offer->run();
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error(), QStringLiteral("That bill isn't in your bills any more."));
}

// Where the bills file should be, a folder: nothing can be saved over it.
void blockSaves(const Fixture &f)
{
    const QString path = QDir(f.dir.path()).filePath(QStringLiteral("bills.json"));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/held")));
}

// A "paid" that can't be saved never looks done: the bill stays as it was, its notices stay, and
// the user is told why; the same for an undo that can't be saved.
TEST(BillSettle, ChangesThatCannotBeSavedAreNotShownAsDone)
{
    Fixture f;
    Bill open = makeBill(QStringLiteral("Acme"), 10, kNow.addDays(2));
    f.list({open});
    blockSaves(f);
    const auto settled = settleBillPaid(*f.bills, open.id, kNow);
    ASSERT_FALSE(settled);
    EXPECT_TRUE(settled.error().startsWith(QStringLiteral("Couldn't save your bills, so Acme isn't marked paid: "))) << settled.error().toStdString();
    EXPECT_FALSE(f.stored(open.id).isPaid());
    EXPECT_FALSE(f.stored(open.id).paidOn);
    EXPECT_TRUE(f.withdrawn.isEmpty()) << "the reminders go on while the bill is unpaid on disk";

    Fixture g;
    g.list({open});
    const auto offered = settleBillPaid(*g.bills, open.id, kNow);
    ASSERT_TRUE(offered && *offered);
    blockSaves(g);
    const auto undone = (*offered)->run();
    ASSERT_FALSE(undone);
    EXPECT_TRUE(undone.error().startsWith(QStringLiteral("Couldn't save your bills, so it's still marked paid: ")));
    EXPECT_TRUE(g.stored(open.id).isPaid()) << "the list says what the file says";
}

} // namespace
