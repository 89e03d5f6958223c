// Asking the paired phone for its Apple Health data, with the real link service and the
// reference phone (tests/phone/health_phone.py): the phone's batch stored and every waiter
// released by it, each once; a phone that stays silent named after the limit; nothing paired,
// the link switched off, no phone connected and the link stopping each said for what it is,
// also as the latest health shows it.
#include "requests_support.h"

#include "healthstore/healthstore.h"
#include "phone/linkservice.h"
#include "phone/pairedphones.h"
#include "phone/requests/phonehealth.h"
#include "platform/memorysecretstore.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::phone;
using namespace std::chrono_literals;
using Source = mivel::wearables::LatestHealth::Source;

namespace {

const QUuid kPhoneID = QUuid::fromString(QStringLiteral("6F1C2B3A-4D5E-4F60-8172-93A4B5C6D7E8"));

class AskForHealthTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PhoneRequests::Stores stores = f.stores();
        stores.health = [this] { return &store; };
        stores.healthHandled = [this](bool saved) { service.healthArrived(saved); };
        requests = std::make_unique<PhoneRequests>(stores);
        service.setRequestHandler(requests->handler());
        service.start();
        ASSERT_TRUE(service.listening());
    }
    void TearDown() override
    {
        service.stop();
        service.setRequestHandler({});
    }

    void pair()
    {
        const std::optional<QString> code = service.beginPairing();
        ASSERT_TRUE(code);
        QProcess process;
        process.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral(MIVEL_PHONE_TEST_DIR "/reference_phone.py"), QString::number(service.port()),
                       QStringLiteral("pair-hangup"), QStringLiteral("--key-file"), keyFile(), QStringLiteral("--code"), *code});
        ASSERT_TRUE(mivel::test::waitUntil([&] { return process.state() == QProcess::NotRunning; }, 60s));
        ASSERT_TRUE(mivel::test::waitUntil([&] { return phones.isPaired(kPhoneID); }));
    }

    // Starts the phone's session in `mode` and waits until the computer holds it.
    void startPhone(QProcess &process, const QString &mode, QStringList extra = {})
    {
        process.start(QStringLiteral("/usr/bin/python3"),
                      QStringList{QStringLiteral(MIVEL_PHONE_TEST_DIR "/health_phone.py"), QString::number(service.port()), mode,
                                  QStringLiteral("--key-file"), keyFile()}
                          + extra);
        ASSERT_TRUE(mivel::test::waitUntil([&] { return service.connected() == 1; }, 30s))
            << process.readAllStandardError().toStdString();
    }
    static QJsonObject phoneOutput(QProcess &process)
    {
        EXPECT_TRUE(mivel::test::waitUntil([&] { return process.state() == QProcess::NotRunning; }, 60s));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    }

    std::optional<double> storedSteps() const
    {
        for (const health::DailyMetric &m : store.data().metrics)
            if (m.kind == health::MetricKind::Steps && m.source == QLatin1String(health::kAppleHealth))
                return m.value;
        return std::nullopt;
    }

    QString keyFile() const { return f.dir.filePath(QStringLiteral("key")); }

    fixture::Stores f;
    health::HealthStore store{f.dir.filePath(QStringLiteral("health.json"))};
    MemorySecretStore secrets;
    PairedPhones phones{f.dir.filePath(QStringLiteral("phones.json")), secrets};
    LinkService service{LinkService::Parts{f.settings, phones, f.dir.filePath(QStringLiteral("link.log")), QStringLiteral("Desk")}};
    std::unique_ptr<PhoneRequests> requests;
};

} // namespace

TEST_F(AskForHealthTest, ThePhonesBatchIsStoredAndReleasesEveryWaiterOnce)
{
    pair();
    QProcess process;
    startPhone(process, QStringLiteral("answer"), {QStringLiteral("--day"), QString::number(f.now.toSecsSinceEpoch())});
    QElapsedTimer took;
    took.start();
    // Two callers at once (the dashboard and the health page): one batch releases both.
    QCoro::Task<HealthAsk> first = service.askForHealth(20s);
    QCoro::Task<HealthAsk> second = service.askForHealth(20s);
    EXPECT_EQ(mivel::test::await(std::move(first)), HealthAsk::arrived);
    EXPECT_EQ(mivel::test::await(std::move(second)), HealthAsk::arrived);
    EXPECT_LT(took.elapsed(), 10000) << "released by the batch, not by the limit";
    EXPECT_EQ(service.healthWaiters(), 0);
    EXPECT_EQ(storedSteps(), 8123.0);

    const QJsonObject out = phoneOutput(process);
    const QJsonArray events = out.value(QLatin1String("events")).toArray();
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.first().toObject(), (QJsonObject{{QStringLiteral("pullHealth"), QJsonObject{}}}));
    EXPECT_FALSE(out.value(QLatin1String("finished")).toObject().contains(QLatin1String("error")));
    EXPECT_TRUE(f.log.contains(QStringLiteral("Apple Health from Ana's phone: 1 days, 1 values, 0 readings, 0 nights, 0 workouts")))
        << f.log.join(u'\n').toStdString();

    // A batch with no one waiting releases nothing later asks would see.
    ASSERT_TRUE(mivel::test::waitUntil([&] { return service.connected() == 0; }));
    service.healthArrived(true);
    EXPECT_EQ(mivel::test::await(service.askForHealth(300ms)), HealthAsk::notConnected);
}

TEST_F(AskForHealthTest, ABatchSentAgainReleasesTheNextWaiterAsTheFirstTimeSaid)
{
    pair();
    QProcess process;
    startPhone(process, QStringLiteral("resend"), {QStringLiteral("--day"), QString::number(f.now.toSecsSinceEpoch())});
    EXPECT_EQ(mivel::test::await(service.askForHealth(20s)), HealthAsk::arrived);
    // The phone missed the reply and answers the next ask with the same batch: the data is in the
    // store already, so the waiter goes on at once instead of waiting out its limit.
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(mivel::test::await(service.askForHealth(8s)), HealthAsk::arrived);
    EXPECT_LT(took.elapsed(), 6000) << "released by the batch sent again, not by the limit";
    EXPECT_EQ(service.healthWaiters(), 0);
    EXPECT_EQ(storedSteps(), 8123.0);
    const QJsonObject out = phoneOutput(process);
    EXPECT_FALSE(out.value(QLatin1String("finished")).toObject().contains(QLatin1String("error")));
    EXPECT_TRUE(f.log.contains(QStringLiteral("a request sent again was answered as before"))) << f.log.join(u'\n').toStdString();
}

TEST_F(AskForHealthTest, ASilentPhoneIsNamedOnceTheLimitPasses)
{
    pair();
    QProcess process;
    startPhone(process, QStringLiteral("ignore"), {QStringLiteral("--linger"), QStringLiteral("4")});
    QElapsedTimer took;
    took.start();
    const HealthAsk outcome = mivel::test::await(service.askForHealth(1500ms));
    EXPECT_EQ(outcome, HealthAsk::noAnswer);
    EXPECT_GE(took.elapsed(), 1400);
    EXPECT_LT(took.elapsed(), 4000);
    EXPECT_EQ(service.healthWaiters(), 0);
    EXPECT_EQ(describeHealthAsk(outcome, 1500ms), QStringLiteral("your phone didn't send its health data within 1.5 s"));
    // As a source of the latest health it is on while connected, and its silence is no failure
    // of the pull (the link's log says why nothing came).
    wearables::LatestHealth latest;
    latest.setSources([&] { return QList<Source>{phoneHealthSource(service, phones, f.settings, 500ms)}; });
    EXPECT_TRUE(phoneHealthSource(service, phones, f.settings, 500ms).isOn());
    mivel::test::await(latest.pullAndWait(true, 5s));
    EXPECT_TRUE(latest.lastPull().isValid());
    EXPECT_TRUE(latest.failed().isEmpty()) << latest.failed().join(u',').toStdString();
    EXPECT_TRUE(latest.problem().isEmpty()) << latest.problem().toStdString();
    // The phone was asked, twice, and nothing was stored.
    const QJsonArray events = phoneOutput(process).value(QLatin1String("events")).toArray();
    EXPECT_EQ(events.size(), 2);
    EXPECT_EQ(storedSteps(), std::nullopt);
}

TEST_F(AskForHealthTest, WhatStandsInTheWayIsSaidForWhatItIs)
{
    // Nothing paired: nothing to ask, said at once; the phone is then no source of the latest.
    Source unpaired = phoneHealthSource(service, phones, f.settings, 5s);
    EXPECT_FALSE(unpaired.isOn());
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(mivel::test::await(service.askForHealth(5s)), HealthAsk::noPhone);
    EXPECT_LT(took.elapsed(), 1000);

    pair();
    // Paired, but no session: the wait runs its time (the phone may still connect), then says so.
    took.restart();
    EXPECT_EQ(mivel::test::await(service.askForHealth(500ms)), HealthAsk::notConnected);
    EXPECT_GE(took.elapsed(), 450);

    // A phone that is paired but away is no source of the latest: the dashboard doesn't wait for it.
    EXPECT_FALSE(phoneHealthSource(service, phones, f.settings, 500ms).isOn());

    // The link stopping releases a waiter at once.
    took.restart();
    QCoro::Task<HealthAsk> waiting = service.askForHealth(20s);
    service.stop();
    EXPECT_EQ(mivel::test::await(std::move(waiting)), HealthAsk::stopped);
    EXPECT_LT(took.elapsed(), 2000);

    // Switched off: nothing is asked, and the phone is no source.
    f.settings.setValue(QString::fromLatin1(kLinkEnabledKey), false);
    EXPECT_EQ(mivel::test::await(service.askForHealth(5s)), HealthAsk::switchedOff);
    EXPECT_FALSE(phoneHealthSource(service, phones, f.settings).isOn());
}
