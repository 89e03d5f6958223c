// The order tools and the loose-end tool through their own run, with a recording context;
// the order notices as a table over one clock.

#include "agent/tooltestsupport.h"
#include "app/looseends.h"
#include "paperwork/ordernotices.h"
#include "paperwork/ordertools.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <QFile>

using namespace mivel;
using Status = Order::Status;

namespace {

QDateTime local(int y, int m, int d, int h = 12)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

QJsonObject replyOf(const std::expected<ToolReply, ToolError> &reply)
{
    EXPECT_TRUE(reply.has_value());
    return reply ? QJsonDocument::fromJson(reply->text.toUtf8()).object() : QJsonObject{};
}

struct Tools {
    Orders orders{std::nullopt};
    QDateTime now = local(2026, 3, 10, 9);
    int changed = 0;
    OrderToolServices services()
    {
        return OrderToolServices{&orders, [] { return QStringLiteral("EUR"); }, [this] { return now; }, [this] { ++changed; }};
    }
};

Order order(const QString &merchant, const QString &number)
{
    Order o;
    o.merchant = merchant;
    o.number = number;
    return o;
}

} // namespace

TEST(OrderTools, NothingOnTheWay)
{
    Tools t;
    test::FakeToolContext context;
    const QJsonObject reply = replyOf(test::await(ListOrders(t.services()).run({}, context)));
    EXPECT_TRUE(reply.value(QStringLiteral("on_the_way")).toArray().isEmpty());
    EXPECT_TRUE(reply.value(QStringLiteral("returns_open")).toArray().isEmpty());
    EXPECT_TRUE(reply.value(QStringLiteral("note")).toString().contains(QStringLiteral("'usual'")));
    ASSERT_EQ(context.shown.size(), 1);
    const auto *card = context.shown[0].as<Card::ListCard>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title, QStringLiteral("Nothing on the way"));
    EXPECT_EQ(card->subtitle, QStringLiteral("0"));
}

TEST(OrderTools, TwelveOnTheWayShowTenRowsAndReplyWithAll)
{
    Tools t;
    std::vector<Finding<Order>> findings;
    for (int i = 0; i < 12; ++i) {
        Order o = order(QStringLiteral("Shop %1").arg(i), QString::number(i));
        o.updated = t.now;
        if (i == 0) {
            o.status = Status::Shipped;
            o.total = 12.5;
            o.eta = local(2026, 3, 11);
        }
        findings.push_back({o, 0.9, {}});
    }
    t.orders.list().add(findings);
    test::FakeToolContext context;
    const QJsonObject reply = replyOf(test::await(ListOrders(t.services()).run({}, context)));
    const QJsonArray way = reply.value(QStringLiteral("on_the_way")).toArray();
    ASSERT_EQ(way.size(), 12);
    const QJsonObject first = way[0].toObject();
    EXPECT_EQ(first.value(QStringLiteral("status")).toString(), QStringLiteral("Shipped"));
    EXPECT_FALSE(first.value(QStringLiteral("might_return")).toBool(true));
    EXPECT_EQ(way[1].toObject().value(QStringLiteral("status")).toString(), QString());
    EXPECT_EQ(way[1].toObject().value(QStringLiteral("total")).toString(), QString());
    const auto *card = context.shown[0].as<Card::ListCard>();
    ASSERT_EQ(card->rows.size(), 10);
    EXPECT_EQ(card->subtitle, QStringLiteral("12"));
    EXPECT_EQ(card->rows[0].subtitle, QStringLiteral("Shipped · Arrives tomorrow"));
    EXPECT_FALSE(card->rows[0].trailing.isEmpty());
    EXPECT_EQ(card->rows[1].subtitle, QString());
}

TEST(OrderTools, MarkingPicksTheLatestOrderOfTheShopAndRefusesOtherWords)
{
    Tools t;
    Order older = order(QStringLiteral("Zalando SE"), QStringLiteral("ZA-1"));
    older.updated = local(2026, 3, 1);
    Order newer = order(QStringLiteral("Zalando SE"), QStringLiteral("ZA-2"));
    newer.updated = local(2026, 3, 5);
    newer.status = Status::Delivered;
    newer.delivered = local(2026, 3, 5);
    newer.returnDays = 30;
    t.orders.list().add({{older, 0.9, {}}, {newer, 0.9, {}}});
    test::FakeToolContext context;
    MarkOrder mark(t.services());

    auto run = [&](QJsonObject args) { return test::await(mark.run(args, context)); };
    const QJsonObject reply = replyOf(run({{"merchant", "zalando"}, {"mark", "might_return"}}));
    EXPECT_EQ(reply.value(QStringLiteral("marked")).toString(), QStringLiteral("Zalando SE ZA-2"));
    EXPECT_EQ(t.orders.confirmed()[1].mightReturn, true);
    EXPECT_EQ(t.changed, 1);
    ASSERT_EQ(t.orders.returnsOpen(t.now).size(), 1u);

    replyOf(run({{"merchant", "zalando"}, {"order", "za-1"}, {"mark", "keep"}}));
    EXPECT_EQ(t.orders.confirmed()[0].keeping, true);

    const auto refused = run({{"merchant", "zalando"}, {"mark", "lost"}});
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().message.contains(QStringLiteral("might_return, keep or returned")));
    EXPECT_FALSE(t.orders.confirmed()[1].returned);

    EXPECT_EQ(run({{"merchant", "   "}, {"mark", "keep"}}).error().message, QStringLiteral("Which order, and what to mark?"));
    EXPECT_EQ(run({{"merchant", "Amazon"}, {"mark", "keep"}}).error().message, QStringLiteral("There's no order from Amazon."));

    replyOf(run({{"merchant", "zalando"}, {"order", "ZA-2"}, {"mark", "returned"}}));
    const Order returned = t.orders.confirmed()[1];
    EXPECT_EQ(returned.status, Status::Returned);
    EXPECT_EQ(returned.returned, t.now);
    EXPECT_TRUE(t.orders.returnsOpen(t.now).empty());
}

TEST(LooseEndTool, AlwaysTheThreeKeysAndOnlyOrdersTheUserMightReturn)
{
    test::TempFolder folder;
    LooseEndStore ends(folder.path());
    Tools t;
    LooseEndToolServices services{&ends, &t.orders, {}, [&t] { return t.now; }};
    test::FakeToolContext context;
    QJsonObject reply = replyOf(test::await(ListLooseEnds(services).run({}, context)));
    EXPECT_EQ(reply.keys(), (QStringList{QStringLiteral("bills_due_soon"), QStringLiteral("returns_closing"),
                                         QStringLiteral("waiting_for_you")}));

    Order open = order(QStringLiteral("Shoes"), QStringLiteral("1"));
    open.status = Status::Delivered;
    open.delivered = local(2026, 3, 8);
    open.returnDays = 14;
    Order marked = open;
    marked.id = QUuid::createUuid();
    marked.number = QStringLiteral("2");
    marked.mightReturn = true;
    t.orders.list().add({{open, 0.9, {}}, {marked, 0.9, {}}});
    LooseEnd end{QStringLiteral("abc@x"), QStringLiteral("Anna"), QStringLiteral("anna@x.test"), QStringLiteral("Dinner?"),
                 local(2026, 3, 7), QStringLiteral("When?"), QStringLiteral("mail"), std::nullopt, std::nullopt};
    ASSERT_TRUE(ends.saveAll({end}));
    services.billsDueSoon = [](const QDateTime &) {
        return QList<QJsonObject>{{{"payee", "Enel"}, {"amount", ""}, {"due", "Mar 11, 2026"}}};
    };
    reply = replyOf(test::await(ListLooseEnds(services).run({}, context)));
    EXPECT_EQ(reply.value(QStringLiteral("returns_closing")).toArray().size(), 1);
    EXPECT_EQ(reply.value(QStringLiteral("waiting_for_you")).toArray()[0].toObject().value(QStringLiteral("who")).toString(),
              QStringLiteral("Anna"));
    EXPECT_EQ(reply.value(QStringLiteral("bills_due_soon")).toArray()[0].toObject().value(QStringLiteral("amount")).toString(),
              QString());
}

TEST(LooseEndTool, CollectsFromMailWhenTheListIsMoreThanAnHourOld)
{
    test::TempFolder folder;
    LooseEndStore ends(folder.path());
    Tools t;
    QDateTime clock = t.now;
    int refreshes = 0;
    // As the mail area's refresh does: the time noted first, then the list collected again.
    ends.useRefresh([&](QDateTime now) -> QCoro::Task<void> {
        ++refreshes;
        ends.noteRefreshed(now);
        LooseEnd fresh{QStringLiteral("k%1").arg(refreshes), QStringLiteral("Anna"), QStringLiteral("anna@x.test"),
                       QStringLiteral("Dinner?"), now, QStringLiteral("When?"), QStringLiteral("mail"), std::nullopt,
                       std::nullopt};
        (void)ends.saveAll({fresh});
        co_return;
    });
    LooseEndToolServices services{&ends, &t.orders, {}, [&clock] { return clock; }};
    test::FakeToolContext context;
    const struct {
        qint64 after; // seconds after the first call
        int refreshes;
    } calls[] = {{0, 1}, {1800, 1}, {3600, 1}, {3601, 2}, {3601 + 3600, 2}, {3601 + 3601, 3}};
    for (const auto &c : calls) {
        SCOPED_TRACE(c.after);
        clock = t.now.addSecs(c.after);
        const QJsonObject reply = replyOf(test::await(ListLooseEnds(services).run({}, context)));
        EXPECT_EQ(refreshes, c.refreshes);
        // The answer is the list the refresh collected.
        const QJsonArray waiting = reply.value(QStringLiteral("waiting_for_you")).toArray();
        ASSERT_EQ(waiting.size(), 1);
    }
}

TEST(LooseEndStoreLoading, OldAndClosedEndsAreLeftOutAsTheListIsLoaded)
{
    test::TempFolder folder;
    const QDateTime launch = local(2026, 3, 20);
    auto end = [](const char *id, const QDateTime &received) {
        return LooseEnd{QString::fromLatin1(id), QStringLiteral("Anna"), QStringLiteral("anna@x.test"), QStringLiteral("Dinner?"),
                        received, QStringLiteral("When?"), QStringLiteral("mail"), std::nullopt, std::nullopt};
    };
    {
        LooseEndStore before(folder.path(), launch.addDays(-30));
        ASSERT_TRUE(before.saveAll({end("fresh", launch.addDays(-2)), end("old", launch.addDays(-15)),
                                    end("edge", launch.addSecs(-LooseEndStore::kKeptSeconds)), end("closed", launch.addDays(-1))}));
        ASSERT_TRUE(before.close(QStringLiteral("closed")));
        // Closing wrote the list without it; put it back in the file as a stale list would hold it.
        ASSERT_TRUE(before.saveAll({end("fresh", launch.addDays(-2)), end("old", launch.addDays(-15)),
                                    end("edge", launch.addSecs(-LooseEndStore::kKeptSeconds)), end("closed", launch.addDays(-1))}));
    }
    LooseEndStore loaded(folder.path(), launch);
    QStringList ids;
    for (const LooseEnd &e : loaded.open())
        ids << e.id;
    EXPECT_EQ(ids, (QStringList{QStringLiteral("fresh"), QStringLiteral("edge")}));
    EXPECT_FALSE(loaded.lastRefresh().isValid()) << "the first call after launch always refreshes";
    // The file is written only at the next change.
    QFile file(folder.path() + QStringLiteral("/loose-ends.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    EXPECT_TRUE(stored.contains("\"old\""));
    EXPECT_TRUE(stored.contains("\"closed\""));
}

struct NoticeCase {
    int daysLeft;
    bool usual;
    const char *key;   // "" for none
    const char *title;
    const char *bodyEnd;
    bool urgent;
};

TEST(OrderNotices, ReturnRemindersByDaysLeft)
{
    const QDateTime now = local(2026, 3, 10, 9);
    const NoticeCase cases[] = {
        {1, false, "return.1|", "Last day tomorrow to return your Shoes order", "Sneakers", true},
        {0, false, "return.1|", "Last day to return your Shoes order", "Sneakers", true},
        {1, true, "return.1|", "Last day tomorrow to return your Shoes order",
         "Sneakers · the usual window — check the order to be sure", true},
        {3, true, "return.3|", "3 days left to return your Shoes order", "Sneakers", false},
        {2, false, "return.3|", "2 days left to return your Shoes order", "Sneakers", false},
        {4, false, "", "", "", false},
    };
    for (const NoticeCase &c : cases) {
        Order o = order(QStringLiteral("Shoes"), QStringLiteral("S1"));
        o.items = QStringList{QStringLiteral("Sneakers")};
        o.status = Status::Delivered;
        o.delivered = now.addDays(c.daysLeft - 14);
        o.returnDays = 14;
        o.mightReturn = true;
        if (c.usual)
            o.returnSource = QStringLiteral("usual");
        const QList<OrderNotice> notices = orderNoticesFor({}, {o}, true, now);
        if (!*c.key) {
            EXPECT_TRUE(notices.isEmpty()) << c.daysLeft;
            continue;
        }
        ASSERT_EQ(notices.size(), 1) << c.daysLeft;
        EXPECT_EQ(notices[0].key, QString::fromUtf8(c.key) + o.key());
        EXPECT_EQ(notices[0].title, QString::fromUtf8(c.title));
        EXPECT_EQ(notices[0].body, QString::fromUtf8(c.bodyEnd));
        EXPECT_EQ(notices[0].urgent, c.urgent);
    }
    Order kept = order(QStringLiteral("Shoes"), QStringLiteral("S1"));
    kept.status = Status::Delivered;
    kept.delivered = now.addDays(-13);
    kept.returnDays = 14;
    EXPECT_TRUE(orderNoticesFor({}, {kept}, true, now).isEmpty());
}

TEST(OrderNotices, ParcelsTodayBeforeSixInTheEvening)
{
    std::vector<Order> arriving;
    for (const char *m : {"A", "B", "A", "C", "D"})
        arriving.push_back(order(QString::fromLatin1(m), QStringLiteral("1")));
    const QDateTime morning = local(2026, 3, 10, 9);
    QList<OrderNotice> n = orderNoticesFor(arriving, {}, true, morning);
    ASSERT_EQ(n.size(), 1);
    EXPECT_EQ(n[0].title, QStringLiteral("5 parcels arrive today"));
    EXPECT_EQ(n[0].body, QStringLiteral("A, B, A and more"));
    EXPECT_EQ(n[0].key, QStringLiteral("parcels|") + QString::number(QDate(2026, 3, 10).startOfDay().toSecsSinceEpoch()));
    EXPECT_EQ(n[0].validUntil, QDate(2026, 3, 11).startOfDay());
    n = orderNoticesFor({arriving[0]}, {}, true, morning);
    EXPECT_EQ(n[0].title, QStringLiteral("A parcel arrives today"));
    EXPECT_EQ(n[0].body, QStringLiteral("A"));
    EXPECT_TRUE(orderNoticesFor(arriving, {}, true, local(2026, 3, 10, 18)).isEmpty());
    EXPECT_TRUE(orderNoticesFor(arriving, {}, false, morning).isEmpty());
}

TEST(OrderNotices, DeliveredBodies)
{
    Order o = order(QStringLiteral("Shop"), QStringLiteral("1"));
    o.carrier = QStringLiteral("gls");
    EXPECT_EQ(deliveredNotice(o, std::nullopt).body, QStringLiteral("From GLS."));
    o.carrier = QStringLiteral("nobody");
    EXPECT_EQ(deliveredNotice(o, std::nullopt).body, QStringLiteral("From the carrier."));
    EXPECT_EQ(deliveredNotice(o, QStringLiteral("Left at the door")).body, QStringLiteral("Left at the door"));
    o.items = QStringList{QStringLiteral("Lamp")};
    EXPECT_EQ(deliveredNotice(o, QStringLiteral("Left at the door")).body, QStringLiteral("Lamp"));
    EXPECT_EQ(deliveredNotice(o, std::nullopt).key, QStringLiteral("delivered|") + o.key());
}
