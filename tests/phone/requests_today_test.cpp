// The parts of the phone's today view this computer keeps: parcel lines, the open loops with
// their caps and switches, the next trip of the week, and the kept boarding passes with their
// wallet files, which are sent only when kept under a sound name, as a plain file under the cap.
#include "requests_support.h"

#include "phone/requests/todayparts.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::phone;

namespace {

Order order(const QString &merchant, std::optional<Order::Status> status, const QDateTime &now)
{
    Order o;
    o.merchant = merchant;
    o.status = status;
    o.ordered = now.addDays(-2);
    o.updated = now.addDays(-1);
    return o;
}

Trip trip(const QString &number, Trip::Kind kind, const QDateTime &departs, Confidence confidence)
{
    Trip t;
    t.kind = kind;
    t.number = number;
    t.carrier = QStringLiteral("Lufthansa");
    t.from = {QStringLiteral("FCO"), QStringLiteral("Rome")};
    t.to = {QStringLiteral("FRA"), QStringLiteral("Frankfurt")};
    t.departs = departs;
    t.confidence = confidence;
    return t;
}

BoardingPass pass(const QString &id, const QDateTime &departs)
{
    BoardingPass p;
    p.id = id;
    p.flight = QStringLiteral("LH 400");
    p.from = QStringLiteral("FRA");
    p.to = QStringLiteral("JFK");
    p.departs = departs;
    p.seat = QStringLiteral("12A");
    p.format = BoardingPass::Format::Aztec;
    p.code = QStringLiteral("M1ROSSI/ANNA          EABC123 FRAJFKLH 0400 075Y012A0001 100");
    p.found = departs.addDays(-1);
    return p;
}

Bill bill(const QString &payee, std::optional<double> amount, const QDateTime &due)
{
    Bill b;
    b.id = QUuid::createUuid();
    b.payee = payee;
    b.amount = amount;
    b.due = due;
    return b;
}

} // namespace

TEST(PhoneToday, ParcelLines)
{
    const QDateTime now(QDate(2026, 3, 18), QTime(10, 0));
    struct Case {
        const char *name;
        Order order;
        QString title;
        QString detail;
        std::optional<Whole> step;
    };
    Order twoItems = order(QStringLiteral("Zalando"), Order::Status::InTransit, now);
    twoItems.items = QStringList{QStringLiteral("Running shoes"), QStringLiteral("Socks")};
    twoItems.eta = now.addDays(1);
    Order noItems = order(QStringLiteral("Amazon"), Order::Status::Shipped, now);
    noItems.items = QStringList{};
    const QList<Case> cases{
        {"in transit with items", twoItems, QStringLiteral("Zalando · Running shoes"),
         QStringLiteral("On the way · ") + *twoItems.etaText(now), Whole(2)},
        {"empty item list", noItems, QStringLiteral("Amazon"), QStringLiteral("Shipped"), Whole(1)},
        {"cancelled", order(QStringLiteral("Ikea"), Order::Status::Cancelled, now), QStringLiteral("Ikea"),
         QStringLiteral("Cancelled"), std::nullopt},
        {"no status, no date", order(QStringLiteral("Etsy"), std::nullopt, now), QStringLiteral("Etsy"), QString(),
         std::nullopt},
    };
    for (const Case &c : cases) {
        const TodaySnapshot::Line line = parcelLine(c.order, now);
        EXPECT_EQ(line.symbol, QStringLiteral("shippingbox.fill")) << c.name;
        EXPECT_EQ(line.title, c.title) << c.name;
        EXPECT_EQ(line.detail, c.detail) << c.name;
        EXPECT_EQ(line.step, c.step) << c.name;
    }
}

TEST(PhoneToday, OpenLoopsKeepTheirCapsOrderAndSwitches)
{
    fixture::Stores f;
    const QDateTime now = f.now;
    QList<LooseEnd> ends;
    for (int i = 0; i < 5; ++i)
        ends << LooseEnd{QStringLiteral("k%1").arg(i), QStringLiteral("Person %1").arg(i), QStringLiteral("p%1@example.com").arg(i),
                         QStringLiteral("Subject %1").arg(i), now.addDays(-i), QStringLiteral("?"), QStringLiteral("mail"),
                         std::nullopt, std::nullopt};
    ASSERT_TRUE(f.looseEnds.saveAll(ends));
    f.bills.list().store().modify([&](FoundKept<Bill> &k) {
        k.list = {bill(QStringLiteral("Enel"), 84.2, now.addDays(1)), bill(QStringLiteral("Acea"), std::nullopt, now.addDays(2)),
                  bill(QStringLiteral("TIM"), 29.9, now.addDays(2)), bill(QStringLiteral("Iren"), 12, now.addDays(3)),
                  bill(QStringLiteral("Later"), 5, now.addDays(9))};
    });
    std::vector<Order> delivered;
    for (const char *shop : {"Keeps", "First", "Second", "Third"}) {
        Order o = order(QString::fromLatin1(shop), Order::Status::Delivered, now);
        o.delivered = now.addDays(-1);
        o.returnDays = 30;
        o.mightReturn = QByteArray(shop) != "Keeps";
        delivered.push_back(o);
    }
    f.orders.list().store().modify([&](FoundKept<Order> &k) { k.list = delivered; });
    f.settings.setValue(QStringLiteral("life.region"), QStringLiteral("IT"));

    const TodaySources sources{f.life, f.ledger, f.bills, &f.documents, &f.orders, &f.looseEnds, nullptr, nullptr, {}, 21,
                               HomeRegion{QStringLiteral("IT"), {}}};
    const QList<TodaySnapshot::Line> lines = looseEndLines(sources, now);
    QStringList titles;
    for (const TodaySnapshot::Line &l : lines)
        titles << l.title;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Person 0 is waiting"), QStringLiteral("Person 1 is waiting"),
                                   QStringLiteral("Person 2 is waiting"), QStringLiteral("Enel bill"),
                                   QStringLiteral("Acea bill"), QStringLiteral("TIM bill"), QStringLiteral("Iren bill"),
                                   QStringLiteral("Return to First"), QStringLiteral("Return to Second")}));
    // A bill without an amount shows its due text alone; one without a currency, the home one.
    EXPECT_EQ(lines[4].detail, QStringLiteral("Due in 2 days"));
    EXPECT_TRUE(lines[3].detail.startsWith(moneyString(84.2, QStringLiteral("EUR"), QStringLiteral("IT")) + QStringLiteral(" · ")))
        << lines[3].detail.toStdString();
    EXPECT_TRUE(lines[7].detail.startsWith(QStringLiteral("by "))) << lines[7].detail.toStdString();

    for (LifeFeature feature : {LifeFeature::LooseEnds, LifeFeature::Bills, LifeFeature::Orders})
        f.life.setOn(feature, false);
    EXPECT_TRUE(looseEndLines(sources, now).isEmpty());
}

TEST(PhoneToday, TheTripLineIsTheNextSureTripOfTheWeek)
{
    const QDateTime now(QDate(2026, 3, 18), QTime(10, 0), Qt::UTC);
    const Trip unsureTomorrow = trip(QStringLiteral("AZ 1"), Trip::Kind::Flight, now.addDays(1), Confidence::Medium);
    const Trip sure = trip(QStringLiteral("LH 1234"), Trip::Kind::Flight, now.addSecs(6 * 86400 + 23 * 3600), Confidence::High);
    const std::optional<TodaySnapshot::Line> line = tripLine({unsureTomorrow, sure}, now);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->symbol, QStringLiteral("airplane"));
    EXPECT_EQ(line->title, sure.title() + QStringLiteral(" · LH 1234"));
    EXPECT_FALSE(line->step);
    EXPECT_FALSE(tripLine({trip(QStringLiteral("LH 1"), Trip::Kind::Flight, now.addDays(7), Confidence::High)}, now))
        << "exactly a week ahead is not within it";
    EXPECT_FALSE(tripLine({unsureTomorrow}, now));

    const Trip train = trip(QString(), Trip::Kind::Train, now.addDays(2), Confidence::High);
    const std::optional<TodaySnapshot::Line> trainLine = tripLine({train}, now);
    ASSERT_TRUE(trainLine);
    EXPECT_EQ(trainLine->symbol, QStringLiteral("tram.fill"));
    EXPECT_EQ(trainLine->title, train.title());
    EXPECT_FALSE(tripCard(train, now, {train}, std::nullopt).flight);
}

TEST(PhoneToday, BoardingPassesCarryTheirBarcodeAndOnlySoundWalletFiles)
{
    fixture::Stores f;
    const QDateTime now = f.now;
    EXPECT_FALSE(boardingPasses(f.passes, now)) << "no pass: absent, not empty";

    const QByteArray wallet = QByteArray("PK\x03\x04 a wallet pass", 22);
    ASSERT_TRUE(f.passes.add(pass(QStringLiteral("kept"), now.addSecs(-29 * 3600)), wallet, now));
    ASSERT_TRUE(f.passes.add(pass(QStringLiteral("missing"), now.addDays(1)), wallet, now));
    ASSERT_TRUE(f.passes.add(pass(QStringLiteral("large"), now.addDays(2)), wallet, now));
    ASSERT_TRUE(f.passes.add(pass(QStringLiteral("linked"), now.addDays(3)), wallet, now));
    const QString folder = *f.passes.folder();
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/missing.pkpass")));
    QFile large(folder + QStringLiteral("/large.pkpass"));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    large.write(QByteArray(kLargestWalletFile + 1, 'x'));
    large.close();
    QFile secret(f.dir.filePath(QStringLiteral("secret.txt")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("not a wallet pass");
    secret.close();
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/linked.pkpass")));
    ASSERT_TRUE(QFile::link(secret.fileName(), folder + QStringLiteral("/linked.pkpass")));

    const std::optional<QList<TodaySnapshot::BoardingPass>> sent = boardingPasses(f.passes, now);
    ASSERT_TRUE(sent);
    ASSERT_EQ(sent->size(), 4);
    const TodaySnapshot::BoardingPass &first = sent->at(0);
    EXPECT_EQ(first.id, QStringLiteral("kept")) << "29 hours after departure it is still sent";
    EXPECT_EQ(first.title, QStringLiteral("LH 400 · FRA → JFK"));
    EXPECT_EQ(first.format, QStringLiteral("aztec"));
    EXPECT_TRUE(first.code.startsWith(QStringLiteral("M1ROSSI")));
    ASSERT_TRUE(first.wallet);
    EXPECT_EQ(first.wallet->data, wallet);
    EXPECT_FALSE(sent->at(1).wallet) << "a missing file";
    EXPECT_FALSE(sent->at(2).wallet) << "a file over the cap";
    EXPECT_FALSE(sent->at(3).wallet) << "a link to another file";

    f.now = now.addSecs(2 * 3600 + 1); // the first pass is now 31 hours gone
    EXPECT_EQ(boardingPasses(f.passes, f.now)->first().id, QStringLiteral("missing"));
}

TEST(PhoneToday, ThePhonesTodayEventHoldsThePassWithItsWalletFile)
{
    fixture::Stores f;
    const QByteArray wallet(70 * 1024, '\x5a'); // beside the JSON classes on the way out
    ASSERT_TRUE(f.passes.add(pass(QStringLiteral("LH400"), f.now.addDays(1)), wallet, f.now));
    PhoneRequests requests(f.stores());
    fixture::Session session;
    ASSERT_TRUE(mivel::test::await(requests.handler()(request::Today{}, session.computer, QUuid::createUuid())));
    const QList<LinkEvent> events = session.events();
    ASSERT_EQ(events.size(), 1);
    const auto *today = events.first().as<event::Today>();
    ASSERT_TRUE(today);
    ASSERT_TRUE(today->snapshot.boardingPasses);
    ASSERT_TRUE(today->snapshot.boardingPasses->first().wallet);
    EXPECT_EQ(today->snapshot.boardingPasses->first().wallet->data, wallet);
    EXPECT_TRUE(today->snapshot.looseEnds);
    EXPECT_TRUE(f.log.join(u'\n').contains(QStringLiteral("answered today in "))) << f.log.join(u'\n').toStdString();
    // The phone's reading: the wallet file as padded Base64 of its bytes.
    EXPECT_TRUE(fixture::jqHolds(fixture::eventText(events.first()),
                              QStringLiteral(".today._0.boardingPasses[0].wallet | @base64d | length == %1").arg(wallet.size())));

    f.life.setOn(LifeFeature::Trips, false);
    ASSERT_TRUE(mivel::test::await(requests.handler()(request::Today{}, session.computer, QUuid::createUuid())));
    EXPECT_FALSE(session.events().first().as<event::Today>()->snapshot.boardingPasses) << "trips switched off";
}
