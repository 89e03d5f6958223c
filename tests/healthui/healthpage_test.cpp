// The health page's model (readiness and trends read on a worker, an older reading dropped,
// nothing applied after the shut-down) and the page itself in QML over a store with a few days.

#include "healthui/healthmodel.h"
#include "healthui/healthuiviews.h"

#include "app/settingsstore.h"
#include "healthstore/healthstore.h"
#include "support/finditem.h"
#include "support/testenv.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <atomic>

using namespace mivel;
using namespace mivel::health;

namespace {

struct Fixture {
    test::TempFolder folder;
    SettingsStore settings{folder.path(), QStringLiteral("test")};
    HealthStore store{folder.file(QStringLiteral("health.json")), &settings};
    QDateTime now = QDateTime(QDate::currentDate(), QTime(12, 0));

    HealthModel::Services services()
    {
        HealthModel::Services s;
        s.store = [this]() -> HealthStore & { return store; };
        s.now = [this] { return now; };
        return s;
    }
    // Five days up to today: recovery 60 then `recoveryToday`, HRV 50 then 58, resting heart rate
    // 52 then 49, sleep 7 h then 7.5 h.
    void fiveDays(double recoveryToday)
    {
        QList<DailyMetric> values;
        for (int back = 4; back >= 0; --back) {
            const QDateTime day = now.addDays(-back);
            const bool today = back == 0;
            values << DailyMetric{day, MetricKind::Recovery, today ? recoveryToday : 60, QStringLiteral("whoop")}
                   << DailyMetric{day, MetricKind::Hrv, today ? 58.0 : 50.0, QStringLiteral("whoop")}
                   << DailyMetric{day, MetricKind::RestingHR, today ? 49.0 : 52.0, QStringLiteral("whoop")}
                   << DailyMetric{day, MetricKind::Sleep, today ? 7.5 : 7.0, QStringLiteral("whoop")};
        }
        const std::expected<Merged, QString> merged = store.change([&](HealthEdit &e) { return e.addMetrics(values); });
        ASSERT_TRUE(merged.has_value());
        EXPECT_EQ(merged->added + merged->replaced, values.size());
    }
};

QVariantMap statOf(const HealthModel &model, const QString &key)
{
    for (const QVariant &stat : model.readiness().value(QStringLiteral("stats")).toList())
        if (stat.toMap().value(QStringLiteral("key")).toString() == key)
            return stat.toMap();
    return {};
}

QVariantMap trendOf(const HealthModel &model, const QString &key)
{
    for (const QVariant &trend : model.trends())
        if (trend.toMap().value(QStringLiteral("key")).toString() == key)
            return trend.toMap();
    return {};
}

TEST(HealthModel, AReloadReadsTheStoreOnAWorkerAndAppliesItOnce)
{
    Fixture f;
    f.fiveDays(72);
    HealthModel model(f.services());
    EXPECT_FALSE(model.loaded());
    int changes = 0;
    QObject::connect(&model, &HealthModel::changed, [&changes] { ++changes; });
    model.reload();
    EXPECT_TRUE(model.reloading());
    ASSERT_TRUE(test::waitUntil([&] { return model.loaded(); }));
    EXPECT_FALSE(model.reloading());
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(model.hasData());
    EXPECT_EQ(statOf(model, QStringLiteral("recovery")).value(QStringLiteral("value")).toString(), QStringLiteral("72"));
    EXPECT_EQ(statOf(model, QStringLiteral("hrv")).value(QStringLiteral("value")).toString(), QStringLiteral("58"));
    EXPECT_EQ(statOf(model, QStringLiteral("hrv")).value(QStringLiteral("usual")).toString(), QStringLiteral("usual 50 ms"));
    EXPECT_EQ(statOf(model, QStringLiteral("restingHR")).value(QStringLiteral("value")).toString(), QStringLiteral("49"));
    EXPECT_EQ(statOf(model, QStringLiteral("sleep")).value(QStringLiteral("value")).toString(), hoursText(7.5));
    const QVariantMap recovery = trendOf(model, QStringLiteral("recovery"));
    EXPECT_EQ(recovery.value(QStringLiteral("days")).toInt(), 5);
    EXPECT_EQ(recovery.value(QStringLiteral("values")).toList().constLast().toDouble(), 72);
    EXPECT_EQ(model.readiness().value(QStringLiteral("score")).isValid(),
              model.readiness().value(QStringLiteral("tier")).toString() != QStringLiteral("unknown"));
}

TEST(HealthModel, AnEmptyStoreSaysSo)
{
    Fixture f;
    HealthModel model(f.services());
    model.reload();
    ASSERT_TRUE(test::waitUntil([&] { return model.loaded(); }));
    EXPECT_FALSE(model.hasData());
    EXPECT_TRUE(model.trends().isEmpty());
    EXPECT_TRUE(model.readiness().value(QStringLiteral("stats")).toList().isEmpty());
    EXPECT_EQ(model.readiness().value(QStringLiteral("tier")).toString(), QStringLiteral("unknown"));
}

// Two readings in a row, the older one finishing last: what shows is the newer one's.
TEST(HealthModel, TheNewerReadingWinsWhicheverEndsLast)
{
    Fixture f;
    f.fiveDays(81);
    QSemaphore release;
    std::atomic_int calls = 0;
    HealthModel::Services services = f.services();
    services.store = [&f, &release, &calls]() -> HealthStore & {
        if (calls++ == 0)
            release.acquire(); // the first reading waits for the second to be applied
        return f.store;
    };
    HealthModel model(std::move(services));
    // Let the first reading go also when a check below fails (the model waits for it).
    const std::shared_ptr<void> letGo(nullptr, [&release](void *) { release.release(); });
    const QDateTime today = f.now;
    f.now = today.addYears(-1); // the first reading's day: nothing in its 30 days
    model.reload();
    // The first reading is held in the store before the second starts, whatever order a loaded
    // machine's pool would take them in.
    ASSERT_TRUE(test::waitUntil([&] { return calls.load() == 1; }));
    f.now = today;
    model.reload();
    ASSERT_TRUE(test::waitUntil([&] { return model.loaded(); }));
    EXPECT_EQ(statOf(model, QStringLiteral("recovery")).value(QStringLiteral("value")).toString(), QStringLiteral("81"));
    release.release();
    ASSERT_TRUE(test::waitUntil([&] { return !model.reloading(); }));
    EXPECT_TRUE(model.hasData());
    EXPECT_EQ(statOf(model, QStringLiteral("recovery")).value(QStringLiteral("value")).toString(), QStringLiteral("81"));
}

TEST(HealthModel, NothingIsAppliedAfterTheShutDown)
{
    Fixture f;
    f.fiveDays(72);
    HealthModel model(f.services());
    model.reload();
    model.shutDown();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(model.loaded());
    model.reload(); // read nothing once shut down
    EXPECT_FALSE(model.reloading());
}

// The page over a store with five days, and over an empty one.
TEST(HealthPage, ThePageShowsTheStoresNumbersOrSaysHowTheyComeIn)
{
    for (const bool withData : {true, false}) {
        SCOPED_TRACE(withData ? "five days" : "empty");
        Fixture f;
        if (withData)
            f.fiveDays(72);
        HealthModel model(f.services());
        model.reload();
        ASSERT_TRUE(test::waitUntil([&] { return model.loaded(); }));
        QQmlEngine engine;
        prepareHealthPage(engine);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/HealthArea/HealthPage.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        std::unique_ptr<QObject> page(component.createWithInitialProperties(
            {{QStringLiteral("health"), QVariant::fromValue<QObject *>(&model)}, {QStringLiteral("focusKey"), QStringLiteral("recovery")}}));
        ASSERT_TRUE(page) << component.errorString().toStdString();
        page->setProperty("width", 1000);
        page->setProperty("height", 800);
        EXPECT_EQ(page->property("focusKey").toString(), QString());
        QObject *recovery = test::findIn(page.get(), QStringLiteral("recoverySection"));
        QObject *empty = test::findIn(page.get(), QStringLiteral("healthEmpty"));
        ASSERT_NE(recovery, nullptr);
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(recovery->property("visible").toBool(), withData);
        EXPECT_EQ(empty->property("visible").toBool(), !withData);
        // No insights nor follow-ups handed in: their sections are left out.
        EXPECT_FALSE(test::findIn(page.get(), QStringLiteral("insightsSection"))->property("visible").toBool());
        EXPECT_FALSE(test::findIn(page.get(), QStringLiteral("followUpsSection"))->property("visible").toBool());
        if (withData) {
            QObject *tile = test::findIn(page.get(), QStringLiteral("stat_recovery"));
            ASSERT_NE(tile, nullptr);
            EXPECT_EQ(test::findIn(tile, QStringLiteral("statValue"))->property("text").toString(), QStringLiteral("72 %"));
        }
    }
}

} // namespace
