// Orders from mail: one reading into one order, the same order across a shop's and a carrier's
// mails, maybes and dismissals, and the tidying after a pass.

#include "paperwork/ordersmail.h"

#include "support/coro.h"

#include <gtest/gtest.h>

using namespace mivel;
using Status = Order::Status;

namespace {

QDateTime local(int y, int m, int d, int h = 12)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

MailSense::Reading reading(const char *kind)
{
    MailSense::Reading r;
    r.kind = QString::fromLatin1(kind);
    r.summary = QStringLiteral("Your order is on its way");
    return r;
}

const QString kShop = QStringLiteral("Zalando <orders@mail.zalando.it>");
const QString kDhl = QStringLiteral("DHL <noreply@dhl.it>");

} // namespace

TEST(OrdersFromMail, ReadingsThatMakeNoOrder)
{
    MailSense::Reading bill = reading("bill");
    bill.order = QStringLiteral("123");
    EXPECT_FALSE(ordersmail::fromReading(bill, kShop, local(2026, 3, 1)));
    EXPECT_FALSE(ordersmail::fromReading(reading("parcel"), kShop, local(2026, 3, 1)));
    MailSense::Reading noName = reading("order");
    noName.order = QStringLiteral("A1");
    EXPECT_FALSE(ordersmail::fromReading(noName, QStringLiteral("<>"), local(2026, 3, 1)));
}

TEST(OrdersFromMail, ACarriersMailNamesTheCarrierAndKeepsTheShopAside)
{
    MailSense::Reading r = reading("parcel");
    r.tracking = QStringLiteral("JJD00012345678901");
    r.merchant = QStringLiteral("Zalando");
    r.status = QStringLiteral("shipped");
    const auto f = ordersmail::fromReading(r, kDhl, local(2026, 3, 1));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->item.merchant, QStringLiteral("DHL"));
    EXPECT_EQ(f->item.shop, QStringLiteral("Zalando"));
    EXPECT_EQ(f->item.carrier, QStringLiteral("dhl"));
    EXPECT_FALSE(f->item.site);
    EXPECT_DOUBLE_EQ(f->score, 0.8);
    r.merchant = QStringLiteral("DHL Express");
    EXPECT_FALSE(ordersmail::fromReading(r, kDhl, local(2026, 3, 1))->item.shop);
}

TEST(OrdersFromMail, AmountsStatusesAndReturnWindows)
{
    MailSense::Reading r = reading("order");
    r.order = QStringLiteral("A1");
    r.amount = 19.999;
    r.currency = QStringLiteral("EUR");
    auto f = ordersmail::fromReading(r, kShop, local(2026, 3, 1));
    ASSERT_TRUE(f);
    EXPECT_DOUBLE_EQ(*f->item.total, 20.0);
    EXPECT_EQ(f->item.merchant, QStringLiteral("Zalando"));
    EXPECT_EQ(f->item.site, QStringLiteral("zalando.it"));
    r.amount.reset();
    EXPECT_FALSE(ordersmail::fromReading(r, kShop, local(2026, 3, 1))->item.currency);

    // Shipped, due the day the mail came: out for delivery for a parcel, not for a shop's order.
    MailSense::Reading p = reading("parcel");
    p.order = QStringLiteral("A1");
    p.status = QStringLiteral("shipped");
    p.delivery = QStringLiteral("2026-03-01");
    EXPECT_EQ(ordersmail::fromReading(p, kShop, local(2026, 3, 1, 8))->item.status, Status::OutForDelivery);
    p.kind = QStringLiteral("order");
    EXPECT_EQ(ordersmail::fromReading(p, kShop, local(2026, 3, 1, 8))->item.status, Status::Shipped);

    MailSense::Reading d = reading("order");
    d.order = QStringLiteral("A1");
    d.status = QStringLiteral("delivered");
    d.returnBy = QStringLiteral("2026-03-31");
    f = ordersmail::fromReading(d, kShop, local(2026, 3, 1, 9));
    EXPECT_EQ(f->item.returnDays, 30);
    EXPECT_EQ(f->item.returnSource, QStringLiteral("text"));
    d.returnBy = QStringLiteral("2026-03-01");
    EXPECT_FALSE(ordersmail::fromReading(d, kShop, local(2026, 3, 1, 9))->item.returnDays);
    // A day years off is kept as the mail gives it, never cut to a window nobody stated.
    d.returnBy = QStringLiteral("2046-03-01");
    EXPECT_EQ(ordersmail::fromReading(d, kShop, local(2026, 3, 1, 9))->item.returnDays,
              QDate(2026, 3, 1).daysTo(QDate(2046, 3, 1)));
}

TEST(OrdersFromMail, ConfirmationShippingAndDeliveryMakeOneOrderThatNeverGoesBack)
{
    Orders orders(std::nullopt);
    MailSense::Reading confirm = reading("order");
    confirm.order = QStringLiteral("ZA-77001");
    confirm.merchant = QStringLiteral("Zalando");
    confirm.status = QStringLiteral("ordered");
    confirm.items = QStringList{QStringLiteral("Running shoes")};
    confirm.amount = 89.9;
    confirm.currency = QStringLiteral("EUR");
    ASSERT_TRUE(ordersmail::addFindings(orders, {*ordersmail::fromReading(confirm, kShop, local(2026, 3, 1))}).added.size() == 1);

    MailSense::Reading shipped = reading("order");
    shipped.order = QStringLiteral("ZA-77001");
    shipped.merchant = QStringLiteral("Zalando");
    shipped.status = QStringLiteral("shipped");
    shipped.tracking = QStringLiteral("JJD00012345678901");
    shipped.carrier = QStringLiteral("DHL");
    ordersmail::addFindings(orders, {*ordersmail::fromReading(shipped, kShop, local(2026, 3, 2))});

    // The carrier's own delivery mail knows only the tracking number.
    MailSense::Reading delivered = reading("parcel");
    delivered.tracking = QStringLiteral("jjd00012345678901");
    delivered.status = QStringLiteral("delivered");
    ordersmail::addFindings(orders, {*ordersmail::fromReading(delivered, kDhl, local(2026, 3, 4))});

    // A late copy of the shipping mail.
    ordersmail::addFindings(orders, {*ordersmail::fromReading(shipped, kShop, local(2026, 3, 2))});

    const std::vector<Order> list = orders.confirmed();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].merchant, QStringLiteral("Zalando"));
    EXPECT_EQ(list[0].number, QStringLiteral("ZA-77001"));
    EXPECT_EQ(list[0].status, Status::Delivered);
    EXPECT_EQ(list[0].carrier, QStringLiteral("dhl"));
    EXPECT_EQ(list[0].items, QStringList{QStringLiteral("Running shoes")});

    // The same reading again changes nothing.
    const auto again = ordersmail::addFindings(orders, {*ordersmail::fromReading(delivered, kDhl, local(2026, 3, 4))});
    EXPECT_TRUE(again.added.empty() && again.changed.empty() && again.maybes.empty());
}

TEST(OrdersFromMail, SameParcelByShopAndNeighbouringDaysOnly)
{
    Order carrier;
    carrier.merchant = QStringLiteral("DHL");
    carrier.number = QStringLiteral("X1");
    carrier.shop = QStringLiteral("Zalando");
    carrier.eta = local(2026, 3, 5);
    Order shop;
    shop.merchant = QStringLiteral("Zalando SE");
    shop.number = QStringLiteral("ZA-1");
    shop.eta = local(2026, 3, 6);
    EXPECT_TRUE(ordersmail::sameParcel(carrier, shop));
    EXPECT_TRUE(ordersmail::sameParcel(shop, carrier));
    shop.eta = local(2026, 3, 7);
    EXPECT_FALSE(ordersmail::sameParcel(carrier, shop));
    shop.eta = local(2026, 3, 5);
    shop.carrier = QStringLiteral("gls");
    carrier.carrier = QStringLiteral("dhl");
    EXPECT_FALSE(ordersmail::sameParcel(carrier, shop));

    // Two stored orders that could both be it: no match is taken.
    Orders orders(std::nullopt);
    Order a = shop, b = shop;
    a.carrier.reset();
    b.carrier.reset();
    b.number = QStringLiteral("ZA-2");
    b.id = QUuid::createUuid();
    orders.list().add({{a, 0.9, {}}, {b, 0.9, {}}});
    Order parcel = carrier;
    parcel.carrier.reset();
    ordersmail::addFindings(orders, {{parcel, 0.8, {}}});
    EXPECT_EQ(orders.confirmed().size(), 3u);
}

TEST(OrdersFromMail, UnsureReadingsWaitAsMaybesFiveAtMost)
{
    Orders orders(std::nullopt);
    std::vector<Finding<Order>> findings;
    for (int i = 0; i < 6; ++i) {
        MailSense::Reading r = reading("order");
        r.order = QStringLiteral("N%1").arg(i);
        r.certainty = QStringLiteral("unsure");
        findings.push_back(*ordersmail::fromReading(r, kShop, local(2026, 3, 1)));
        EXPECT_DOUBLE_EQ(findings.back().score, 0.6);
    }
    const auto result = ordersmail::addFindings(orders, findings);
    EXPECT_EQ(result.maybes.size(), 5u);
    EXPECT_EQ(orders.maybes().size(), 5u);
    EXPECT_TRUE(orders.confirmed().empty());
}

TEST(OrdersTidying, ShopsLearnedDuplicatesMergedMisreadOrdersDropped)
{
    Orders orders(std::nullopt);
    Order parcel;
    parcel.merchant = QStringLiteral("DHL");
    parcel.number = QStringLiteral("JJD0001112223");
    parcel.carrier = QStringLiteral("dhl");
    parcel.tracking = QStringLiteral("JJD0001112223");
    Order twin = parcel;
    twin.id = QUuid::createUuid();
    twin.merchant = QStringLiteral("Parcel");
    twin.tracking = QStringLiteral("jjd0001112223");
    Order misread;
    misread.merchant = QStringLiteral("Enel");
    misread.number = QStringLiteral("INV-2026-0042");
    Order marked = misread;
    marked.id = QUuid::createUuid();
    marked.merchant = QStringLiteral("Shop");
    marked.mightReturn = true;
    Order shortNumber;
    shortNumber.merchant = QStringLiteral("Mini");
    shortNumber.number = QStringLiteral("AB1");
    orders.list().add({{parcel, 0.9, {}}, {twin, 0.9, {}}, {misread, 0.9, {}}, {marked, 0.9, {}}, {shortNumber, 0.9, {}}});
    ASSERT_EQ(orders.confirmed().size(), 5u);

    MailSense::Reading shopMail = reading("order");
    shopMail.tracking = QStringLiteral("jjd0001112223");
    shopMail.merchant = QStringLiteral("Zalando");
    MailSense::Reading billMail = reading("bill");
    billMail.invoice = QStringLiteral("inv 2026 0042");
    billMail.reference = QStringLiteral("ab1");
    billMail.certainty = QStringLiteral("sure");
    const QList<MailSense::Reading> readings{shopMail, billMail};

    ordersmail::fillShopsFromMail(orders, readings);
    EXPECT_EQ(ordersmail::mergeDuplicateOrders(orders), 1);
    const std::vector<Order> removed = ordersmail::dropMisread(orders, readings);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].merchant, QStringLiteral("Enel"));
    const std::vector<Order> left = orders.confirmed();
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[0].shop, QStringLiteral("Zalando"));

    // An unsure bill reading removes nothing.
    Orders other(std::nullopt);
    other.list().add({{misread, 0.9, {}}});
    billMail.certainty = QStringLiteral("unsure");
    EXPECT_TRUE(ordersmail::dropMisread(other, {billMail}).empty());
}

TEST(OrdersTidying, TheIndexedWalkMergesAsThePairwiseRuleDoes)
{
    // A few hundred orders with shared tracking numbers (in other letter case), carrier-only
    // records of shops a day apart, and tracking numbers that change as orders merge.
    std::vector<Order> list;
    const QDateTime base(QDate(2026, 3, 1), QTime(12, 0));
    for (int i = 0; i < 300; ++i) {
        Order o;
        const bool carrier = i % 3 == 0;
        o.merchant = carrier ? QStringLiteral("DHL") : QStringLiteral("Shop %1").arg(i % 7);
        o.number = QStringLiteral("N%1").arg(i % 40);
        if (i % 4 != 0)
            o.tracking = (i % 2 ? QStringLiteral("jjd%1") : QStringLiteral("JJD%1")).arg(i % 25, 12, 10, QLatin1Char('0'));
        if (carrier)
            o.shop = QStringLiteral("Shop %1").arg((i + 1) % 7);
        o.eta = base.addDays(i % 9);
        list.push_back(o);
    }
    const auto pairwise = FoundList<Order>::mergeTransform(list, [](const Order &a, const Order &b) {
        const auto x = a.checkedTracking(), y = b.checkedTracking();
        return (x && y && x->compare(*y, Qt::CaseInsensitive) == 0) || ordersmail::sameParcel(a, b);
    });
    const auto indexed = ordersmail::mergeDuplicatesOf(list);
    EXPECT_GT(pairwise.second, 0);
    EXPECT_EQ(indexed.second, pairwise.second);
    EXPECT_EQ(indexed.first, pairwise.first);
}

TEST(OrdersTidying, TheLogSaysWhatWasRemovedNeverWhoFrom)
{
    Orders orders(std::nullopt);
    Order misread;
    misread.merchant = QStringLiteral("Farmacia Verdi");
    misread.number = QStringLiteral("INV-2026-0042");
    orders.list().add({{misread, 0.9, {}}});
    MailSense::Reading billMail = reading("bill");
    billMail.invoice = QStringLiteral("inv 2026 0042");
    billMail.certainty = QStringLiteral("sure");
    QStringList logged;
    OrdersMailHandler handler(orders, [] {}, [&](const QString &line) { logged << line; });
    const HandOffResult result = test::await(handler.applyRecent({StoredReading{QStringLiteral("m1"), billMail}},
                                                                 QDateTime::currentDateTimeUtc(), true));
    ASSERT_TRUE(result);
    EXPECT_TRUE(orders.confirmed().empty());
    ASSERT_EQ(logged.size(), 1);
    for (const char *word : {"Farmacia", "Verdi", "INV", "0042"})
        EXPECT_FALSE(logged[0].contains(QLatin1String(word), Qt::CaseInsensitive)) << qPrintable(logged[0]);
}
