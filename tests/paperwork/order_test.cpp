// The order record and its rules: JSON form, return windows, the arrival line, the trusted
// tracking number, the merge of two records, the queries over the list; and the carrier table.

#include "paperwork/carriers.h"
#include "paperwork/order.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace mivel;
using Status = Order::Status;

namespace {

QDateTime local(int y, int m, int d, int h = 12, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

Order shopOrder(QString merchant = QStringLiteral("Zalando"), QString number = QStringLiteral("A-1001"))
{
    Order o;
    o.merchant = std::move(merchant);
    o.number = std::move(number);
    return o;
}

} // namespace

TEST(OrderFile, AnEighthStatusWordSetsTheFileAsideAndTheListStartsEmpty)
{
    test::TempFolder folder;
    const QString file = folder.write(QStringLiteral("orders.json"),
        R"({"list":[{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","merchant":"Zalando","number":"1","status":"lost"}],"maybes":[],"dismissed":[]})");
    Orders orders(file);
    EXPECT_TRUE(orders.confirmed().empty());
    EXPECT_FALSE(QFile::exists(file));
    const QStringList aside = QDir(folder.path()).entryList({QStringLiteral("orders.unreadable-*.json")});
    EXPECT_EQ(aside.size(), 1);
}

TEST(OrderFile, OptionalFieldsAreLeftOutAndStatusesKeepTheirRawWords)
{
    test::TempFolder folder;
    const QString file = folder.file(QStringLiteral("orders.json"));
    {
        Orders orders(file);
        Order o = shopOrder();
        o.status = Status::OutForDelivery;
        o.eta = QDateTime::fromSecsSinceEpoch(1'767'000'000, QTimeZone::utc());
        orders.list().add({{o, 0.9, QString()}});
    }
    // Python's json reads what was written.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import json,sys; o=json.load(open(sys.argv[1]))['list'][0]; print(sorted(o), o['status'], o['eta'])"),
                  file});
    ASSERT_TRUE(python.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
              QStringLiteral("['eta', 'id', 'merchant', 'number', 'status'] outForDelivery 1767000000"));
    Orders again(file);
    ASSERT_EQ(again.confirmed().size(), 1u);
    EXPECT_EQ(again.confirmed()[0].status, Status::OutForDelivery);
}

TEST(OrderRules, TheWholeLastDayOfTheReturnWindowCounts)
{
    Order o = shopOrder();
    o.status = Status::Delivered;
    o.delivered = local(2026, 3, 1, 15);
    o.returnDays = 14;
    EXPECT_EQ(o.returnDeadline(), local(2026, 3, 15, 15));
    EXPECT_TRUE(o.isReturnOpen(local(2026, 3, 15, 23)));
    EXPECT_TRUE(o.isReturnOpen(local(2026, 3, 15, 9)));
    EXPECT_FALSE(o.isReturnOpen(local(2026, 3, 16, 0, 1)));
    o.keeping = true;
    EXPECT_FALSE(o.isReturnOpen(local(2026, 3, 10)));
    o.keeping.reset();
    o.returned = local(2026, 3, 5);
    EXPECT_FALSE(o.isReturnOpen(local(2026, 3, 10)));

    Order placed = shopOrder();
    placed.ordered = local(2026, 3, 1, 10);
    placed.returnDays = 30;
    EXPECT_EQ(calendarDaysBetween(*placed.ordered, *placed.returnDeadline()), 34);
}

TEST(OrderRules, TheArrivalLine)
{
    const QDateTime now = local(2026, 3, 10, 18);
    Order o = shopOrder();
    EXPECT_FALSE(o.etaText(now));
    o.eta = local(2026, 3, 10, 8);
    EXPECT_EQ(o.etaText(now), QStringLiteral("Arrives today"));
    o.eta = local(2026, 3, 11, 8);
    EXPECT_EQ(o.etaText(now), QStringLiteral("Arrives tomorrow"));
    o.eta = local(2026, 3, 9, 23);
    ASSERT_TRUE(o.etaText(now, QLocale(QLocale::English, QLocale::UnitedKingdom)));
    EXPECT_EQ(*o.etaText(now, QLocale(QLocale::English, QLocale::UnitedKingdom)), QStringLiteral("Was due 9 Mar"));
    o.status = Status::Delivered;
    EXPECT_FALSE(o.etaText(now));
}

TEST(OrderRules, AnOrderNumberTakenForATrackingNumberIsNotTrusted)
{
    Order o = shopOrder(QStringLiteral("Zalando"), QStringLiteral("10203040"));
    o.carrier = QStringLiteral("ups");
    o.tracking = QStringLiteral("10203040");
    EXPECT_FALSE(o.checkedTracking());
    o.tracking = o.number = QStringLiteral("1Z999AA10123456784");
    EXPECT_EQ(o.checkedTracking(), QStringLiteral("1Z999AA10123456784"));
    // BRT has no shape to check.
    Order brt = shopOrder(QStringLiteral("Zalando"), QStringLiteral("778"));
    brt.carrier = QStringLiteral("brt");
    brt.tracking = QStringLiteral("778");
    EXPECT_EQ(brt.checkedTracking(), QStringLiteral("778"));
    // A carrier-only order keeps its number.
    Order parcel = shopOrder(QStringLiteral("UPS"), QStringLiteral("10203040"));
    parcel.carrier = QStringLiteral("ups");
    parcel.tracking = QStringLiteral("10203040");
    EXPECT_TRUE(parcel.merchantIsCarrier());
    EXPECT_EQ(parcel.checkedTracking(), QStringLiteral("10203040"));
    EXPECT_FALSE(shopOrder(QStringLiteral("ups"), QString()).merchantIsCarrier());
}

struct MergeCase {
    std::optional<Status> mine;
    std::optional<Status> theirs;
    std::optional<Status> result;
};

TEST(OrderMerge, TheStatusOnlyMovesForwardAndAFinishedParcelNeverTurnsCancelled)
{
    const MergeCase cases[] = {
        {Status::Delivered, Status::Cancelled, Status::Delivered},
        {Status::Returned, Status::Cancelled, Status::Returned},
        {Status::OutForDelivery, Status::Delivered, Status::Delivered},
        {Status::Delivered, Status::Shipped, Status::Delivered},
        {Status::Shipped, std::nullopt, Status::Shipped},
        {std::nullopt, Status::InTransit, Status::InTransit},
        {Status::Ordered, Status::Cancelled, Status::Cancelled},
    };
    for (const MergeCase &c : cases) {
        Order a = shopOrder(), b = shopOrder();
        a.status = c.mine;
        b.status = c.theirs;
        EXPECT_EQ(a.merged(b).status, c.result) << int(c.mine.value_or(Status(9))) << " + " << int(c.theirs.value_or(Status(9)));
    }
}

TEST(OrderMerge, ACarrierRecordLearnsTheShopAndAReadWindowBeatsAnAssumedOne)
{
    Order parcel = shopOrder(QStringLiteral("Parcel"), QStringLiteral("JJD0001"));
    Order shop = shopOrder(QStringLiteral("Zalando"), QStringLiteral("A-1001"));
    shop.site = QStringLiteral("zalando.it");
    const Order m = parcel.merged(shop);
    EXPECT_EQ(m.merchant, QStringLiteral("Zalando"));
    EXPECT_EQ(m.number, QStringLiteral("A-1001"));
    EXPECT_EQ(m.id, parcel.id);
    EXPECT_EQ(shop.merged(parcel).merchant, QStringLiteral("Zalando"));

    Order usual = shopOrder();
    usual.returnDays = 30;
    usual.returnSource = QStringLiteral("usual");
    Order text = shopOrder();
    text.returnDays = 14;
    text.returnSource = QStringLiteral("text");
    EXPECT_EQ(usual.merged(text).returnDays, 14);
    EXPECT_EQ(text.merged(usual).returnDays, 14);
    EXPECT_TRUE(usual.merged(text).updated.has_value());
}

TEST(OrderQueries, OnTheWayForFortyFiveDaysArrivingTodayFirst)
{
    const QDateTime now = local(2026, 3, 10, 9);
    Order quiet = shopOrder(QStringLiteral("A"), QStringLiteral("1"));
    quiet.updated = now.addSecs(-3'888'000);
    Order justIn = shopOrder(QStringLiteral("B"), QStringLiteral("2"));
    justIn.updated = now.addSecs(-3'888'000 + 1);
    Order bare = shopOrder(QStringLiteral("C"), QStringLiteral("3"));
    Order tomorrow = shopOrder(QStringLiteral("D"), QStringLiteral("4"));
    tomorrow.eta = local(2026, 3, 11);
    tomorrow.updated = now;
    Order outYesterday = shopOrder(QStringLiteral("E"), QStringLiteral("5"));
    outYesterday.status = Status::OutForDelivery;
    outYesterday.updated = local(2026, 3, 9, 18);
    outYesterday.eta = local(2026, 3, 12);
    Order today = shopOrder(QStringLiteral("F"), QStringLiteral("6"));
    today.eta = local(2026, 3, 10, 20);
    today.updated = now;
    Order delivered = shopOrder(QStringLiteral("G"), QStringLiteral("7"));
    delivered.status = Status::Delivered;

    const std::vector<Order> list{quiet, justIn, bare, tomorrow, outYesterday, today, delivered};
    const std::vector<Order> way = ordersOnTheWay(list, now);
    QStringList names;
    for (const Order &o : way)
        names << o.merchant;
    EXPECT_EQ(names, (QStringList{QStringLiteral("F"), QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("B"),
                                  QStringLiteral("C")}));
    const std::vector<Order> arriving = ordersArrivingToday(way, now);
    ASSERT_EQ(arriving.size(), 1u);
    EXPECT_EQ(arriving[0].merchant, QStringLiteral("F"));
    EXPECT_EQ(ordersComingUp(way, now).front().merchant, QStringLiteral("F"));
}

TEST(OrderQueries, ReturnsOpenEarliestDeadlineFirst)
{
    const QDateTime now = local(2026, 3, 10);
    Order late = shopOrder(QStringLiteral("Late"), QStringLiteral("1"));
    late.status = Status::Delivered;
    late.delivered = local(2026, 3, 8);
    late.returnDays = 30;
    Order soon = shopOrder(QStringLiteral("Soon"), QStringLiteral("2"));
    soon.status = Status::Delivered;
    soon.delivered = local(2026, 3, 1);
    soon.returnDays = 14;
    const std::vector<Order> open = ordersReturnsOpen({late, soon}, now);
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0].merchant, QStringLiteral("Soon"));
}

TEST(OrderKey, NumbersDifferingOnlyInCaseAreOneOrderAndForgetAnswersBoth)
{
    Orders orders(std::nullopt);
    Order a = shopOrder(QStringLiteral("Zalando S.p.A."), QStringLiteral("AB12"));
    Order b = shopOrder(QStringLiteral("ZALANDO"), QStringLiteral("ab12"));
    EXPECT_EQ(a.key(), b.key());
    orders.list().add({{a, 0.6, QString()}});
    ASSERT_EQ(orders.maybes().size(), 1u);
    ASSERT_TRUE(orders.forget(b));
    EXPECT_TRUE(orders.maybes().empty());
    orders.list().add({{a, 0.9, QString()}});
    EXPECT_TRUE(orders.confirmed().empty()) << "a dismissed order never comes back";
}

struct DetectCase {
    const char *sender;
    const char *text;
    const char *carrier; // "" for none
};

TEST(CarrierTable, DetectionByDomainThenWholeWords)
{
    const DetectCase cases[] = {
        {"DHL Paket <noreply@dhl.de>", "your dpd parcel", "dhl"},
        {"", "sent with royal mail today", "royalmail"},
        {"", "check the groups page", ""},
        {"", "ups2 express", "ups"},
        {"", "7ups", ""},
        {"", "thanks for the follow-ups", ""},
        {"", "poste italiane and sda express", "poste"},
        {"", "UPS", ""},
        {"", "dhl or dpd", "dhl"},
        {"Ship <a@news.dpd.co.uk>", "", "dpd"},
    };
    for (const DetectCase &c : cases) {
        const Carrier *found = Carriers::detect(QString::fromUtf8(c.sender), QString::fromUtf8(c.text));
        EXPECT_EQ(found ? found->id : QString(), QString::fromLatin1(c.carrier)) << c.sender << " / " << c.text;
    }
    EXPECT_EQ(Carriers::withID(QStringLiteral("DHL")), nullptr);
    ASSERT_NE(Carriers::withID(QStringLiteral("dhl")), nullptr);
    EXPECT_EQ(Carriers::all().size(), 16);
    EXPECT_TRUE(Carriers::isCarrierDomain(QStringLiteral("InPost <info@mail.inpost.it>")));
    EXPECT_FALSE(Carriers::isCarrierDomain(QStringLiteral("Shop <orders@zalando.it>")));
}

TEST(CarrierTable, TrackingPagesEncodeEverythingButLettersAndDigits)
{
    const QString number = QStringLiteral("AB 12-3_4.5~é/?");
    // Python's quote with nothing safe is the oracle for the encoding.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys,urllib.parse as u; print(u.quote(sys.argv[1], safe='').replace('-','%2D')"
                                 ".replace('.','%2E').replace('_','%5F').replace('~','%7E'))"),
                  number});
    ASSERT_TRUE(python.waitForFinished(20000));
    const QString expected = QString::fromUtf8(python.readAllStandardOutput()).trimmed();
    EXPECT_EQ(Carriers::encodeTracking(number), expected);
    const std::optional<QUrl> page = Carriers::trackingPage(*Carriers::withID(QStringLiteral("gls")), number);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->scheme(), QStringLiteral("https"));
    // QUrl may write unreserved characters back plainly; the address is the same.
    EXPECT_EQ(*page, QUrl(QStringLiteral("https://gls-group.com/track/") + expected));
    EXPECT_TRUE(page->toString(QUrl::FullyEncoded).contains(QStringLiteral("AB%2012")));
    EXPECT_FALSE(Carriers::trackingPage(*Carriers::withID(QStringLiteral("amazon")), number));
    EXPECT_FALSE(Carriers::trackingPage(*Carriers::withID(QStringLiteral("ups")), QString()));
}
