// The one-click "paid" of a bill card and its way back.

#include "money/billsettle.h"

#include "support/testenv.h"

#include <gtest/gtest.h>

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

    EXPECT_FALSE(settleBillPaid(*f.bills, paid.id, kNow)) << "a bill paid some other way offers no undo";
    EXPECT_FALSE(settleBillPaid(*f.bills, QUuid::createUuid(), kNow));

    std::optional<Undoable> offer = settleBillPaid(*f.bills, open.id, kNow);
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

} // namespace
