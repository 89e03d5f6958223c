// The live tracking pass over a scripted transport: which parcels are asked and how often, how
// an answer moves an order on, the delivery notice, the AI's part, one pass at a time.

#include "app/outsideaddresses.h"
#include "app/settingsstore.h"
#include "life/lifefeature.h"
#include "paperwork/carriertracking.h"
#include "paperwork/ordernotices.h"
#include "paperwork/parceltracking.h"
#include "support/coro.h"
#include "support/testenv.h"

#include "platform/signalwait.h"
#include <QJsonDocument>
#include <QTimer>

#include <gtest/gtest.h>

using namespace mivel;
using LiveTracking::Update;
using Status = Order::Status;

namespace {

// Answers every request with the body its handler gives (status 200), or fails.
class ScriptedTransport final : public CarrierTransport
{
public:
    std::function<std::optional<QByteArray>(const HttpRequest &)> answer;
    QList<HttpRequest> asked;
    int waitMs = 0;

    QCoro::Task<std::expected<HttpAnswer, HttpError>> send(HttpRequest request) override
    {
        asked << request;
        if (waitMs > 0) {
            co_await mivel::sleepFor(std::chrono::milliseconds(waitMs));
        }
        const std::optional<QByteArray> body = answer ? answer(request) : std::nullopt;
        if (!body)
            co_return std::unexpected(HttpError{HttpError::Kind::Unreachable, request.url.host(), {}, {}});
        HttpAnswer a;
        a.status = 200;
        a.body = *body;
        co_return a;
    }
};

QDateTime local(int y, int m, int d, int h = 12, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

Order parcel(const QString &merchant, const char *carrier = "inpost", const QString &tracking = QStringLiteral("111"))
{
    Order o;
    o.merchant = merchant;
    o.number = tracking;
    o.carrier = QString::fromLatin1(carrier);
    o.tracking = tracking;
    o.status = Status::InTransit;
    return o;
}

class ParcelTrackingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings.setValue(QLatin1String(LiveTracking::kInPostHostKey), QStringLiteral("inpost.test"));
        settings.setValue(QLatin1String(LiveTracking::kPosteHostKey), QStringLiteral("poste.test"));
    }
    ParcelTracking make()
    {
        ParcelTracking::Services s;
        s.orders = &orders;
        s.transport = &transport;
        s.settings = &settings;
        s.homeAddress = [this] { return address; };
        s.classifierAllowed = [this] { return allowAI; };
        s.classify = [this](QStringList texts) -> QCoro::Task<std::map<QString, std::map<QString, QString>>> {
            classified << texts;
            std::map<QString, std::map<QString, QString>> answers;
            for (const QString &t : texts)
                answers[t] = aiFields;
            co_return answers;
        };
        s.delivered = [this](const Order &o, const Update &u, const QDateTime &) { notices << deliveredNotice(o, u.event); };
        s.changed = [this] { ++changes; };
        s.log = [this](const QString &line) { logLines << line; };
        return ParcelTracking(std::move(s), std::nullopt);
    }
    void add(const std::vector<Order> &list)
    {
        std::vector<Finding<Order>> findings;
        for (const Order &o : list)
            findings.push_back({o, 0.9, {}});
        orders.list().add(findings);
    }

    test::TempFolder folder;
    SettingsStore settings{folder.path(), QStringLiteral("paperwork-test")};
    Orders orders{std::nullopt};
    ScriptedTransport transport;
    QString address;
    bool allowAI = false;
    std::map<QString, QString> aiFields;
    QStringList classified;
    QList<OrderNotice> notices;
    int changes = 0;
    QStringList logLines;
};

} // namespace

TEST_F(ParcelTrackingTest, AtMostTwelveAPassEarliestArrivalFirst)
{
    std::vector<Order> list;
    const QDateTime now = local(2026, 3, 10, 9);
    for (int i = 0; i < 14; ++i) {
        Order o = parcel(QStringLiteral("Shop %1").arg(i), "inpost", QStringLiteral("T%1").arg(i));
        o.eta = local(2026, 3, 11 + i);
        o.updated = now;
        list.push_back(o);
    }
    add(list);
    ParcelTracking tracking = make();
    EXPECT_EQ(test::await(tracking.refresh(now)), 0);
    ASSERT_EQ(transport.asked.size(), 12);
    EXPECT_TRUE(transport.asked.front().url.path().endsWith(QStringLiteral("/T0")));
    EXPECT_EQ(logLines, QStringList{QStringLiteral("live tracking: 12 asked, 0 moved on")});
    // Every asked order is stamped, even though no carrier answered.
    EXPECT_EQ(tracking.checks().size(), 12u);
    test::await(tracking.refresh(now.addSecs(60)));
    EXPECT_EQ(transport.asked.size(), 14);
}

TEST_F(ParcelTrackingTest, GapsSwitchesAndCarriers)
{
    const QDateTime now = local(2026, 3, 10, 9);
    Order out = parcel(QStringLiteral("Out"));
    out.status = Status::OutForDelivery;
    out.updated = now;
    Order tomorrow = parcel(QStringLiteral("Later"), "colissimo", QStringLiteral("222"));
    tomorrow.eta = local(2026, 3, 11);
    tomorrow.updated = now;
    Order dutch = parcel(QStringLiteral("Dutch"), "postnl", QStringLiteral("333"));
    dutch.updated = now;
    Order capital = parcel(QStringLiteral("Capital"), "PostNL", QStringLiteral("444"));
    capital.updated = now;

    ParcelTracking::Checks checks{{out.key(), double(now.addSecs(-44 * 60).toSecsSinceEpoch())},
                                  {tomorrow.key(), double(now.addSecs(-7200).toSecsSinceEpoch())}};
    EXPECT_FALSE(ParcelTracking::isDue(out, now, checks, std::nullopt));
    EXPECT_TRUE(ParcelTracking::isDue(out, now.addSecs(60), checks, std::nullopt));
    EXPECT_FALSE(ParcelTracking::isDue(tomorrow, now, checks, std::nullopt));
    Order today = tomorrow;
    today.eta = local(2026, 3, 10, 20);
    EXPECT_TRUE(ParcelTracking::isDue(today, now, checks, std::nullopt));
    EXPECT_FALSE(ParcelTracking::isDue(dutch, now, {}, std::nullopt));
    EXPECT_TRUE(ParcelTracking::isDue(dutch, now, {}, QStringLiteral("1015CJ")));
    EXPECT_FALSE(ParcelTracking::isDue(capital, now, {}, QStringLiteral("1015CJ")));

    add({out});
    settings.setValue(QLatin1String(lifekeys::kLiveTracking), false);
    ParcelTracking tracking = make();
    EXPECT_EQ(test::await(tracking.refresh(now)), 0);
    EXPECT_TRUE(transport.asked.isEmpty());
    EXPECT_TRUE(logLines.isEmpty());
    EXPECT_TRUE(tracking.checks().empty());
}

TEST_F(ParcelTrackingTest, ADeliveryMovesTheOrderOnAndIsToldOnce)
{
    const QDateTime now = local(2026, 3, 10, 9);
    Order o = parcel(QStringLiteral("Zalando"));
    o.status = Status::OutForDelivery;
    o.updated = now.addSecs(-3600);
    add({o});
    transport.answer = [](const HttpRequest &) { return QByteArray(R"({"status":"delivered"})"); };
    ParcelTracking tracking = make();
    EXPECT_EQ(test::await(tracking.refresh(now)), 1);
    const Order stored = orders.confirmed().front();
    EXPECT_EQ(stored.status, Status::Delivered);
    EXPECT_EQ(stored.delivered, now) << "an answer without a time is taken as now";
    EXPECT_EQ(stored.liveEvent, QStringLiteral("Delivered"));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].title, QStringLiteral("Your Zalando parcel was delivered"));
    EXPECT_EQ(notices[0].body, QStringLiteral("Delivered"));
    EXPECT_EQ(changes, 1);
    // Delivered orders are no longer on the way: nothing more is asked or told.
    EXPECT_EQ(test::await(tracking.refresh(now.addSecs(4 * 3600))), 0);
    EXPECT_EQ(notices.size(), 1);
}

TEST_F(ParcelTrackingTest, AnEarlierStatusOnlyBringsTheEventLine)
{
    const QDateTime now = local(2026, 3, 10, 9);
    Order o = parcel(QStringLiteral("Shop"), "colissimo");
    settings.setValue(QLatin1String(LiveTracking::kColissimoHostKey), QStringLiteral("laposte.test"));
    o.status = Status::OutForDelivery;
    o.updated = now.addSecs(-60);
    add({o});
    transport.answer = [](const HttpRequest &) {
        return QByteArray(R"({"shipment":{"event":[{"code":"ET1","label":"At the hub","date":"2026-03-10T07:00:00Z"}]}})");
    };
    ParcelTracking tracking = make();
    EXPECT_EQ(test::await(tracking.refresh(now.addSecs(3000))), 0);
    const Order stored = orders.confirmed().front();
    EXPECT_EQ(stored.status, Status::OutForDelivery);
    EXPECT_EQ(stored.liveEvent, QStringLiteral("At the hub"));
    EXPECT_EQ(stored.updated, now.addSecs(-60)) << "an older event leaves the news time";
    EXPECT_EQ(changes, 0);
}

TEST_F(ParcelTrackingTest, TheAIsStatusWordStandsOverTheCarriersCode)
{
    // The carrier's own word (InPost's "status", also its event line) × the status the AI reads
    // from that line → the stored status, whether it counts as moved on, and the delivery notice.
    const struct {
        const char *name;
        const char *carrierWord;
        const char *aiWord; // "" : the AI names no status
        Status stored;
        int moved;
        bool told;
    } cases[] = {
        {"in transit, the line says delivered", "sorting", "delivered", Status::Delivered, 1, true},
        {"in transit, the line says out for delivery", "sorting", "out_for_delivery", Status::OutForDelivery, 1, false},
        {"in transit, a problem keeps the code", "sorting", "problem", Status::InTransit, 0, false},
        {"in transit, an unknown word keeps the code", "sorting", "lost_in_space", Status::InTransit, 0, false},
        {"in transit, no word keeps the code", "sorting", "", Status::InTransit, 0, false},
        {"delivered, the line says in transit", "delivered", "in_transit", Status::InTransit, 0, false},
        {"out for delivery, the line says delivered", "out_for_delivery", "delivered", Status::Delivered, 1, true},
    };
    const QDateTime now = local(2026, 3, 10, 9);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        orders.list().store().update([](FoundKept<Order> &kept) { kept = {}; });
        notices.clear();
        classified.clear();
        Order o = parcel(QStringLiteral("Locker"), "inpost", QStringLiteral("IP1"));
        o.updated = now;
        add({o});
        const QByteArray body = QByteArray(R"({"status":")") + c.carrierWord + R"("})";
        transport.answer = [body](const HttpRequest &) { return body; };
        allowAI = true;
        aiFields = {{QStringLiteral("english"), QStringLiteral("Read by the AI")}};
        if (*c.aiWord)
            aiFields[QStringLiteral("status")] = QString::fromLatin1(c.aiWord);
        ParcelTracking tracking = make();
        EXPECT_EQ(test::await(tracking.refresh(now)), c.moved);
        ASSERT_EQ(orders.confirmed().size(), 1u);
        const Order stored = orders.confirmed().front();
        EXPECT_EQ(stored.status, c.stored);
        EXPECT_EQ(stored.liveEvent, QStringLiteral("Read by the AI"));
        EXPECT_EQ(classified.size(), 1);
        EXPECT_EQ(notices.size(), c.told ? 1 : 0);
        if (c.told && !notices.isEmpty())
            EXPECT_EQ(notices[0].title, QStringLiteral("Your Locker parcel was delivered"));
    }
}

TEST_F(ParcelTrackingTest, WithoutConsentNoEventReachesTheAI)
{
    const QDateTime now = local(2026, 3, 10, 9);
    Order poste = parcel(QStringLiteral("Italy"), "poste", QStringLiteral("RR123456789IT"));
    poste.updated = now;
    add({poste});
    transport.answer = [](const HttpRequest &) {
        return QByteArray(R"([{"stato":"Consegnata al destinatario","data":"2026-03-10 08:00:00"}])");
    };
    allowAI = false;
    aiFields = {{QStringLiteral("status"), QStringLiteral("delivered")}};
    ParcelTracking tracking = make();
    EXPECT_EQ(test::await(tracking.refresh(now)), 0);
    EXPECT_TRUE(classified.isEmpty());
    EXPECT_EQ(orders.confirmed()[0].status, Status::InTransit);
    EXPECT_EQ(orders.confirmed()[0].liveEvent, QStringLiteral("Consegnata al destinatario"));
}

TEST_F(ParcelTrackingTest, OnePassAtATime)
{
    const QDateTime now = local(2026, 3, 10, 9);
    Order a = parcel(QStringLiteral("Slow"), "inpost", QStringLiteral("A1"));
    a.updated = now;
    Order b = parcel(QStringLiteral("Slower"), "inpost", QStringLiteral("B2"));
    b.updated = now;
    add({a, b});
    transport.waitMs = 300;
    ParcelTracking tracking = make();
    QCoro::Task<int> first = tracking.refresh(now);
    EXPECT_TRUE(tracking.running());
    // A second pass while the first waits on its first parcel asks nothing (the second parcel
    // isn't stamped yet, so a second pass would ask it twice).
    EXPECT_EQ(test::await(tracking.refresh(now)), 0);
    test::await(std::move(first));
    EXPECT_FALSE(tracking.running());
    EXPECT_EQ(transport.asked.size(), 2);
}

TEST(ParcelChecks, AnEntrySixtyOneDaysOldGoesWhenAnyOrderIsStamped)
{
    test::TempFolder folder;
    const QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(9, 0));
    const QString file = folder.write(QStringLiteral("tracking-checked.json"),
                                      QJsonDocument(QJsonObject{{QStringLiteral("old|1"), double(now.addDays(-61).toSecsSinceEpoch())},
                                                                {QStringLiteral("new|2"), double(now.addDays(-1).toSecsSinceEpoch())}})
                                          .toJson());
    SettingsStore settings(folder.path(), QStringLiteral("paperwork-test"));
    settings.setValue(QLatin1String(LiveTracking::kInPostHostKey), QStringLiteral("inpost.test"));
    Orders orders(std::nullopt);
    Order o = parcel(QStringLiteral("Shop"));
    o.updated = now;
    orders.list().add({{o, 0.9, {}}});
    ScriptedTransport transport;
    ParcelTracking::Services s;
    s.orders = &orders;
    s.transport = &transport;
    s.settings = &settings;
    ParcelTracking tracking(std::move(s), file);
    test::await(tracking.refresh(now));
    const ParcelTracking::Checks checks = tracking.checks();
    EXPECT_FALSE(checks.contains(QStringLiteral("old|1")));
    EXPECT_TRUE(checks.contains(QStringLiteral("new|2")));
    EXPECT_TRUE(checks.contains(o.key()));
    ParcelTracking reread(ParcelTracking::Services{&orders, &transport, &settings}, file);
    EXPECT_EQ(reread.checks(), checks);
}

TEST_F(ParcelTrackingTest, SettingsLifeSetsTheHostsAndTheHomePostcode)
{
    // What the Life tab's fields write, checked before it is stored.
    LifeSettings life(settings);
    struct Case {
        const char *key;
        const char *text;
        bool taken;
    };
    const Case cases[] = {
        {"life.tracking.postnl", "postnl.test:8443", true},
        {"life.tracking.colissimo", "  colissimo.test  ", true},
        {"life.tracking.inpost", "https://evil.test/x", false},
        {"life.tracking.inpost", "inpost.test/../x", false},
        {"life.tracking.inpost", "inpost.test:99999", false},
        {"life.tracking.poste", "", true},
        {"life.postcode", "1015 cj", true},
        {"life.postcode", "<img src=x>", false},
        {"life.region", "DE", false},
    };
    for (const Case &c : cases) {
        const QString before = life.trackingText(QLatin1String(c.key));
        const QString problem = life.setTrackingText(QLatin1String(c.key), QLatin1String(c.text));
        EXPECT_EQ(problem.isEmpty(), c.taken) << c.key << " " << c.text << ": " << qPrintable(problem);
        if (c.taken)
            EXPECT_EQ(life.trackingText(QLatin1String(c.key)), QString::fromLatin1(c.text).trimmed()) << c.key;
        else
            EXPECT_EQ(life.trackingText(QLatin1String(c.key)), before) << c.key << " unchanged";
    }
    const LiveTracking::Endpoints endpoints = LiveTracking::Endpoints::fromSettings(settings, OutsideAddresses{});
    EXPECT_EQ(endpoints.postnl, QStringLiteral("postnl.test:8443"));
    EXPECT_EQ(endpoints.colissimo, QStringLiteral("colissimo.test"));
    EXPECT_TRUE(endpoints.poste.isEmpty()) << "an emptied field asks that carrier nothing";

    // A PostNL parcel is asked with the postcode set there, though the home address has none.
    const QDateTime now = local(2026, 3, 10, 9);
    Order dutch = parcel(QStringLiteral("Dutch"), "postnl", QStringLiteral("333"));
    dutch.updated = now;
    add({dutch});
    address.clear();
    ParcelTracking tracking = make();
    test::await(tracking.refresh(now));
    ASSERT_EQ(transport.asked.size(), 1);
    EXPECT_EQ(transport.asked[0].url.host(), QStringLiteral("postnl.test"));
    EXPECT_TRUE(transport.asked[0].url.toString().contains(QStringLiteral("1015CJ"))) << qPrintable(transport.asked[0].url.toString());
}
