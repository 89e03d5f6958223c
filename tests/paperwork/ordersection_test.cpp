// What the orders section shows: each card's parts as a table, the parcel steps, the header
// line and the grid's choice; the cards' list model under QAbstractItemModelTester; the
// section's answers through the real orders list.

#include "paperwork/ordersection.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

using namespace mivel;
using Status = Order::Status;

namespace {

QDateTime local(int y, int m, int d, int h = 12)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

Order order(const QString &merchant, const QString &number)
{
    Order o;
    o.merchant = merchant;
    o.number = number;
    return o;
}

const QLocale kLocale(QLocale::English, QLocale::UnitedKingdom);

} // namespace

TEST(ParcelSteps, EachStatusOnItsStep)
{
    EXPECT_EQ(parcelSteps(Status::Ordered, false).current, 0);
    EXPECT_EQ(parcelSteps(Status::OutForDelivery, false).spoken, QStringLiteral("Out for delivery, step 4 of 5"));
    EXPECT_EQ(parcelSteps(Status::Delivered, false).spoken, QStringLiteral("Delivered, step 5 of 5"));
    EXPECT_EQ(parcelSteps(Status::Returned, false).current, 4);
    EXPECT_EQ(parcelSteps(Status::Cancelled, true).spoken, QStringLiteral("Cancelled, step 5 of 5"));
    EXPECT_EQ(parcelSteps(Status::Shipped, true).names.front(), QStringLiteral("Label created"));
    EXPECT_EQ(parcelSteps(Status::Shipped, false).names,
              (QStringList{QStringLiteral("Ordered"), QStringLiteral("Shipped"), QStringLiteral("On the way"),
                           QStringLiteral("Out for delivery"), QStringLiteral("Delivered")}));
}

TEST(OrderCard, TheCardsParts)
{
    const QDateTime now = local(2026, 3, 10, 12);
    Order parcel = order(QStringLiteral("DHL"), QStringLiteral("JJD0001"));
    parcel.carrier = QStringLiteral("dhl");
    parcel.tracking = QStringLiteral("JJD 0001-2");
    parcel.updated = now.addSecs(-7200);
    OrderCardView v = orderCardView(parcel, now, QStringLiteral("EUR"), kLocale);
    EXPECT_EQ(v.subtitle, QStringLiteral("Tracking JJD0001"));
    EXPECT_TRUE(v.showSteps);
    EXPECT_EQ(v.steps.names.front(), QStringLiteral("Label created"));
    EXPECT_EQ(v.statusWord, QStringLiteral("Order"));
    EXPECT_TRUE(v.source.startsWith(QStringLiteral("From DHL's email · ")));
    EXPECT_TRUE(v.track.toString(QUrl::FullyEncoded).contains(QStringLiteral("JJD%200001%2D2"))
                || v.track.toString(QUrl::FullyEncoded).contains(QStringLiteral("JJD%200001-2")));
    EXPECT_EQ(v.trackHelp, QStringLiteral("Opens DHL's own tracking page"));

    Order dhlLower = order(QStringLiteral("dhl"), QStringLiteral("1"));
    EXPECT_EQ(orderCardView(dhlLower, now, QStringLiteral("EUR"), kLocale).subtitle, QStringLiteral("Order 1"));
    EXPECT_FALSE(orderCardView(dhlLower, now, QStringLiteral("EUR"), kLocale).showSteps);

    Order kept = order(QStringLiteral("Zalando"), QStringLiteral("ZA-1"));
    kept.status = Status::Delivered;
    kept.delivered = local(2026, 2, 1);
    kept.returnDays = 14;
    kept.keeping = true;
    kept.items = QStringList{QStringLiteral("Shoes")};
    kept.total = 89.9;
    v = orderCardView(kept, now, QStringLiteral("EUR"), kLocale);
    EXPECT_EQ(v.subtitle, QStringLiteral("Shoes"));
    EXPECT_EQ(v.stepsTint, QStringLiteral("#10B981"));
    EXPECT_EQ(v.steps.current, 4);
    EXPECT_TRUE(v.returnChip.isEmpty()) << "kept: no chip";
    EXPECT_TRUE(v.returnMenu) << "the menu only needs a deadline and no return";
    EXPECT_FALSE(v.total.isEmpty());

    kept.keeping.reset();
    kept.mightReturn = true;
    kept.returnSource = QStringLiteral("usual");
    v = orderCardView(kept, now, QStringLiteral("EUR"), kLocale);
    EXPECT_EQ(v.returnChip, QStringLiteral("Return by 15 Feb · usually")) << "a passed deadline still shows";
    EXPECT_EQ(v.returnChipTint, QStringLiteral("#EF4444"));
    EXPECT_EQ(v.returnMenuLabel, QStringLiteral("Might return"));

    Order cancelled = kept;
    cancelled.status = Status::Cancelled;
    cancelled.liveEvent = QStringLiteral("Cancelled by sender");
    v = orderCardView(cancelled, now, QStringLiteral("EUR"), kLocale);
    EXPECT_FALSE(v.showSteps);
    EXPECT_TRUE(v.source.isEmpty());

    Order shop = order(QStringLiteral("Zalando"), QStringLiteral("ZA-2"));
    shop.status = Status::Shipped;
    shop.carrier = QStringLiteral("amazon");
    shop.tracking = QStringLiteral("TBA123456789");
    shop.updated = now.addDays(-1);
    v = orderCardView(shop, now, QStringLiteral("EUR"), kLocale);
    EXPECT_TRUE(v.source.startsWith(QStringLiteral("Last email · ")));
    EXPECT_TRUE(v.track.isEmpty()) << "Amazon Logistics has no page";
}

TEST(OrdersSectionText, SummaryAndGrid)
{
    EXPECT_EQ(ordersSummary(0, 0), QStringLiteral("From your mail — confirmations, shipping and delivery"));
    EXPECT_EQ(ordersSummary(2, 0), QStringLiteral("2 on the way"));
    EXPECT_EQ(ordersSummary(0, 1), QStringLiteral("1 can still go back"));
    EXPECT_EQ(ordersSummary(2, 1), QStringLiteral("2 on the way · 1 can still go back"));

    std::vector<Order> delivered;
    for (int i = 0; i < 6; ++i)
        delivered.push_back(order(QStringLiteral("D%1").arg(i), QString::number(i)));
    const std::vector<Order> returns{delivered[1]};
    const std::vector<Order> grid = orderGrid({order(QStringLiteral("W"), QStringLiteral("w"))}, returns, delivered);
    QStringList names;
    for (const Order &o : grid)
        names << o.merchant;
    EXPECT_EQ(names, (QStringList{QStringLiteral("W"), QStringLiteral("D1"), QStringLiteral("D0"), QStringLiteral("D2"),
                                  QStringLiteral("D3"), QStringLiteral("D4")}));
}

TEST(OrdersSectionModelTest, AnswersThroughTheListAndAModelThatKeepsItsRows)
{
    Orders orders(std::nullopt);
    QDateTime now = local(2026, 3, 10, 9);
    OrdersSectionModel section({&orders, [&now] { return now; }, [] { return QStringLiteral("EUR"); }, {}});
    QAbstractItemModelTester tester(&section.cards(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    section.reload();
    EXPECT_TRUE(section.empty());

    Order unsure = order(QStringLiteral("Zalando"), QString());
    unsure.evidence = QStringLiteral("Zalando, 1 Mar 2026 — On its way");
    Order delivered = order(QStringLiteral("Shop"), QStringLiteral("S1"));
    delivered.status = Status::Delivered;
    delivered.delivered = now.addDays(-1);
    delivered.returnDays = 30;
    orders.list().add({{unsure, 0.6, {}}, {delivered, 0.9, {}}});
    section.reload();
    ASSERT_EQ(section.maybes().size(), 1);
    EXPECT_EQ(section.maybes()[0].toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Zalando · "));
    EXPECT_EQ(section.cards().rowCount(), 1);
    EXPECT_EQ(section.summary(), QStringLiteral("1 can still go back"));

    const QString id = section.cards().data(section.cards().index(0), OrderCardsModel::IdRole).toString();
    section.markReturn(id, QStringLiteral("might"));
    EXPECT_EQ(orders.confirmed()[0].mightReturn, true);
    EXPECT_EQ(section.cards().data(section.cards().index(0), OrderCardsModel::ReturnMenuLabelRole).toString(),
              QStringLiteral("Might return"));

    section.confirm(section.maybes()[0].toMap().value(QStringLiteral("id")).toString());
    EXPECT_TRUE(section.maybes().isEmpty());
    EXPECT_EQ(orders.confirmed().size(), 2u);

    section.markReturn(id, QStringLiteral("sent"));
    EXPECT_EQ(orders.confirmed()[0].status, Status::Returned);
    section.forget(id);
    EXPECT_EQ(orders.confirmed().size(), 1u);
    now = now.addDays(60);
    section.reload();
}
