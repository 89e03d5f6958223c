// Routing of mail readings to the features: the stamps (and the sender check that alone may
// vouch for a sender), the table of kinds, the feature switches, the per-reading mail copy, and
// the re-apply that hands stored readings to features that registered late or failed, on a real
// reading store. The features themselves are doubles that record what they were given.

#include "mail/understanding/mailrouting.h"
#include "mail/understanding/readingstore.h"

#include "app/settingsstore.h"
#include "support/coro.h"

#include "platform/signalwait.h"
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <stdexcept>

using namespace mivel;
using namespace std::chrono_literals;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC);

MailSense::Reading reading(const char *kind, const char *summary = "A finding")
{
    MailSense::Reading r;
    r.kind = s(kind);
    r.summary = s(summary);
    r.read = kNow;
    return r;
}

MailItem mail(const QString &messageID = s("<m1@bank.example>"), MailHeader::Ref ref = MailHeader::Gmail{s("18c2")},
              qint64 secondsAgo = 3600)
{
    MailItem item;
    item.header.ref = ref;
    item.header.messageID = messageID;
    item.header.subject = s("Your statement");
    item.header.sender = s("Bank <billing@bank.example>");
    item.header.received = kNow.addSecs(-secondsAgo);
    item.subject = item.header.subject;
    item.body = s("Hello, here is your news.");
    return item;
}

// A feature double: records every hand-off, answers as told.
class Feature : public FeatureHandler
{
public:
    enum class Answer { Unchanged, Changed, Fails, Throws };
    Answer answer = Answer::Unchanged;
    QList<MailItem> taken;
    QList<bool> olds;
    QList<QList<StoredReading>> applied;
    QList<bool> appliedOn;
    // While set, applyRecent waits this long (to see whether re-applies overlap).
    std::chrono::milliseconds applyDelay{0};
    int applying = 0;
    int mostApplying = 0;

    QCoro::Task<HandOffResult> takeFromMail(MailItem copy, bool old, QDateTime) override
    {
        taken.append(copy);
        olds.append(old);
        co_return result();
    }

    QCoro::Task<HandOffResult> applyRecent(QList<StoredReading> readings, QDateTime, bool featureOn) override
    {
        ++applying;
        mostApplying = std::max(mostApplying, applying);
        if (applyDelay.count() > 0) {
            auto waiting = mivel::sleepFor(applyDelay);
            co_await std::move(waiting);
        }
        applied.append(readings);
        appliedOn.append(featureOn);
        --applying;
        co_return result();
    }

private:
    HandOffResult result() const
    {
        switch (answer) {
        case Answer::Unchanged:
            return false;
        case Answer::Changed:
            return true;
        case Answer::Fails:
            return std::unexpected(s("the ledger is locked"));
        case Answer::Throws:
            throw std::runtime_error("store exploded");
        }
        return false;
    }
};

class MailRoutingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        store = std::make_unique<ReadingStore>(dir.filePath(s("understanding.sqlite")));
        settings = std::make_unique<SettingsStore>(dir.filePath(s("config")), s("routing.test"));
        senderCheck.trustedServers = [](const MailHeader &) { return gmailAuthServers(); };
        senderCheck.gmailResults = [this](QString reference) -> QCoro::Task<std::optional<QString>> {
            asked.append(reference);
            std::optional<QString> results = authResults;
            co_return results;
        };
        routing = std::make_unique<MailRouting>(*store, *settings, senderCheck);
    }

    // Registers a double for every feature.
    void registerAll()
    {
        for (const ReadingFeature feature : readingFeatures()) {
            features[feature] = std::make_shared<Feature>();
            routing->registerHandler(feature, features[feature]);
        }
    }

    QList<ReadingFeature> reached() const
    {
        QList<ReadingFeature> list;
        for (const auto &[feature, handler] : features) {
            if (!handler->taken.isEmpty())
                list.append(feature);
        }
        std::sort(list.begin(), list.end());
        return list;
    }

    // Queues and stores a read mail the way the reader does.
    void storeRead(const MailItem &item, const QList<MailSense::Reading> &readings)
    {
        ASSERT_EQ(store->queue({{item.header, std::nullopt}}), 1);
        store->markRead(readings, item.header.messageKey(), kNow);
    }

    QTemporaryDir dir;
    std::unique_ptr<ReadingStore> store;
    std::unique_ptr<SettingsStore> settings;
    SenderCheckSources senderCheck;
    QStringList asked;
    std::optional<QString> authResults =
        s("Authentication-Results: mx.google.com;\n       dkim=pass header.i=@bank.example header.s=s1");
    std::unique_ptr<MailRouting> routing;
    std::map<ReadingFeature, std::shared_ptr<Feature>> features;
};

TEST_F(MailRoutingTest, EachKindReachesItsFeatures)
{
    using F = ReadingFeature;
    struct Case {
        const char *kind;
        bool files;
        bool period;
        QList<F> expected;
    };
    const QList<Case> cases{
        {"bill", false, false, {F::Bills}},
        {"payment", false, false, {F::Bills}},
        {"parcel", false, false, {F::Orders}},
        {"order", false, false, {F::Orders}},
        {"receipt", false, false, {F::Receipts}},
        {"receipt", false, true, {F::Receipts, F::Subscriptions}},
        {"renewal", false, false, {F::Upkeep}},
        {"appointment", false, false, {F::FollowUps}},
        {"booking", false, false, {F::Trips}},
        {"booking", true, false, {F::Trips, F::BoardingPasses}},
        {"subscription", false, false, {F::Subscriptions}},
        {"lab_report", true, false, {F::MailFiles}},
        {"statement", false, false, {F::MailFiles}},
        {"document", false, false, {F::MailFiles}},
        {"ad", false, false, {}},
        {"other", false, false, {}},
        {"waiting", false, false, {}},
        {"promise", false, false, {}},
        {"Bill", false, false, {}}, // kinds compare exactly
    };
    for (const Case &c : cases) {
        registerAll();
        MailItem item = mail();
        if (c.files)
            item.files.append({s("pass.pdf"), QByteArray("%PDF-1.4")});
        MailSense::Reading r = reading(c.kind);
        if (c.period)
            r.period = s("monthly");
        test::await(routing->routeReadings({r}, item, false, kNow));
        QList<F> expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(reached(), expected) << c.kind << " files " << c.files << " period " << c.period;
        for (const F feature : expected) {
            ASSERT_EQ(features[feature]->taken.size(), 1) << c.kind;
            EXPECT_EQ(features[feature]->taken.first().sense, r) << c.kind;
        }
    }
}

TEST_F(MailRoutingTest, ReadingsNotActedOnReachNoFeature)
{
    struct Case {
        std::optional<QString> certainty;
        std::optional<QString> owner;
        bool routed;
    };
    const QList<Case> cases{
        {s("no"), std::nullopt, false},   {std::nullopt, s("other"), false}, {s("sure"), s("other"), false},
        {s("unsure"), std::nullopt, true}, {std::nullopt, s("me"), true},    {std::nullopt, std::nullopt, true},
    };
    for (const Case &c : cases) {
        registerAll();
        MailSense::Reading bill = reading("bill");
        bill.certainty = c.certainty;
        bill.owner = c.owner;
        test::await(routing->routeReadings({bill}, mail(), false, kNow));
        EXPECT_EQ(features[ReadingFeature::Bills]->taken.size(), c.routed ? 1 : 0)
            << c.certainty.value_or(s("-")).toStdString() << " " << c.owner.value_or(s("-")).toStdString();
    }
}

TEST_F(MailRoutingTest, LifeSwitchesGateTheirFeaturesOnly)
{
    using F = ReadingFeature;
    struct Case {
        const char *key;
        QVariant value; // invalid: unset
        const char *kind;
        bool files;
        QList<F> expected;
    };
    const QList<Case> cases{
        {"life.receipts", false, "receipt", false, {F::Subscriptions}}, // the finder still gets it
        {"life.trips", false, "booking", true, {}},                    // passes included
        {"life.trips", QVariant(), "booking", true, {F::Trips, F::BoardingPasses}},
        {"life.trips", s("no"), "booking", false, {F::Trips}}, // not a Boolean: on
        {"life.bills", false, "payment", false, {}},
        {"life.bills", true, "payment", false, {F::Bills}},
        {"life.orders", false, "parcel", false, {}},
        {"life.upkeep", false, "renewal", false, {}},
        {"life.followUps", false, "appointment", false, {}},
        {"life.bills", false, "document", false, {F::MailFiles}}, // attachments are always filed
    };
    for (const Case &c : cases) {
        registerAll();
        settings->remove(s(c.key));
        if (c.value.isValid())
            settings->setValue(s(c.key), c.value);
        MailItem item = mail();
        if (c.files)
            item.files.append({s("boarding.pdf"), QByteArray("%PDF-1.4")});
        MailSense::Reading r = reading(c.kind);
        r.period = s("monthly");
        test::await(routing->routeReadings({r}, item, false, kNow));
        QList<F> expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(reached(), expected) << c.key << " " << c.kind;
        settings->remove(s(c.key));
    }
}

TEST_F(MailRoutingTest, EachReadingGetsItsOwnCopyOfTheMail)
{
    registerAll();
    MailItem item = mail();
    item.forwardedFrom = s("Friend <friend@home.example>");
    MailSense::Reading forwarded = reading("bill", "Forwarded bill");
    // What the AI read from the text; the copy carries it as one plain line.
    forwarded.forwardedFrom = s("Big Bank <pay@bigbank.example>\nWritten by the person");
    forwarded.verifiedFrom = s("bank.example");
    const MailSense::Reading plain = reading("payment", "Paid it");
    test::await(routing->routeReadings({forwarded, plain}, item, true, kNow));

    const auto &taken = features[ReadingFeature::Bills]->taken;
    ASSERT_EQ(taken.size(), 2);
    EXPECT_EQ(taken[0].forwardedFrom, s("Big Bank <pay@bigbank.example> Written by the person"));
    EXPECT_EQ(taken[0].sense->summary, s("Forwarded bill"));
    // The next reading starts again from the unchanged mail.
    EXPECT_EQ(taken[1].forwardedFrom, item.forwardedFrom);
    EXPECT_EQ(taken[1].sense->summary, s("Paid it"));
    EXPECT_EQ(taken[1].header, item.header);
    EXPECT_EQ(taken[1].body, item.body);
    EXPECT_EQ(features[ReadingFeature::Bills]->olds, (QList<bool>{true, true}));
    // The verified domain vouches for the header's sender only, never for the claimed one.
    EXPECT_EQ(trustedSenderDomain(taken[0]), s("bank.example"));
    EXPECT_FALSE(trustedSenderDomain(taken[1])); // no verifiedFrom
}

TEST(TrustedSender, OnlyTheCheckedHeaderSenderCounts)
{
    struct Case {
        const char *sender;
        std::optional<QString> verified;
        std::optional<QString> claimed;
        std::optional<QString> trusted;
    };
    const QList<Case> cases{
        {"Bank <billing@mail.bank.example>", s("bank.example"), std::nullopt, s("bank.example")},
        // A mail claiming to forward the bank's mail, verified only as its real sender.
        {"Evil <x@evil.example>", s("evil.example"), s("billing@bank.example"), s("evil.example")},
        // A verifiedFrom that doesn't match the header's sender (stale or forged): nothing.
        {"Evil <x@evil.example>", s("bank.example"), s("billing@bank.example"), std::nullopt},
        {"Bank <billing@bank.example>", std::nullopt, std::nullopt, std::nullopt},
        // Tenants of a shared hosting suffix are different senders.
        {"A <a@alice.github.io>", s("bob.github.io"), std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        MailItem item = mail();
        item.header.sender = s(c.sender);
        item.forwardedFrom = c.claimed;
        MailSense::Reading r = reading("payment");
        r.verifiedFrom = c.verified;
        r.forwardedFrom = c.claimed;
        item.sense = r;
        EXPECT_EQ(trustedSenderDomain(item), c.trusted) << c.sender;
    }
}

TEST_F(MailRoutingTest, PreparingStampsAndChecksTheSenderOnlyForMoneyAndCancellations)
{
    struct Case {
        const char *name;
        MailSense::Reading reading;
        bool checked;
    };
    auto with = [](MailSense::Reading r, auto change) {
        change(r);
        return r;
    };
    const QList<Case> cases{
        {"payment", reading("payment"), true},
        {"receipt", reading("receipt"), true},
        {"pays a bill", with(reading("bill"), [](auto &r) { r.paysBill = s("6f1c0000-0000-0000-0000-000000000001"); }),
         true},
        {"cancelled booking", with(reading("booking"), [](auto &r) { r.status = s("cancelled"); }), true},
        {"not renewing", with(reading("subscription"), [](auto &r) { r.renewing = false; }), true},
        {"cancelled", with(reading("order"), [](auto &r) { r.cancelled = true; }), true},
        {"parcel", reading("parcel"), false},
        {"renewing", with(reading("subscription"), [](auto &r) { r.renewing = true; }), false},
        {"not cancelled", with(reading("order"), [](auto &r) { r.cancelled = false; }), false},
        // A verifiedFrom that came with the reading is never kept.
        {"parcel claiming a check", with(reading("parcel"), [](auto &r) { r.verifiedFrom = s("bank.example"); }),
         false},
    };
    const MailItem item = mail();
    for (const Case &c : cases) {
        asked.clear();
        MailSense::Reading given = c.reading;
        given.read = kNow.addDays(-100);
        given.from = s("forged.example");
        given.at = kNow.addDays(-100);
        const QDateTime pass = kNow.addSecs(120);
        const auto prepared = test::await(routing->prepareReadings({given}, item, pass));
        ASSERT_EQ(prepared.size(), 1) << c.name;
        const MailSense::Reading &r = prepared.first();
        EXPECT_EQ(r.read, pass) << c.name;
        EXPECT_EQ(r.at, item.header.received) << c.name;
        EXPECT_EQ(r.from, s("bank.example")) << c.name;
        EXPECT_EQ(asked.size(), c.checked ? 1 : 0) << c.name;
        EXPECT_EQ(r.verifiedFrom, c.checked ? std::optional<QString>(s("bank.example")) : std::nullopt) << c.name;
    }
}

TEST_F(MailRoutingTest, ForgedAuthenticationResultsVouchForNobody)
{
    struct Case {
        const char *name;
        const char *sender;
        std::optional<QString> results;
    };
    const QList<Case> cases{
        // Written by a server the account doesn't trust (the sender's own).
        {"untrusted server", "Bank <billing@bank.example>",
         s("Authentication-Results: mail.evil.example; dkim=pass header.i=@bank.example header.s=s1")},
        // Signed by another domain than the sender's.
        {"other domain", "Bank <billing@bank.example>",
         s("Authentication-Results: mx.google.com; dkim=pass header.i=@evil.example header.s=s1")},
        // A trusted field below a field of another server was in the mail before it arrived.
        {"below another server", "Bank <billing@bank.example>",
         s("Authentication-Results: mx.google.com; dkim=fail header.i=@bank.example\n"
           "Authentication-Results: mail.evil.example; spf=pass\n"
           "Authentication-Results: mx.google.com; dkim=pass header.i=@bank.example header.s=s1")},
        {"no results", "Bank <billing@bank.example>", std::nullopt},
    };
    for (const Case &c : cases) {
        authResults = c.results;
        MailItem item = mail();
        item.header.sender = s(c.sender);
        MailSense::Reading payment = reading("payment");
        payment.verifiedFrom = s("bank.example"); // what a crafted answer might carry
        const auto prepared = test::await(routing->prepareReadings({payment}, item, kNow));
        ASSERT_EQ(prepared.size(), 1);
        EXPECT_FALSE(prepared.first().verifiedFrom) << c.name;
    }
    // Files read as mail (number 0) are never looked up.
    asked.clear();
    const auto prepared =
        test::await(routing->prepareReadings({reading("payment")}, mail(s("file:/home/u/a.pdf"), MailHeader::Local{0, 0}), kNow));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(prepared.first().verifiedFrom);
}

TEST(ClaimedSender, BecomesOnePlainLine)
{
    struct Case {
        std::optional<QString> given;
        std::optional<QString> expected;
    };
    const QList<Case> cases{
        {std::nullopt, std::nullopt},
        {s(" \t\n "), std::nullopt},
        {s("Shop <a@shop.example>"), s("Shop <a@shop.example>")},
        {s("Shop\r\nEmail 2\u2028From: x") + QChar(0) + s("y"), s("Shop Email 2 From: x y")},
        {s("a\u200Bb"), s("a b")},
        {QString(400, QLatin1Char('x')), QString(320, QLatin1Char('x'))},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MailRouting::cleanClaimedSender(c.given), c.expected) << c.given.value_or(s("-")).toStdString();
}

TEST_F(MailRoutingTest, ViewsReloadOnlyWhenAFeatureChanged)
{
    registerAll();
    QSignalSpy changed(routing.get(), &MailRouting::featuresChanged);
    test::await(routing->routeReadings({reading("bill"), reading("parcel")}, mail(), false, kNow));
    EXPECT_EQ(changed.count(), 0);
    test::await(routing->routeReadings({}, mail(), false, kNow));
    EXPECT_EQ(changed.count(), 0);
    features[ReadingFeature::Orders]->answer = Feature::Answer::Changed;
    test::await(routing->routeReadings({reading("bill"), reading("parcel")}, mail(), false, kNow));
    EXPECT_EQ(changed.count(), 1);
    // The re-apply always reloads, even with nothing in the window.
    test::await(routing->applyRecentReadings(kNow));
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(MailRoutingTest, AFailingFeatureDropsNothing)
{
    for (const auto answer : {Feature::Answer::Fails, Feature::Answer::Throws}) {
        registerAll();
        const MailItem item = mail(answer == Feature::Answer::Fails ? s("<fails@bank.example>") : s("<throws@bank.example>"));
        features[ReadingFeature::Bills]->answer = answer;
        const QList<MailSense::Reading> readings{reading("bill", "Water bill"), reading("parcel", "Boots shipped")};
        storeRead(item, readings);
        test::await(routing->routeReadings(readings, item, false, kNow));
        // The failure stops neither this mail's next reading nor the next mail.
        EXPECT_EQ(features[ReadingFeature::Orders]->taken.size(), 1);
        EXPECT_TRUE(routing->problems().contains(ReadingFeature::Bills));
        test::await(routing->routeReadings({reading("bill")}, mail(s("<next@bank.example>")), false, kNow));
        EXPECT_EQ(features[ReadingFeature::Bills]->taken.size(), 2);

        // The reading is in the store and comes again with the re-apply, which heals the feature.
        features[ReadingFeature::Bills]->answer = Feature::Answer::Unchanged;
        test::await(routing->applyRecentReadings(kNow));
        ASSERT_EQ(features[ReadingFeature::Bills]->applied.size(), 1);
        QStringList ids;
        for (const StoredReading &stored : features[ReadingFeature::Bills]->applied.first())
            ids.append(stored.id);
        EXPECT_TRUE(ids.contains(item.header.messageKey())) << ids.join(u' ').toStdString();
        EXPECT_FALSE(routing->problems().contains(ReadingFeature::Bills));
    }
}

TEST_F(MailRoutingTest, AFeatureThatLandsLaterGetsTheStoredReadings)
{
    // Read before the upkeep feature existed.
    const MailItem early = mail(s("<renewal@council.example>"));
    const MailSense::Reading renewal = reading("renewal", "Parking permit renews");
    MailSense::Reading doubted = reading("renewal", "Maybe a renewal");
    doubted.certainty = s("no");
    storeRead(early, {renewal, doubted, reading("ad", "Sale")});
    test::await(routing->routeReadings({renewal}, early, false, kNow));
    const MailItem tooOld = mail(s("<old@council.example>"), MailHeader::Gmail{s("18c3")}, MailRouting::kRecentSeconds + 60);
    storeRead(tooOld, {reading("renewal", "Last year's permit")});
    const MailItem inWindow = mail(s("<recent@council.example>"), MailHeader::Gmail{s("18c4")}, MailRouting::kRecentSeconds - 60);
    storeRead(inWindow, {reading("renewal", "Permit from March")});

    auto upkeep = std::make_shared<Feature>();
    routing->registerHandler(ReadingFeature::Upkeep, upkeep);
    test::await(routing->handOverStored(ReadingFeature::Upkeep, kNow));
    ASSERT_EQ(upkeep->applied.size(), 1);
    QStringList ids;
    for (const StoredReading &stored : upkeep->applied.first())
        ids.append(stored.id);
    // Oldest mail first; the doubted reading is left out but keeps its place in the ids.
    EXPECT_EQ(ids, (QStringList{s("recent@council.example"), s("renewal@council.example"), s("renewal@council.example#2")}));
    EXPECT_EQ(upkeep->applied.first()[1].reading.summary, renewal.summary);
    EXPECT_EQ(upkeep->appliedOn, QList<bool>{true});
}

TEST_F(MailRoutingTest, LooseEndsAreToldWhenTheirSwitchIsOff)
{
    auto looseEnds = std::make_shared<Feature>();
    routing->registerHandler(ReadingFeature::LooseEnds, looseEnds);
    settings->setValue(s("life.looseEnds"), false);
    test::await(routing->applyRecentReadings(kNow));
    settings->remove(s("life.looseEnds"));
    test::await(routing->applyRecentReadings(kNow));
    EXPECT_EQ(looseEnds->appliedOn, (QList<bool>{false, true}));
}

TEST_F(MailRoutingTest, ReappliesNeverOverlap)
{
    auto bills = std::make_shared<Feature>();
    bills->applyDelay = 30ms;
    routing->registerHandler(ReadingFeature::Bills, bills);
    storeRead(mail(), {reading("bill")});
    auto first = routing->applyRecentReadings(kNow);
    auto second = routing->applyRecentReadings(kNow.addSecs(60));
    auto third = routing->handOverStored(ReadingFeature::Bills, kNow.addSecs(90));
    test::await(std::move(first));
    test::await(std::move(second));
    test::await(std::move(third));
    EXPECT_EQ(bills->mostApplying, 1);
    // The calls made while one ran are folded into one more round.
    EXPECT_EQ(bills->applied.size(), 2);
    test::await(routing->applyRecentReadings(kNow));
    EXPECT_EQ(bills->applied.size(), 3);
}

TEST_F(MailRoutingTest, TheReapplyKeepsTheNewestReadingsWhenThereAreTooMany)
{
    for (int i = 0; i < 5; ++i) {
        const MailItem item = mail(s("<m%1@shop.example>").arg(i),
                                   MailHeader::Gmail{QString::number(100 + i)}, 3600 * (10 - i));
        storeRead(item, {reading("parcel")});
    }
    const auto readings = storedReadingsSince(*store, kNow.addDays(-1), 3);
    QStringList ids;
    for (const StoredReading &r : readings)
        ids.append(r.id);
    EXPECT_EQ(ids, (QStringList{s("m2@shop.example"), s("m3@shop.example"), s("m4@shop.example")}));
}

TEST_F(MailRoutingTest, AFailedHandOffIsTriedAgainWithTheMailLoadedAnew)
{
    registerAll();
    auto bills = features[ReadingFeature::Bills];
    bills->answer = Feature::Answer::Fails;
    MailItem item = mail(s("<water@bank.example>"), MailHeader::Gmail{s("18d1")}, 5 * 86400);
    item.files.append({s("bill.pdf"), QByteArray("%PDF-1.4")});
    const QList<MailSense::Reading> readings{reading("parcel", "Boots shipped"), reading("bill", "Water bill")};
    storeRead(item, readings);
    test::await(routing->routeReadings(readings, item, true, kNow));
    ASSERT_EQ(routing->pendingHandOffs().size(), 1);
    EXPECT_EQ(routing->pendingHandOffs().first().index, 1);
    // A second failure of the same hand-off is remembered once.
    test::await(routing->routeReadings(readings, item, true, kNow));
    EXPECT_EQ(routing->pendingHandOffs().size(), 1);

    QList<MailHeader> loaded;
    routing->setMailLoader([&loaded, item](MailHeader header) -> QCoro::Task<std::optional<MailItem>> {
        loaded.append(header);
        std::optional<MailItem> whole = item;
        co_return whole;
    });
    bills->answer = Feature::Answer::Changed;
    bills->taken.clear();
    bills->olds.clear();
    QSignalSpy changed(routing.get(), &MailRouting::featuresChanged);
    test::await(routing->applyRecentReadings(kNow));
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded.first(), item.header);
    ASSERT_EQ(bills->taken.size(), 1);
    EXPECT_EQ(bills->taken.first().sense->summary, s("Water bill"));
    EXPECT_EQ(bills->taken.first().files, item.files);
    EXPECT_EQ(bills->olds, QList<bool>{true});
    EXPECT_TRUE(routing->pendingHandOffs().isEmpty());
    EXPECT_GE(changed.count(), 1);
}

TEST_F(MailRoutingTest, RetriesAreBounded)
{
    struct Case {
        const char *name;
        qint64 secondsAgo;
        bool registered;
        bool switchedOff;
        int expectedRetries;   // hand-offs during the re-applies
        qsizetype pendingAfter; // after kMostRetries + 1 re-applies
    };
    const QList<Case> cases{
        {"keeps failing", 3600, true, false, MailRouting::kMostRetries - 1, 0},
        {"past the window", MailRouting::kRecentSeconds + 3600, true, false, 0, 0},
        {"feature gone meanwhile", 3600, false, false, 0, 1},
        {"switched off meanwhile", 3600, true, true, 0, 0},
    };
    int n = 0;
    for (const Case &c : cases) {
        registerAll();
        store->setMark(QLatin1String(kRoutingRetryMark), QString());
        auto bills = features[ReadingFeature::Bills];
        bills->answer = Feature::Answer::Throws;
        const MailItem item = mail(s("<m%1@bank.example>").arg(++n), MailHeader::Gmail{s("19a%1").arg(n)}, c.secondsAgo);
        storeRead(item, {reading("bill")});
        test::await(routing->routeReadings({reading("bill")}, item, false, kNow));
        ASSERT_EQ(routing->pendingHandOffs().size(), 1) << c.name;
        bills->taken.clear();
        if (!c.registered)
            routing->unregisterHandler(ReadingFeature::Bills);
        if (c.switchedOff)
            settings->setValue(s("life.bills"), false);
        for (int i = 0; i <= MailRouting::kMostRetries; ++i)
            test::await(routing->applyRecentReadings(kNow));
        EXPECT_EQ(bills->taken.size(), c.expectedRetries) << c.name;
        EXPECT_EQ(routing->pendingHandOffs().size(), c.pendingAfter) << c.name;
        settings->remove(s("life.bills"));
    }
}

TEST_F(MailRoutingTest, AMailThatCanNoLongerBeLoadedIsHandedOverWithItsHeader)
{
    registerAll();
    auto orders = features[ReadingFeature::Orders];
    orders->answer = Feature::Answer::Fails;
    const MailItem item = mail(s("<boots@shop.example>"));
    storeRead(item, {reading("parcel", "Boots shipped")});
    test::await(routing->routeReadings({reading("parcel", "Boots shipped")}, item, false, kNow));
    routing->setMailLoader([](MailHeader) -> QCoro::Task<std::optional<MailItem>> { co_return std::nullopt; });
    orders->answer = Feature::Answer::Unchanged;
    orders->taken.clear();
    test::await(routing->applyRecentReadings(kNow));
    ASSERT_EQ(orders->taken.size(), 1);
    EXPECT_EQ(orders->taken.first().header, item.header);
    EXPECT_TRUE(orders->taken.first().body.isEmpty());
    EXPECT_EQ(orders->taken.first().sense->summary, s("Boots shipped"));
    EXPECT_TRUE(routing->pendingHandOffs().isEmpty());
}

TEST_F(MailRoutingTest, PreparingChecksEachReadingAgainstItsMail)
{
    struct Case {
        const char *body;
        std::optional<double> amount;
    };
    const QList<Case> cases{
        {"Your payment of 1,234.50 EUR was received.", 1234.5},
        {"Your payment was received.", std::nullopt}, // an amount the mail doesn't show is dropped
    };
    for (const Case &c : cases) {
        MailItem item = mail();
        item.body = s(c.body);
        MailSense::Reading payment = reading("payment");
        payment.amount = 1234.5;
        const MailSense::Reading parcel = reading("parcel", "Second finding");
        const auto prepared = test::await(routing->prepareReadings({payment, parcel}, item, kNow));
        ASSERT_EQ(prepared.size(), 2) << c.body;
        EXPECT_EQ(prepared[0].amount, c.amount) << c.body;
        EXPECT_EQ(prepared[1].summary, s("Second finding")); // same order
    }
}

TEST_F(MailRoutingTest, ARetryFollowsTheReadingNotItsPlace)
{
    registerAll();
    auto bills = features[ReadingFeature::Bills];
    bills->answer = Feature::Answer::Fails;
    const MailItem item = mail(s("<gas@bank.example>"));
    const QList<MailSense::Reading> readings{reading("bill", "Gas bill")};
    storeRead(item, readings);
    test::await(routing->routeReadings(readings, item, false, kNow));
    bills->answer = Feature::Answer::Unchanged;
    struct Case {
        const char *name;
        QList<MailSense::Reading> storedNow;
        QList<QString> handed;
    };
    const QList<Case> cases{
        // Stored in another order since: the same reading is found.
        {"moved", {reading("ad", "Sale"), reading("bill", "Gas bill")}, {s("Gas bill")}},
        // Read again since, with other readings (which were routed when stored): nothing.
        {"read again", {reading("bill", "Electricity bill")}, {}},
    };
    for (const Case &c : cases) {
        const QList<MailRouting::PendingHandOff> pending = routing->pendingHandOffs();
        store->markRead(c.storedNow, item.header.messageKey(), kNow);
        bills->taken.clear();
        test::await(routing->applyRecentReadings(kNow));
        QList<QString> handed;
        for (const MailItem &copy : bills->taken)
            handed.append(copy.sense->summary);
        EXPECT_EQ(handed, c.handed) << c.name;
        EXPECT_TRUE(routing->pendingHandOffs().isEmpty()) << c.name;
        // The same failed hand-off again for the next case.
        store->setMark(QLatin1String(kRoutingRetryMark), QString::fromUtf8(*json::encode(pending)));
        store->markRead(readings, item.header.messageKey(), kNow);
    }
}

} // namespace
