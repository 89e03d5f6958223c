// Settling a parcel or a loose end with one click, and taking it back, over the real stores.

#include "paperwork/ordersettle.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

using namespace mivel;
using Status = Order::Status;

TEST(ParcelSettle, SentBackAndKeptComeBackAsTheyWere)
{
    test::TempFolder folder;
    Orders orders(folder.file(QStringLiteral("orders.json")));
    Order o;
    o.merchant = QStringLiteral("Zalando");
    o.number = QStringLiteral("ZA-1");
    o.status = Status::Delivered;
    o.mightReturn = true;
    orders.list().add({{o, 0.9, {}}});
    const QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(9, 0));

    auto sent = settleParcel(orders, o.id, ParcelMark::Returned, now);
    ASSERT_TRUE(sent && *sent);
    EXPECT_EQ((*sent)->title, QStringLiteral("Zalando marked sent back"));
    EXPECT_EQ(Orders(orders.file()).confirmed()[0].status, Status::Returned);
    ASSERT_TRUE((*sent)->run());
    const Order back = Orders(orders.file()).confirmed()[0];
    EXPECT_EQ(back.status, Status::Delivered);
    EXPECT_FALSE(back.returned);

    auto kept = settleParcel(orders, o.id, ParcelMark::Kept, now);
    ASSERT_TRUE(kept && *kept);
    EXPECT_EQ(orders.confirmed()[0].keeping, true);
    ASSERT_TRUE((*kept)->run());
    EXPECT_FALSE(orders.confirmed()[0].keeping);
    EXPECT_EQ(orders.confirmed()[0].mightReturn, true);

    // Gone meanwhile: the undo says so and changes nothing.
    auto again = settleParcel(orders, o.id, ParcelMark::Returned, now);
    ASSERT_TRUE(orders.forget(o));
    const auto undone = (*again)->run();
    ASSERT_FALSE(undone);
    EXPECT_EQ(undone.error(), QStringLiteral("That order isn't in your orders any more."));
    EXPECT_FALSE(*settleParcel(orders, QUuid::createUuid(), ParcelMark::Kept, now));
}

TEST(LooseEndSettle, ClosedThenReopenedInItsPlace)
{
    test::TempFolder folder;
    LooseEndStore store(folder.path());
    auto end = [](const char *id, int day) {
        return LooseEnd{QString::fromLatin1(id), QStringLiteral("Anna"), QStringLiteral("a@x.test"), QStringLiteral("Hi"),
                        QDateTime(QDate(2026, 3, day), QTime(9, 0)), QStringLiteral("?"), QStringLiteral("mail"),
                        std::nullopt, std::nullopt};
    };
    ASSERT_TRUE(store.saveAll({end("new", 9), end("mid", 7), end("old", 5)}));
    auto closed = settleLooseEnd(store, QStringLiteral("mid"));
    ASSERT_TRUE(closed && *closed);
    EXPECT_EQ(store.open().size(), 2);
    EXPECT_TRUE(store.doneKeys().contains(QStringLiteral("mid")));
    ASSERT_TRUE((*closed)->run());
    LooseEndStore reread(folder.path(), QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    ASSERT_EQ(reread.open().size(), 3);
    EXPECT_EQ(reread.open()[1].id, QStringLiteral("mid"));
    EXPECT_FALSE(reread.doneKeys().contains(QStringLiteral("mid")));
    // Reopening one that is open changes nothing in the open list.
    ASSERT_TRUE(store.reopen(end("new", 9)));
    EXPECT_EQ(store.open().size(), 3);
    EXPECT_FALSE(*settleLooseEnd(store, QStringLiteral("nobody")));
}
