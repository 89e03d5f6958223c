// The wearables as the health area holds them: the first sync after a connect reads 30 days, the
// hourly one 90 days of WHOOP once and then three, only connected services sync, the pull of the
// latest health marks each attempt, and nothing syncs after the shut-down.
#include "wearables/wearablesyncs.h"

#include "app/settingsstore.h"
#include "fakewearables.h"
#include "healthstore/healthstore.h"
#include "support/coro.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace mivel;
using namespace mivel::wearables;
using namespace std::chrono_literals;

namespace {

QCoro::Task<std::expected<QString, QString>> tokenOf(QString token)
{
    co_return token;
}

// The start of each WHOOP cycle request's window, in days before now (rounded).
QList<int> whoopWindows(const test::FakeWearables &fake)
{
    QList<int> days;
    for (const QJsonObject &r : fake.requestsTo(QStringLiteral("whoop.cycle"))) {
        const QDateTime start = QDateTime::fromString(r.value(QLatin1String("query")).toObject().value(QLatin1String("start")).toString(), Qt::ISODate);
        days << int(std::lround(start.secsTo(QDateTime::currentDateTimeUtc()) / 86400.0));
    }
    return days;
}

// The number of days each Fitbit steps request asked for.
QList<int> fitbitWindows(const test::FakeWearables &fake)
{
    static const QRegularExpression range(QStringLiteral("/date/(\\d{4}-\\d{2}-\\d{2})/(\\d{4}-\\d{2}-\\d{2})\\.json$"));
    QList<int> days;
    for (const QJsonObject &r : fake.requestsTo(QStringLiteral("fitbit.steps"))) {
        const QRegularExpressionMatch m = range.match(r.value(QLatin1String("path")).toString());
        days << (m.hasMatch() ? int(QDate::fromString(m.captured(1), Qt::ISODate).daysTo(QDate::fromString(m.captured(2), Qt::ISODate))) + 1 : -1);
    }
    return days;
}

struct Area {
    test::FakeWearables fake;
    QTemporaryDir dir;
    QNetworkAccessManager network;
    health::HealthStore store{std::nullopt};
    SettingsStore settings{dir.path(), QStringLiteral("wearables-syncs-test")};
    bool whoopOn = true;
    bool fitbitOn = false;
    std::unique_ptr<WearableSyncs> syncs;

    Area()
    {
        fake.write(QJsonObject{{QStringLiteral("tokens"), QJsonArray{QStringLiteral("tok")}}});
        WearableParts parts;
        parts.network = &network;
        parts.store = [this]() -> health::HealthStore & { return store; };
        parts.settings = &settings;
        for (WearableService *service : {&parts.whoop, &parts.fitbit}) {
            service->api = fake.url();
            service->token = [] { return tokenOf(QStringLiteral("tok")); };
        }
        parts.whoop.isOn = [this] { return whoopOn; };
        parts.fitbit.isOn = [this] { return fitbitOn; };
        syncs = std::make_unique<WearableSyncs>(parts);
    }
};

} // namespace

TEST(WearableSyncs, TheFirstSyncReadsThirtyDaysAndTheHourlyOneNinetyOnce)
{
    Area a;
    ASSERT_TRUE(test::await(a.syncs->firstSync(QStringLiteral("whoop"))));
    EXPECT_EQ(whoopWindows(a.fake), QList<int>{30});
    EXPECT_FALSE(test::await(a.syncs->firstSync(QStringLiteral("garmin"))));

    test::await(a.syncs->backgroundSync());
    test::await(a.syncs->backgroundSync());
    EXPECT_EQ(whoopWindows(a.fake), (QList<int>{30, 90, 3}));
    EXPECT_EQ(a.settings.doubleValue(QString::fromLatin1(WearableSyncs::kWhoopReadVersionKey)), 2);
    EXPECT_TRUE(a.settings.contains(QString::fromLatin1(WearableSyncs::kWhoopAttemptKey)));
    // Fitbit isn't connected: never asked.
    EXPECT_TRUE(a.fake.requestsTo(QStringLiteral("fitbit.steps")).isEmpty());
    EXPECT_FALSE(a.settings.contains(QString::fromLatin1(WearableSyncs::kFitbitAttemptKey)));
}

// Fitbit's month is read once: by the first sync after a connect, or, when that one failed, by
// the next hourly sync; then three days an hour.
TEST(WearableSyncs, AFitbitMonthThatWasntReadIsReadByTheHourlySync)
{
    for (const bool firstFails : {false, true}) {
        SCOPED_TRACE(firstFails ? "the first sync failed" : "the first sync read the month");
        Area a;
        a.whoopOn = false;
        a.fitbitOn = true;
        if (firstFails)
            a.fake.write(QJsonObject{{QStringLiteral("tokens"), QJsonArray{QStringLiteral("tok")}},
                                     {QStringLiteral("script"), QJsonObject{{QStringLiteral("fitbit.steps"), QJsonArray{500}}}}});
        EXPECT_EQ(test::await(a.syncs->firstSync(QStringLiteral("fitbit"))).has_value(), !firstFails);
        test::await(a.syncs->backgroundSync());
        test::await(a.syncs->backgroundSync());
        EXPECT_EQ(fitbitWindows(a.fake), firstFails ? (QList<int>{30, 30, 3}) : (QList<int>{30, 3, 3}));
        EXPECT_EQ(a.settings.doubleValue(QString::fromLatin1(WearableSyncs::kFitbitReadVersionKey)), 2);
    }
}

TEST(WearableSyncs, TheLatestPullAsksTheConnectedServicesForThreeDays)
{
    Area a;
    a.fitbitOn = true;
    test::await(a.syncs->latest().pullAndWait(true, 5s));
    EXPECT_EQ(whoopWindows(a.fake), QList<int>{3});
    const QList<QJsonObject> steps = a.fake.requestsTo(QStringLiteral("fitbit.steps"));
    ASSERT_EQ(steps.size(), 1);
    EXPECT_TRUE(a.settings.contains(QString::fromLatin1(WearableSyncs::kFitbitAttemptKey)));
    EXPECT_TRUE(a.syncs->latest().failed().isEmpty());
}

TEST(WearableSyncs, NothingSyncsAfterTheShutDown)
{
    Area a;
    QCoro::Task<std::expected<int, QString>> running = a.syncs->firstSync(QStringLiteral("whoop"));
    EXPECT_TRUE(a.syncs->busy());
    a.syncs->shutDown();
    const auto stopped = test::await(std::move(running));
    EXPECT_FALSE(stopped);
    EXPECT_FALSE(a.syncs->busy());
    EXPECT_TRUE(a.syncs->tools().isEmpty());
    EXPECT_FALSE(test::await(a.syncs->firstSync(QStringLiteral("whoop"))));
    test::await(a.syncs->backgroundSync());
    EXPECT_TRUE(a.store.data().metrics.isEmpty());
}
