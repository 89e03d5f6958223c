// The two sync tools: the days a call reads, the reply, a failure passed on unchanged, a call
// from another thread, and their place in the catalogue.
#include "wearables/fitbitsync.h"
#include "wearables/wearabletools.h"
#include "wearables/whoopsync.h"

#include "agent/tools/toolcatalogue.h"
#include "fakewearables.h"
#include "support/coro.h"
#include "tooltestsupport.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>

#include <thread>

using namespace mivel;
using namespace mivel::wearables;

namespace {

QCoro::Task<std::expected<QString, QString>> tokenOf(QString token)
{
    co_return token;
}

QCoro::Task<std::expected<QString, QString>> refused()
{
    co_return std::unexpected(QStringLiteral("WHOOP needs you to connect again — Settings → Health → Connect WHOOP."));
}

SyncSetup setupFor(const char *label, const QUrl &base, QNetworkAccessManager &network, std::shared_ptr<health::HealthStore> store)
{
    SyncSetup s;
    s.link.label = QString::fromLatin1(label);
    s.link.network = &network;
    s.link.base = base;
    s.link.token = [] { return tokenOf(QStringLiteral("tok-1")); };
    s.store = std::move(store);
    return s;
}

} // namespace

TEST(WearableTools, DaysAreCutWithinTheServicesLimits)
{
    QNetworkAccessManager network;
    auto store = std::make_shared<health::HealthStore>(std::nullopt);
    WhoopSync whoop(setupFor("WHOOP", QUrl(), network, store));
    FitbitSync fitbit(setupFor("Fitbit", QUrl(), network, store));
    const auto whoopTool = std::dynamic_pointer_cast<const WearableSyncTool>(syncWhoopTool(whoop));
    const auto fitbitTool = std::dynamic_pointer_cast<const WearableSyncTool>(syncFitbitTool(fitbit));
    const struct {
        QJsonObject arguments;
        int whoop;
        int fitbit;
    } cases[] = {
        {{}, 14, 14},
        {{{"days", 500}}, 90, 30},
        {{{"days", 7.9}}, 7, 7},
        {{{"days", "30"}}, 30, 30},
        {{{"days", 0}}, 1, 1},
        {{{"days", -3}}, 1, 1},
        {{{"days", "inf"}}, 14, 14},
        {{{"days", 1e300}}, 90, 30},
        {{{"days", "a week"}}, 14, 14},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(whoopTool->daysOf(c.arguments), c.whoop) << QJsonDocument(c.arguments).toJson().toStdString();
        EXPECT_EQ(fitbitTool->daysOf(c.arguments), c.fitbit) << QJsonDocument(c.arguments).toJson().toStdString();
    }
    for (const ToolPtr &tool : wearableTools(whoop, fitbit)) {
        EXPECT_TRUE(ToolCatalogue::check(*tool)) << tool->name().toStdString();
        EXPECT_EQ(tool->schema(), QJsonDocument::fromJson(R"({"type":"object","properties":{"days":{"type":"integer"}}})").object());
        EXPECT_FALSE(tool->confirmation({}).value());
    }
    EXPECT_EQ(whoopTool->name(), QStringLiteral("sync_whoop"));
    EXPECT_EQ(fitbitTool->description(),
              QStringLiteral("Fetch the latest Fitbit steps, resting heart rate, HRV, sleep, blood oxygen and weight."));
}

TEST(WearableTools, ReplyWithTheCountOrTheSyncsFailure)
{
    test::FakeWearables fake;
    fake.write(QJsonObject{{QStringLiteral("tokens"), QJsonArray{QStringLiteral("tok-1")}},
                           {QStringLiteral("generate"), QJsonObject{{QStringLiteral("days"), 20}, {QStringLiteral("end"), QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddT06:00:00Z"))}}}});
    QNetworkAccessManager network;
    auto store = std::make_shared<health::HealthStore>(std::nullopt);
    WhoopSync whoop(setupFor("WHOOP", fake.url(), network, store));
    const ToolPtr tool = syncWhoopTool(whoop);
    test::FakeToolContext context;
    const auto reply = test::await(tool->run(QJsonObject{{QStringLiteral("days"), "3"}}, context));
    ASSERT_TRUE(reply) << reply.error().message.toStdString();
    const int values = int(store->data().metrics.size() + store->data().workouts.size());
    EXPECT_GT(values, 0);
    EXPECT_EQ(reply->text, QStringLiteral("{\"values\":%1}").arg(values));
    EXPECT_TRUE(context.shown.isEmpty());
    EXPECT_TRUE(context.asked.isEmpty());
    // Three days: the start of the window three days back.
    const QJsonObject query = fake.requestsTo(QStringLiteral("whoop.cycle")).value(0).value(QLatin1String("query")).toObject();
    const QDateTime start = QDateTime::fromString(query.value(QLatin1String("start")).toString(), Qt::ISODate);
    EXPECT_NEAR(double(start.secsTo(QDateTime::currentDateTimeUtc())), 3 * 86400.0, 120.0);

    SyncSetup cut = setupFor("WHOOP", fake.url(), network, store);
    cut.link.token = [] { return refused(); };
    WhoopSync refusedSync(cut);
    const auto failed = test::await(syncWhoopTool(refusedSync)->run({}, context));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, QStringLiteral("WHOOP needs you to connect again — Settings → Health → Connect WHOOP."));
}

TEST(WearableTools, ACallFromAnotherThreadRunsTheSyncOnItsOwn)
{
    test::FakeWearables fake;
    fake.write(QJsonObject{{QStringLiteral("tokens"), QJsonArray{QStringLiteral("tok-1")}}});
    QNetworkAccessManager network;
    auto store = std::make_shared<health::HealthStore>(std::nullopt);
    WhoopSync whoop(setupFor("WHOOP", fake.url(), network, store));
    const ToolPtr tool = syncWhoopTool(whoop);
    std::optional<std::expected<ToolReply, ToolError>> answer;
    std::thread caller([&] {
        test::FakeToolContext context;
        answer = test::await(tool->run({}, context));
    });
    while (!answer)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    caller.join();
    ASSERT_TRUE(*answer);
    EXPECT_EQ((*answer)->text, QStringLiteral("{\"values\":0}"));
    EXPECT_EQ(fake.requests().size(), 4);
}
