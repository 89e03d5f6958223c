// The health area's insights and nudges as the root and the scheduler reach them: the nudges'
// refresh tells a due recheck through the area's queue once, the insights' refresh builds the
// day table off the main thread, a change of the store schedules a refresh once its hook is
// set, Settings › Health carries the nudges' switches, and the shut-down leaves nothing waiting.
#include "shell/healtharea.h"

#include "app/settingsstore.h"
#include "healthstore/healthinsights.h"
#include "healthstore/healthnudges.h"
#include "healthstore/healthstore.h"
#include "platform/memorysecretstore.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QSet>
#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

const AreaRefresh *refreshNamed(const QList<AreaRefresh> &refreshes, const QString &name)
{
    for (const AreaRefresh &refresh : refreshes)
        if (refresh.name == name)
            return &refresh;
    return nullptr;
}

TEST(HealthArea, TheInsightsAndNudgesRunOnTheSchedulersRefreshes)
{
    TempFolder folder;
    SettingsStore settings(folder.path(), "test");
    HealthArea::Parts parts{settings, std::make_shared<MemorySecretStore>(), folder.path(), true, {}, {}};
    parts.signInPort = 0;
    HealthArea area(std::move(parts));
    QList<HealthNotice> posted;
    QSet<QString> told;
    area.useNotices([&](const HealthNotice &notice, const QDateTime &) {
        if (told.contains(notice.key))
            return false;
        posted.append(notice);
        told.insert(notice.key);
        return true;
    });
    area.useNoticeTold([&](const QString &key) { return told.contains(key); });

    const QDateTime now = QDateTime(QDate(2026, 7, 10), QTime(11, 0));
    health::LabMarker ldl;
    ldl.key = QStringLiteral("ldl");
    ldl.name = QStringLiteral("LDL cholesterol");
    ldl.value = 4.1;
    ldl.high = 3.0;
    ldl.unit = QStringLiteral("mmol/L");
    ldl.date = now.addMonths(-4);
    ASSERT_TRUE(area.store().importMarkers({ldl}));

    const QList<AreaRefresh> refreshes = area.refreshes();
    const AreaRefresh *nudges = refreshNamed(refreshes, QStringLiteral("health nudges"));
    const AreaRefresh *insights = refreshNamed(refreshes, QStringLiteral("health insights"));
    ASSERT_TRUE(nudges && insights);
    EXPECT_LE(nudges->every.count(), 60) << "every check of the scheduler";
    EXPECT_EQ(insights->every, std::chrono::hours(3));

    await(nudges->run(now));
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].key, QStringLiteral("health:retest:ldl|") + QString::number(ldl.date.toSecsSinceEpoch()));
    EXPECT_EQ(posted[0].title, QStringLiteral("Time to recheck LDL cholesterol?"));
    await(nudges->run(now.addSecs(60)));
    EXPECT_EQ(posted.size(), 1);

    health::HealthInsights *model = area.insights();
    ASSERT_NE(model, nullptr);
    QSignalSpy refreshed(model, &health::HealthInsights::refreshed);
    await(insights->run(now));
    ASSERT_TRUE(refreshed.wait(10000));
    EXPECT_EQ(model->days().size(), health::kInsightDays);
    EXPECT_FALSE(model->noForecast().isEmpty()) << "no history: no forecast, and why";

    // Once the launch step has hooked the store, its changes schedule a refresh.
    for (AreaStep &step : area.steps())
        if (step.name == QStringLiteral("health insights"))
            step.run();
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_TRUE(area.store().addLog(health::HealthLog{QUuid::createUuid(), QStringLiteral("water"), 250, std::nullopt,
                                                      QDateTime::currentDateTime()}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(model->pendingDelaySeconds().has_value());

    QObject page;
    const QList<AreaSettingsTab> tabs = area.settingsTabs();
    ASSERT_EQ(tabs.size(), 2);
    // Settings › Food: the photo model's field writes its setting; with no engine handed in, it
    // says photos can't be read.
    EXPECT_EQ(tabs[1].id, QStringLiteral("food"));
    QObject *food = tabs[1].properties(&page).value(QStringLiteral("food")).value<QObject *>();
    ASSERT_NE(food, nullptr);
    QMetaObject::invokeMethod(food, "setPhotoModel", Q_ARG(QString, QStringLiteral(" llava:7b ")));
    EXPECT_EQ(settings.stringValue(QStringLiteral("food.photoModel")), QStringLiteral("llava:7b"));
    EXPECT_TRUE(food->property("place").toString().contains(QStringLiteral("can't be read")));
    QObject *switches = tabs[0].properties(&page).value(QStringLiteral("nudges")).value<QObject *>();
    ASSERT_NE(switches, nullptr);
    EXPECT_TRUE(switches->property("breaks").toBool());
    EXPECT_FALSE(switches->property("dinnersOffered").toBool()) << "no meal log here";

    area.shutDown();
    EXPECT_FALSE(model->pendingDelaySeconds().has_value());
}

} // namespace
