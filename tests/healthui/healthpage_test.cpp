// The health page's model (readiness and trends read on a worker, an older reading dropped,
// nothing applied after the shut-down) and the page itself in QML over a store with a few days.

#include "healthui/bodyhabitsmodel.h"
#include "healthui/followupscard.h"
#include "healthui/healthlink.h"
#include "coach/userprofile.h"
#include "healthui/healthmodel.h"
#include "healthui/healthuiviews.h"

#include "app/settingsstore.h"
#include "food/mealstore.h"
#include "healthstore/healthstore.h"
#include "support/dashboardpage.h"
#include "support/finditem.h"
#include "support/loadedpage.h"
#include "support/testenv.h"
#include "support/wait.h"
#include "ui/fakeappearancesettings.h"
#include "ui/graphite.h"
#include "ui/uiservices.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QJSValue>
#include <QPointer>
#include <QQmlIncubationController>
#include <QSemaphore>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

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
    // Two reports of LDL (150 then 170 mg/dL, high above 130) and one ferritin (12, low under 30).
    void bloodTests()
    {
        const auto lab = [this](const QString &key, const QString &name, double value, std::optional<double> low,
                                std::optional<double> high, int daysAgo, const QString &group) {
            LabMarker m;
            m.key = key;
            m.name = name;
            m.value = value;
            m.unit = QStringLiteral("mg/dL");
            m.low = low;
            m.high = high;
            m.date = now.addDays(-daysAgo);
            m.group = group;
            m.report = folder.file(daysAgo > 0 ? QStringLiteral("old.pdf") : QStringLiteral("new.pdf"));
            return m;
        };
        const auto stored = store.importMarkers({lab("ldl", "LDL", 150, std::nullopt, 130, 120, "Lipids"),
                                                 lab("ldl", "LDL", 170, std::nullopt, 130, 0, "Lipids"),
                                                 lab("ferritin", "Ferritin", 12, 30, 400, 0, "Vitamins & minerals")});
        ASSERT_TRUE(stored.has_value());
    }
    // A blood count panel of `n` markers measured now ("count_0" to "count_<n-1>").
    void bloodCount(int n)
    {
        QList<LabMarker> count;
        for (int i = 0; i < n; ++i) {
            LabMarker m;
            m.key = QStringLiteral("count_%1").arg(i);
            m.name = QStringLiteral("Count %1").arg(i);
            m.value = 5;
            m.unit = QStringLiteral("g/dL");
            m.date = now;
            m.group = QStringLiteral("Blood count");
            count << m;
        }
        ASSERT_TRUE(store.importMarkers(count).has_value());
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

// Nights of some days ago but nothing of last night or today rate no day: the today page has no
// stat row.
TEST(HealthPage, NoRatedDayNoStatRow)
{
    Fixture f;
    QList<DailyMetric> steps;
    for (int back = 6; back >= 3; --back)
        steps << DailyMetric{f.now.addDays(-back), MetricKind::Sleep, 7, QStringLiteral("phone")};
    ASSERT_TRUE(f.store.change([&](HealthEdit &e) { return e.addMetrics(steps); }).has_value());
    HealthModel model(f.services());
    model.reload();
    ASSERT_TRUE(test::waitUntil([&] { return model.loaded(); }));
    ASSERT_TRUE(model.hasData());
    ASSERT_EQ(model.readiness().value(QStringLiteral("tier")).toString(), QStringLiteral("unknown"));
    QQmlEngine engine;
    prepareHealthPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/HealthArea/HealthPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> page(component.createWithInitialProperties(
        {{QStringLiteral("health"), QVariant::fromValue<QObject *>(&model)}}));
    ASSERT_TRUE(page) << component.errorString().toStdString();
    page->setProperty("width", 1000);
    page->setProperty("height", 800);
    QObject *row = test::findIn(page.get(), QStringLiteral("statRow"));
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->property("visible").toBool());
}

// Weight the user keeps off their health pages stays out of "All measures"; shown otherwise.
TEST(HealthModel, HiddenWeightIsNoMeasure)
{
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "hidden" : "shown");
        Fixture f;
        f.fiveDays(70);
        ASSERT_TRUE(f.store.change([&](HealthEdit &e) {
            return e.addMetrics({DailyMetric{f.now, MetricKind::Weight, 72, QStringLiteral("scale")}});
        }).has_value());
        UserProfile profile = UserProfile::load(f.settings);
        profile.hideWeight = hidden;
        profile.save(f.settings);
        HealthModel::Services services = f.services();
        services.settings = &f.settings;
        HealthModel model(std::move(services));
        model.reload();
        ASSERT_TRUE(test::waitUntil([&] { return model.loaded(); }));
        QStringList measures;
        for (const QVariant &m : model.vitals().value(QStringLiteral("measures")).toList())
            measures << m.toMap().value(QStringLiteral("key")).toString();
        EXPECT_EQ(measures.contains(QStringLiteral("weight")), !hidden) << measures.join(u',').toStdString();
    }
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

// A change of the store reloads the model once the changes settle, only while the page shows;
// one that came while it was away reloads it when it comes back.
// Runs the event loop for `span`.
void spin(std::chrono::milliseconds span)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < span.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(HealthModel, StoreChangesReloadWhileThePageShows)
{
    Fixture f;
    HealthModel::Services services = f.services();
    services.settleMs = 30;
    HealthModel model(std::move(services));
    model.reload();
    ASSERT_TRUE(test::waitUntil([&] { return model.loaded() && !model.reloading(); }));
    int changes = 0;
    int readings = 0; // readings that ended
    QObject::connect(&model, &HealthModel::changed, [&changes] { ++changes; });
    QObject::connect(&model, &HealthModel::reloadingChanged, [&] { readings += model.reloading() ? 0 : 1; });

    f.fiveDays(72);
    model.storeChanged();
    QCoreApplication::processEvents();
    spin(std::chrono::milliseconds(120));
    EXPECT_EQ(changes, 0); // off screen: nothing read
    EXPECT_EQ(readings, 0);
    EXPECT_FALSE(model.hasData());

    model.setOnScreen(true); // back on screen: read once
    ASSERT_TRUE(test::waitUntil([&] { return changes == 1; }));
    EXPECT_EQ(readings, 1);
    EXPECT_TRUE(model.hasData());

    // Three changes in a row make one reading; it finds the figures shown, and tells nobody.
    for (int i = 0; i < 3; ++i)
        model.storeChanged();
    ASSERT_TRUE(test::waitUntil([&] { return readings == 2; }));
    spin(std::chrono::milliseconds(120));
    EXPECT_EQ(readings, 2);
    EXPECT_EQ(changes, 1);

    // Figures that moved are told, once.
    ASSERT_TRUE(f.store.change([&](HealthEdit &e) {
        return e.addMetrics({DailyMetric{f.now, MetricKind::Recovery, 81, QStringLiteral("whoop")}});
    }));
    model.storeChanged();
    model.storeChanged();
    ASSERT_TRUE(test::waitUntil([&] { return changes == 2; }));
    spin(std::chrono::milliseconds(120));
    EXPECT_EQ(readings, 3);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(statOf(model, QStringLiteral("recovery")).value(QStringLiteral("value")).toString(), QStringLiteral("81"));

    // A change just before the shut-down reads nothing afterwards.
    model.storeChanged();
    QCoreApplication::processEvents();
    model.shutDown();
    spin(std::chrono::milliseconds(120));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(readings, 3);
}

// The range is kept in "health.range": 7 and 90 as they are, anything else a month.
TEST(HealthModel, TheRangeIsKept)
{
    for (const auto &[stored, range] : {std::pair{0, 30}, {7, 7}, {14, 30}, {30, 30}, {90, 90}}) {
        Fixture f;
        if (stored != 0)
            f.settings.setValue(QStringLiteral("health.range"), stored);
        HealthModel::Services services = f.services();
        services.settings = &f.settings;
        HealthModel model(std::move(services));
        EXPECT_EQ(model.range(), range) << stored;
    }
    Fixture f;
    f.fiveDays(72);
    HealthModel::Services services = f.services();
    services.settings = &f.settings;
    HealthModel model(std::move(services));
    model.setRange(7);
    ASSERT_TRUE(test::waitUntil([&] { return model.loaded() && !model.reloading(); }));
    EXPECT_EQ(f.settings.doubleValue(QStringLiteral("health.range")), 7);
    EXPECT_EQ(model.vitals().value(QStringLiteral("range")).toInt(), 7);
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
        QObject *empty = test::findIn(page.get(), QStringLiteral("firstRunHero"));
        ASSERT_NE(recovery, nullptr);
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(recovery->property("visible").toBool(), withData);
        EXPECT_EQ(test::findIn(page.get(), QStringLiteral("statRow"))->property("visible").toBool(), withData);
        EXPECT_EQ(empty->property("visible").toBool(), !withData);
        // With nothing of the day to sum up, the headline says what the page is for.
        if (!withData)
            EXPECT_EQ(test::findIn(page.get(), QStringLiteral("headlineSubtitle"))->property("text").toString(),
                      QStringLiteral("Your blood tests and wearables, side by side"));
        // No insights nor follow-ups handed in: their sections are left out.
        EXPECT_FALSE(test::findIn(page.get(), QStringLiteral("insightsSection"))->property("visible").toBool());
        EXPECT_FALSE(test::findIn(page.get(), QStringLiteral("followUpsSection"))->property("visible").toBool());
        // Body & habits: the follow-ups card while "Health follow-ups" is on, the body habits
        // always; before anything is stored, neither (the first run shows the hero and food).
        {
            FollowUpsCardModel::Services cardServices;
            cardServices.store = [&f]() -> HealthStore & { return f.store; };
            cardServices.settings = &f.settings;
            FollowUpsCardModel card(std::move(cardServices));
            BodyHabitsModel::Services bodyServices;
            bodyServices.store = [&f]() -> HealthStore & { return f.store; };
            bodyServices.settings = &f.settings;
            BodyHabitsModel body(std::move(bodyServices));
            page->setProperty("followUps", QVariant::fromValue<QObject *>(&card));
            page->setProperty("bodyHabits", QVariant::fromValue<QObject *>(&body));
            model.setProperty("part", QStringLiteral("body"));
            QObject *followUps = test::findIn(page.get(), QStringLiteral("followUpsSection"));
            QObject *habits = test::findIn(page.get(), QStringLiteral("bodySection"));
            EXPECT_EQ(followUps->property("visible").toBool(), withData);
            EXPECT_EQ(habits->property("visible").toBool(), withData);
            f.settings.setValue(QStringLiteral("life.followUps"), false);
            EXPECT_FALSE(followUps->property("visible").toBool()) << "switched off in Settings › Life";
            EXPECT_EQ(habits->property("visible").toBool(), withData);
            f.settings.setValue(QStringLiteral("life.followUps"), true);
            EXPECT_EQ(followUps->property("visible").toBool(), withData);
            page->setProperty("followUps", QVariant());
            page->setProperty("bodyHabits", QVariant());
            model.setProperty("part", QStringLiteral("today"));
        }
        // While the latest numbers are on their way the headline says so, then sums up again.
        {
            QObject *subtitle = test::findIn(page.get(), QStringLiteral("headlineSubtitle"));
            ASSERT_NE(subtitle, nullptr);
            const QString summary = subtitle->property("text").toString();
            model.setHolding(true);
            EXPECT_EQ(subtitle->property("text").toString(), QStringLiteral("Getting your latest\u2026"));
            model.setHolding(false);
            EXPECT_EQ(subtitle->property("text").toString(), summary);
        }
        if (withData) {
            QObject *tile = test::findIn(page.get(), QStringLiteral("readinessTile"));
            ASSERT_NE(tile, nullptr);
            // The number counts up to the figure once the page shows.
            QObject *number = test::findIn(tile, QStringLiteral("readinessNumber"));
            EXPECT_TRUE(test::waitUntil([&] { return number->property("text").toString() == QLatin1String("72%"); }))
                << number->property("text").toString().toStdString();
            // Last night's sleep (7.5 h against the usual 7) reads as plain words, the longer night in green.
            const auto plainTexts = [](QObject *row) {
                QStringList words;
                for (QObject *child : row->children()) {
                    if (child->metaObject()->indexOfProperty("textFormat") < 0 || !child->property("visible").toBool())
                        continue;
                    EXPECT_EQ(child->property("textFormat").toInt(), 0) << child->property("text").toString().toStdString();
                    words << child->property("text").toString();
                }
                return words;
            };
            QObject *duration = test::findIn(page.get(), QStringLiteral("sleepDuration"));
            QObject *difference = test::findIn(page.get(), QStringLiteral("sleepDifference"));
            ASSERT_NE(duration, nullptr);
            ASSERT_NE(difference, nullptr);
            EXPECT_EQ(plainTexts(duration).join(QString()), QStringLiteral("7 h 30"));
            const QStringList versus = plainTexts(difference);
            ASSERT_EQ(versus.size(), 2);
            EXPECT_TRUE(versus.front().startsWith(u'+')) << versus.front().toStdString();
            EXPECT_EQ(versus.back(), QStringLiteral(" vs usual"));
            QObject *longer = nullptr;
            for (QObject *child : difference->children())
                if (child->property("text").toString() == versus.front())
                    longer = child;
            ASSERT_NE(longer, nullptr);
            EXPECT_EQ(longer->property("color").value<QColor>(), Graphite::good());
        }
    }
}


// Today's cards as the dashboard loads the health page, at the narrowest window and at the usual
// one: each card holds what it draws (the sleep columns, their usual night's key and the legend
// stay off the training card), no two cards meet, and a text cut short shows whole under the
// pointer (the contributors' names and the title, the food card's three macros).
TEST(HealthPage, TodaysCardsHoldWhatTheyDrawFromTheNarrowestWindowUp)
{
    Fixture f;
    f.fiveDays(81);
    // Seven nights of hours and minutes: the widest labels the sleep columns draw.
    QList<DailyMetric> nights;
    const QList<double> hours{6.2, 6.8, 7.1, 5.9, 6.05, 6.5, 6.45};
    for (qsizetype i = 0; i < hours.size(); ++i)
        nights << DailyMetric{f.now.addDays(-6 + i), MetricKind::Sleep, hours[i], QStringLiteral("whoop")};
    ASSERT_TRUE(f.store.change([&](HealthEdit &e) { return e.addMetrics(nights); }).has_value());
    food::MealStore meals(std::nullopt, std::nullopt, f.store.zone());
    food::Meal meal;
    meal.title = QStringLiteral("Lunch");
    meal.kind = food::Meal::Kind::Lunch;
    meal.date = f.now.addSecs(-3600);
    food::FoodItem item;
    item.name = QStringLiteral("Rice bowl");
    item.calories = 760;
    item.protein = 30;
    item.carbs = 120;
    item.fat = 20;
    meal.items << item;
    ASSERT_TRUE(meals.add(meal).has_value());
    HealthModel::Services services = f.services();
    services.meals = [&meals]() -> food::MealStore & { return meals; };
    HealthModel model(std::move(services));
    model.reload();
    ASSERT_TRUE(test::waitUntil([&] { return model.loaded(); }));
    for (const QSize size : {QSize(1040, 660), QSize(1320, 900)}) {
        SCOPED_TRACE(std::to_string(size.width()));
        QQmlEngine engine;
        prepareHealthPage(engine);
        test::LoadedPage loaded(engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/HealthArea/HealthPage.qml")),
                                {{QStringLiteral("health"), QVariant::fromValue<QObject *>(&model)}}, size);
        ASSERT_TRUE(loaded.problem().isEmpty()) << loaded.problem().toStdString();
        QQuickItem *page = loaded.page();
        const QStringList names{QStringLiteral("sleepColumns"), QStringLiteral("recoveryContributors"),
                                QStringLiteral("trainingCard"), QStringLiteral("foodCard")};
        QList<QQuickItem *> cards;
        ASSERT_TRUE(test::waitUntil([&] {
            cards.clear();
            for (const QString &name : names)
                if (auto *card = qobject_cast<QQuickItem *>(test::findIn(page, name)); card && test::shows(card))
                    cards << card;
            return cards.size() == names.size();
        })) << cards.size();
        QTest::qWait(100);
        for (qsizetype i = 0; i < cards.size(); ++i) {
            const QStringList outside = test::drawnOutside(cards[i]);
            EXPECT_TRUE(outside.isEmpty()) << outside.join(u'\n').toStdString();
            const QStringList cut = test::cutWithoutTheWhole(cards[i]);
            EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
            for (qsizetype j = i + 1; j < cards.size(); ++j)
                EXPECT_FALSE(test::meet(cards[i], cards[j])) << names[i].toStdString() << " meets " << names[j].toStdString();
        }
        // Each night's hours fit over its own column, clear of the next night's.
        QList<QQuickItem *> hours;
        const std::function<void(QQuickItem *)> gather = [&](QQuickItem *item) {
            if (item->objectName() == QLatin1String("hours") && test::shows(item))
                hours << item;
            for (QQuickItem *child : item->childItems())
                gather(child);
        };
        gather(cards[0]);
        ASSERT_GE(hours.size(), 3);
        for (QQuickItem *label : std::as_const(hours)) {
            const QRectF column = test::sceneRect(label->parentItem());
            const double drawn = label->property("contentWidth").toDouble();
            const double middle = test::sceneRect(label).center().x();
            EXPECT_GE(middle - drawn / 2, column.left() - 0.5) << test::described(label).toStdString();
            EXPECT_LE(middle + drawn / 2, column.right() + 0.5) << test::described(label).toStdString();
        }
        // The food card's macros each keep their own column.
        QList<QQuickItem *> macros;
        for (const char *name : {"macro_Protein", "macro_Carbs", "macro_Fat"}) {
            auto *macro = qobject_cast<QQuickItem *>(test::findIn(page, QString::fromLatin1(name)));
            ASSERT_NE(macro, nullptr) << name;
            macros << macro;
        }
        for (QQuickItem *macro : std::as_const(macros)) {
            const QRectF column = test::sceneRect(macro).adjusted(-0.5, -0.5, 0.5, 0.5);
            int texts = 0;
            const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
                if (!test::shows(item))
                    return;
                if (item->metaObject()->indexOfProperty("textFormat") >= 0) {
                    ++texts;
                    EXPECT_TRUE(column.contains(test::sceneRect(item))) << test::described(item).toStdString() << " past its column";
                }
                for (QQuickItem *child : item->childItems())
                    walk(child);
            };
            walk(macro);
            EXPECT_EQ(texts, 2) << "its name and its grams";
        }
    }
}

// The stat row's number shows 0 until the row shows, then counts up to the figure 0.15 s later
// (seen part-way), "%" only for a recovery; under Design.still or reduced motion it is the figure
// from the first frame.
TEST(HealthPage, TheStatRowsNumberCountsUpOnceShown)
{
    struct Case {
        const char *how;
        bool recovery;
        const char *zero;
        const char *figure;
    };
    for (const Case &c : {Case{"moving", true, "0%", "72%"}, Case{"moving", false, "0", "64"}, Case{"still", true, "", "72%"},
                          Case{"reduced motion", true, "", "72%"}}) {
        SCOPED_TRACE(std::string(c.how) + (c.recovery ? ", recovery" : ", readiness"));
        const bool still = QLatin1String(c.how) == QLatin1String("still");
        FakeAppearanceSettings appearance;
        appearance.setReduceMotion(QLatin1String(c.how) == QLatin1String("reduced motion"));
        UiServices::instance().setAppearance(&appearance);
        const std::shared_ptr<void> restore(nullptr, [](void *) { UiServices::instance().setAppearance(nullptr); });
        QQmlEngine engine;
        prepareHealthPage(engine);
        QQmlComponent component(&engine);
        component.setData(QByteArray("import QtQuick\nimport Mivel.Ui\nimport Mivel.HealthArea\n"
                                     "Item { property alias row: row\n  Design.still: ")
                              + (still ? "true" : "false") + "\n  StatRow { id: row; width: 1100 } }",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
        QObject *row = root->property("row").value<QObject *>();
        const double figure = c.recovery ? 72 : 64;
        row->setProperty("row", QVariantMap{{QStringLiteral("label"), c.recovery ? QStringLiteral("Recovery") : QStringLiteral("Readiness")},
                                            {QStringLiteral("figure"), figure},
                                            {QStringLiteral("recoveryShown"), c.recovery},
                                            {QStringLiteral("fraction"), figure / 100}});
        QObject *number = test::findIn(row, QStringLiteral("readinessNumber"));
        ASSERT_NE(number, nullptr);
        const auto text = [&] { return number->property("text").toString(); };
        if (QByteArray(c.zero).isEmpty()) {
            EXPECT_EQ(text(), QLatin1String(c.figure)) << "final from the first frame";
            continue;
        }
        QTest::qWait(300);
        EXPECT_EQ(text(), QLatin1String(c.zero)) << "nothing counts before the row shows";
        row->setProperty("shown", true);
        QTest::qWait(100);
        EXPECT_EQ(text(), QLatin1String(c.zero)) << "it waits 0.15 s";
        bool partWay = false;
        EXPECT_TRUE(test::waitUntil([&] {
            const QString now = text();
            partWay = partWay || (now != QLatin1String(c.zero) && now != QLatin1String(c.figure));
            return now == QLatin1String(c.figure);
        })) << text().toStdString();
        EXPECT_TRUE(partWay) << "it counts, not jumps";
    }
}

// The glow ring's track is its own dark grey under the rose arc, and the arc is drawn only once on.
TEST(HealthPage, TheGlowRingsTrackAndArc)
{
    QQmlEngine engine;
    prepareHealthPage(engine);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Mivel.HealthArea\nGlowRing { width: 178; height: 178; fraction: 0.72; value: 72 }",
                      QUrl());
    std::unique_ptr<QObject> ring(component.create());
    ASSERT_TRUE(ring) << component.errorString().toStdString();
    QObject *track = test::findIn(ring.get(), QStringLiteral("track"));
    ASSERT_NE(track, nullptr);
    QStringList strokes;
    for (QObject *child : track->findChildren<QObject *>())
        if (child->property("strokeColor").isValid())
            strokes << child->property("strokeColor").value<QColor>().name();
    EXPECT_EQ(strokes, QStringList{QStringLiteral("#2b2b30")});
    QObject *arc = test::findIn(ring.get(), QStringLiteral("arc"));
    ASSERT_NE(arc, nullptr);
    EXPECT_FALSE(arc->property("visible").toBool()) << "no arc before it is shown";
    ring->setProperty("shown", true);
    EXPECT_TRUE(test::waitUntil([&] { return ring->property("drawn").toDouble() > 0.71; }));
    EXPECT_EQ(test::findIn(ring.get(), QStringLiteral("ringValue"))->property("text").toString(), QStringLiteral("72"));
}

// The strain bar: yesterday's strain in its teal over the track, the suggested band in a deeper
// teal at a quarter.
TEST(HealthPage, TheStrainBarsColours)
{
    QQmlEngine engine;
    prepareHealthPage(engine);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Mivel.HealthArea\nStatRow { width: 1100 }", QUrl());
    std::unique_ptr<QObject> row(component.create());
    ASSERT_TRUE(row) << component.errorString().toStdString();
    row->setProperty("row", QVariantMap{{QStringLiteral("figure"), 72.0},
                                        {QStringLiteral("strain"), QVariantMap{{QStringLiteral("hasValue"), true},
                                                                               {QStringLiteral("text"), QStringLiteral("12.4")},
                                                                               {QStringLiteral("valueFraction"), 0.59},
                                                                               {QStringLiteral("lowFraction"), 10.0 / 21},
                                                                               {QStringLiteral("highFraction"), 14.0 / 21}}}});
    QObject *fill = test::findIn(row.get(), QStringLiteral("strainFill"));
    QObject *band = test::findIn(row.get(), QStringLiteral("strainBand"));
    ASSERT_NE(fill, nullptr);
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(fill->property("color").value<QColor>().name(), QStringLiteral("#14b8a6"));
    const QColor b = band->property("color").value<QColor>();
    EXPECT_EQ(b.name(), QStringLiteral("#0d9488"));
    EXPECT_NEAR(b.alphaF(), 0.25, 0.01);
}

// The headline's lines in the graphite palette's inks: the eyebrow tertiary, the day's words
// the near white, the week dimmer still, the summary secondary; all opaque.
TEST(HealthPage, TheHeadlinesInks)
{
    QQmlEngine engine;
    prepareHealthPage(engine);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Mivel.HealthArea\nHealthHeadline { width: 1100 }", QUrl());
    std::unique_ptr<QObject> headline(component.create());
    ASSERT_TRUE(headline) << component.errorString().toStdString();
    headline->setProperty("headline", QVariantMap{{QStringLiteral("eyebrow"), QStringLiteral("Health \u00b7 WHOOP")},
                                                  {QStringLiteral("words"), QStringLiteral("A steady day")},
                                                  {QStringLiteral("week"), QStringLiteral(" \u00b7 week 14")},
                                                  {QStringLiteral("subtitle"), QStringLiteral("7 h 05 asleep")}});
    const struct {
        const char *line;
        const char *ink;
    } kInks[] = {{"headlineEyebrow", "#ffa1a1aa"}, {"headlineWords", "#fff4f4f5"}, {"headlineWeek", "#ff6b6b73"},
                 {"headlineSubtitle", "#ffd4d4d8"}};
    for (const auto &[line, ink] : kInks) {
        QObject *text = test::findIn(headline.get(), QString::fromLatin1(line));
        ASSERT_NE(text, nullptr) << line;
        EXPECT_EQ(text->property("color").value<QColor>().name(QColor::HexArgb), QString::fromLatin1(ink)) << line;
    }
}

// In the dashboard the health page's column starts 22 below the section bar and ends 36 above
// the page's foot (the other pages' 4 and 40 are theirs).
TEST(HealthPage, ThePagesColumnInsets)
{
    Fixture f;
    HealthModel model(f.services());
    model.reload();
    ASSERT_TRUE(test::waitUntil([&] { return model.loaded(); }));
    QQmlEngine engine;
    prepareHealthPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/HealthArea/HealthPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> page(
        component.createWithInitialProperties({{QStringLiteral("health"), QVariant::fromValue<QObject *>(&model)}}));
    ASSERT_TRUE(page) << component.errorString().toStdString();
    page->setProperty("width", 1000);
    page->setProperty("height", 800);
    auto *flick = qobject_cast<QQuickItem *>(test::findIn(page.get(), QStringLiteral("pageFlick")));
    auto *headline = qobject_cast<QQuickItem *>(test::findIn(page.get(), QStringLiteral("healthHeadline")));
    ASSERT_NE(flick, nullptr);
    ASSERT_NE(headline, nullptr);
    auto *content = flick->property("contentItem").value<QQuickItem *>();
    ASSERT_NE(content, nullptr);
    EXPECT_DOUBLE_EQ(headline->mapToItem(content, QPointF(0, 0)).y(), 22);
    auto *column = qobject_cast<QQuickItem *>(test::findIn(page.get(), QStringLiteral("pageColumn")));
    ASSERT_NE(column, nullptr);
    EXPECT_DOUBLE_EQ(flick->property("contentHeight").toDouble() - (column->y() + column->implicitHeight()), 36);
}

// The contributors card sits its content as the bento's other cards do: 26 in from the sides,
// 24 from the top, and its waiting line is cut inside the card, never past it.
TEST(HealthPage, TheContributorsInsets)
{
    QQmlEngine engine;
    prepareHealthPage(engine);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Mivel.HealthArea\nRecoveryContributors { width: 220; height: 356 }", QUrl());
    std::unique_ptr<QObject> made(component.create());
    auto *card = qobject_cast<QQuickItem *>(made.get());
    ASSERT_TRUE(card) << component.errorString().toStdString();
    auto *title = qobject_cast<QQuickItem *>(test::findIn(card, QStringLiteral("contributorsTitle")));
    auto *empty = qobject_cast<QQuickItem *>(test::findIn(card, QStringLiteral("contributorsEmpty")));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(empty, nullptr);
    const QPointF at = title->mapToItem(card, QPointF(0, 0));
    EXPECT_DOUBLE_EQ(at.x(), 26);
    EXPECT_DOUBLE_EQ(at.y(), 24);
    const QRectF line = empty->mapRectToItem(card, QRectF(0, 0, empty->width(), empty->height()));
    EXPECT_LE(line.right(), card->width() - 26) << "the waiting line runs past the card's inset";
}

// A marker's key as focus opens the blood work with that row open; a chip asks for its marker.
TEST(HealthPage, AMarkersKeyOpensItsRowOnTheBloodWork)
{
    Fixture f;
    f.bloodTests();
    HealthModel model(f.services());
    model.reload();
    ASSERT_TRUE(test::waitUntil([&] { return model.loaded(); }));
    QQmlEngine engine;
    prepareHealthPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/HealthArea/HealthPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> page(component.createWithInitialProperties(
        {{QStringLiteral("health"), QVariant::fromValue<QObject *>(&model)}, {QStringLiteral("focusKey"), QStringLiteral("ferritin")}}));
    ASSERT_TRUE(page);
    page->setProperty("width", 1100);
    page->setProperty("height", 800);
    EXPECT_EQ(page->property("part").toString(), QStringLiteral("blood"));
    EXPECT_EQ(page->property("expanded").toString(), QStringLiteral("ferritin"));
    EXPECT_TRUE(test::findIn(page.get(), QStringLiteral("bloodSection"))->property("visible").toBool());
    EXPECT_FALSE(test::findIn(page.get(), QStringLiteral("recoverySection"))->property("visible").toBool());
    EXPECT_EQ(test::findIn(page.get(), QStringLiteral("bloodHeadline"))->property("text").toString(),
              QStringLiteral("2 to keep an eye on"));
    QObject *row = test::findIn(page.get(), QStringLiteral("row-ldl"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(test::findIn(row, QStringLiteral("markerValue"))->property("text").toString(), QStringLiteral("170"));
    EXPECT_EQ(test::findIn(row, QStringLiteral("statusPill"))->property("visible").toBool(), true);
    EXPECT_EQ(test::findIn(row, QStringLiteral("markerChange"))->property("text").toString(), QString::fromUtf8("\u25b2 13%"));
    EXPECT_FALSE(row->property("expanded").toBool());
    EXPECT_TRUE(test::findIn(page.get(), QStringLiteral("row-ferritin"))->property("expanded").toBool());
    // The LDL chip asks for LDL: its row opens, the ferritin one closes.
    QMetaObject::invokeMethod(test::findIn(page.get(), QStringLiteral("bloodWorkCard")), "open", Q_ARG(QString, QStringLiteral("ldl")));
    EXPECT_EQ(page->property("expanded").toString(), QStringLiteral("ldl"));
    EXPECT_FALSE(test::findIn(page.get(), QStringLiteral("row-ferritin"))->property("expanded").toBool());
    // The report files are gone from disk: no Open.
    EXPECT_FALSE(test::findIn(page.get(), QStringLiteral("openReport"))->property("visible").toBool());
    QStringList labels;
    for (const QVariant &p : page->property("parts").toList())
        labels << p.toMap().value(QStringLiteral("label")).toString();
    // Nothing for today: only the blood work is offered.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Blood work")}));
}

// A focus handed to the page before the store has been read waits on the model: the dashboard
// may make the page again meanwhile (it does at start), and the page made again opens the row.
TEST(HealthPage, AFocusHandedBeforeTheStoreIsReadReachesThePageMadeAgain)
{
    Fixture f;
    f.bloodTests();
    HealthModel model(f.services());
    QQmlEngine engine;
    prepareHealthPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/HealthArea/HealthPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    {
        std::unique_ptr<QObject> first(component.createWithInitialProperties(
            {{QStringLiteral("health"), QVariant::fromValue<QObject *>(&model)}, {QStringLiteral("focusKey"), QStringLiteral("ferritin")}}));
        ASSERT_TRUE(first) << component.errorString().toStdString();
    }
    std::unique_ptr<QObject> page(component.createWithInitialProperties(
        {{QStringLiteral("health"), QVariant::fromValue<QObject *>(&model)}, {QStringLiteral("width"), 1100},
         {QStringLiteral("height"), 800}}));
    ASSERT_TRUE(page) << component.errorString().toStdString();
    model.reload();
    ASSERT_TRUE(test::waitUntil([&] { return model.loaded(); }));
    EXPECT_TRUE(test::waitUntil([&] { return page->property("part").toString() == QLatin1String("blood"); }))
        << page->property("part").toString().toStdString();
    EXPECT_EQ(page->property("expanded").toString(), QStringLiteral("ferritin"));
}

// An opened marker shows its notes under the chart, from the store: what it is, the next test,
// what changed between its two tests, the supplement taken for it, and the disclaimer; a closed
// row builds none.
TEST(HealthPage, AnOpenedMarkerShowsItsNotesUnderTheChart)
{
    Fixture f;
    f.bloodTests();
    Supplement psyllium;
    psyllium.name = QStringLiteral("Psyllium husk");
    psyllium.dose = QStringLiteral("5 g");
    psyllium.started = f.now.addDays(-60);
    psyllium.marker = QStringLiteral("ldl");
    ASSERT_TRUE(f.store.change([&](HealthEdit &e) { return e.upsertSupplement(psyllium); }).has_value());
    HealthModel model(f.services());
    model.reload();
    ASSERT_TRUE(test::waitUntil([&] { return model.loaded(); }));
    const auto rowOf = [&](const QString &key) {
        for (const QVariant &panel : model.blood().value(QStringLiteral("panels")).toList())
            for (const QVariant &row : panel.toMap().value(QStringLiteral("markers")).toList())
                if (row.toMap().value(QStringLiteral("key")).toString() == key)
                    return row.toMap();
        return QVariantMap();
    };
    QQmlEngine engine;
    prepareHealthPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/HealthArea/MarkerRow.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> row(component.createWithInitialProperties(
        {{QStringLiteral("marker"), rowOf(QStringLiteral("ldl"))},
         {QStringLiteral("notes"), model.markerNotes().value(QStringLiteral("ldl"))},
         {QStringLiteral("expanded"), true},
         {QStringLiteral("width"), 900}}));
    ASSERT_TRUE(row);
    ASSERT_TRUE(test::waitUntil([&] { return test::findIn(row.get(), QStringLiteral("note_3")) != nullptr; }));
    const auto textOf = [&](const QString &note, const QString &part) {
        QObject *n = test::findIn(row.get(), note);
        return n ? test::findIn(n, part)->property("text").toString() : QString();
    };
    EXPECT_EQ(textOf(QStringLiteral("note_0"), QStringLiteral("noteTitle")),
              QString::fromUtf8("Cholesterol carried by LDL particles — the one most tied to heart risk."));
    EXPECT_EQ(textOf(QStringLiteral("note_1"), QStringLiteral("noteTitle")), QStringLiteral("Next test"));
    // A note's title and the closing line are drawn at their half sizes: laid out a pixel up and
    // scaled down.
    for (const auto &[text, size] : {std::pair{test::findIn(test::findIn(row.get(), QStringLiteral("note_1")), QStringLiteral("noteTitle")), 12.5},
                                     std::pair{test::findIn(row.get(), QStringLiteral("noteDisclaimer")), 10.5}}) {
        ASSERT_NE(text, nullptr);
        auto *label = text->property("label").value<QQuickItem *>();
        ASSERT_NE(label, nullptr) << text->objectName().toStdString() << " is drawn at a whole size";
        EXPECT_DOUBLE_EQ(label->property("font").value<QFont>().pixelSize() * label->scale(), size)
            << text->objectName().toStdString();
    }
    const QDate due = f.now.date().addMonths(3);
    EXPECT_EQ(textOf(QStringLiteral("note_1"), QStringLiteral("noteText")),
              QStringLiteral("Worth rechecking around ") + QLocale().toString(due, QStringLiteral("MMMM yyyy"))
                  + QStringLiteral(", or as your doctor advises."));
    EXPECT_EQ(textOf(QStringLiteral("note_2"), QStringLiteral("noteText")),
              QStringLiteral("Started Psyllium husk in ") + QLocale().monthName(psyllium.started.date().month()));
    EXPECT_EQ(textOf(QStringLiteral("note_3"), QStringLiteral("noteTitle")), QString::fromUtf8("Psyllium husk · 5 g"));
    // LDL was 150 before the start and 170 on the test two months after it.
    EXPECT_EQ(textOf(QStringLiteral("note_3"), QStringLiteral("noteText")),
              QString::fromUtf8("LDL 150 → 170 since you started it in ") + QLocale().monthName(psyllium.started.date().month()));
    EXPECT_EQ(test::findIn(row.get(), QStringLiteral("note_4")), nullptr);
    EXPECT_EQ(test::findIn(row.get(), QStringLiteral("noteDisclaimer"))->property("text").toString(),
              QStringLiteral("Mivel describes your results; it doesn't diagnose. Talk to your doctor about anything "
                             "outside the range."));
    // Closed, the row builds no notes.
    row->setProperty("expanded", false);
    EXPECT_TRUE(test::waitUntil([&] { return test::findIn(row.get(), QStringLiteral("markerNotes")) == nullptr; }));
}

// The page's own link: its focus read as the query item it is, never as a substring; "sync=1"
// anywhere in the query asks for the sync.
TEST(HealthLink, FocusIsAQueryItemAndSyncIsAskedAnywhere)
{
    const struct {
        const char *link;
        const char *dashboard;
        bool sync;
    } cases[] = {
        {"mivel://health", "mivel://dashboard?section=health", false},
        {"mivel://health?focus=vitamin%5Fd", "mivel://dashboard?section=health&focus=vitamin_d", false},
        {"mivel://health?focus=a%26section%3Dlife", "mivel://dashboard?section=health&focus=a%26section%3Dlife", false},
        {"mivel://health?sync=1&focus=blood", "mivel://dashboard?section=health&focus=blood", true},
        {"mivel://health?sync=0", "mivel://dashboard?section=health", false},
        {"mivel://health?sync=10", "mivel://dashboard?section=health", true},
        {"mivel://health?focus=sync=1", "mivel://dashboard?section=health&focus=sync%3D1", true},
        {"mivel://health?focus=blood&autosync=1", "mivel://dashboard?section=health&focus=blood", true},
    };
    for (const auto &c : cases) {
        const HealthLink link = healthLink(QUrl(QString::fromLatin1(c.link)));
        EXPECT_EQ(link.dashboard.toString(QUrl::FullyEncoded), QString::fromLatin1(c.dashboard)) << c.link;
        EXPECT_EQ(link.sync, c.sync) << c.link;
    }
}

// The reports' rows as the model gives them.
QVariantList reportsOf(const HealthModel &model)
{
    return model.blood().value(QStringLiteral("reports")).toList();
}

// Removing a report takes its values from every marker's history at once, only for a report whose
// file is on disk, can be undone from a notice in sight, and a save that fails says so and loses
// nothing.
TEST(HealthPage, AReportIsRemovedAtOnceAndComesBackWithUndo)
{
    Fixture f;
    f.bloodTests();
    // The newest report's file is on disk; the older one's is gone.
    f.folder.write(QStringLiteral("new.pdf"), "%PDF-1.4\n");
    HealthModel model(f.services());
    model.reload();
    ASSERT_TRUE(test::waitUntil([&] { return model.loaded(); }));
    ASSERT_EQ(reportsOf(model).size(), 2);
    const QSet<QUuid> ids = [&] {
        QSet<QUuid> out;
        for (const LabMarker &m : f.store.data().markers)
            out.insert(m.id);
        return out;
    }();

    QQmlEngine engine;
    prepareHealthPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/HealthArea/HealthPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    // In a window: the open row's chart is laid out.
    QQuickWindow window;
    window.resize(1100, 800);
    std::unique_ptr<QObject> page(component.createWithInitialProperties(
        {{QStringLiteral("health"), QVariant::fromValue<QObject *>(&model)}, {QStringLiteral("focusKey"), QStringLiteral("reports")},
         {QStringLiteral("width"), 1100}, {QStringLiteral("height"), 800}}));
    ASSERT_TRUE(page) << component.errorString().toStdString();
    qobject_cast<QQuickItem *>(page.get())->setParentItem(window.contentItem());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The newest report (today's LDL and ferritin): its trash removes at once.
    QObject *row = test::findIn(page.get(), QStringLiteral("report_0"));
    ASSERT_NE(row, nullptr);
    const auto press = [row](const char *name) {
        QObject *button = test::findIn(row, QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->property("visible").toBool()) << name;
        QMetaObject::invokeMethod(button, "clicked");
    };
    // LDL's row, open, draws both of its results; the chart follows every change of the blood work.
    model.setProperty("expanded", QStringLiteral("ldl"));
    const auto ldlPoints = [&] {
        QObject *points = test::findIn(test::findIn(page.get(), QStringLiteral("row-ldl")), QStringLiteral("markerPoints"));
        return points ? points->property("count").toInt() : -1;
    };
    ASSERT_TRUE(test::waitUntil([&] { return ldlPoints() == 2; })) << ldlPoints();
    {
        // The date axis's labels stay inside the chart.
        auto *chart = qobject_cast<QQuickItem *>(test::findIn(test::findIn(page.get(), QStringLiteral("row-ldl")),
                                                             QStringLiteral("markerChart")));
        ASSERT_NE(chart, nullptr);
        ASSERT_TRUE(test::waitUntil([&] { return chart->width() > 0; }));
        QList<QQuickItem *> dates;
        const std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
            for (QQuickItem *child : item->childItems()) {
                if (child->objectName() == QLatin1String("tickText"))
                    dates << child;
                collect(child);
            }
        };
        collect(chart);
        ASSERT_GE(dates.size(), 1);
        for (QQuickItem *date : dates) {
            const QRectF box = date->mapRectToItem(chart, QRectF(0, 0, date->width(), date->height()));
            EXPECT_GE(box.left(), 0) << date->property("text").toString().toStdString();
            EXPECT_LE(box.right(), chart->width()) << date->property("text").toString().toStdString();
        }
    }
    // The older report's file is gone from disk: neither Open nor Remove.
    {
        QObject *older = test::findIn(page.get(), QStringLiteral("report_1"));
        ASSERT_NE(older, nullptr);
        // Scrolled to the foot of the page, where the reports are drawn.
        QObject *flick = test::findIn(page.get(), QStringLiteral("pageFlick"));
        ASSERT_NE(flick, nullptr);
        flick->setProperty("contentY", std::max(0.0, flick->property("contentHeight").toDouble() - flick->property("height").toDouble()));
        ASSERT_TRUE(test::waitUntil([&] { return older->property("near").toBool(); }));
        EXPECT_FALSE(test::findIn(older, QStringLiteral("openReport"))->property("visible").toBool());
        EXPECT_FALSE(test::findIn(older, QStringLiteral("removeReport"))->property("visible").toBool());
    }
    EXPECT_TRUE(test::findIn(row, QStringLiteral("openReport"))->property("visible").toBool());
    {
        // A trash symbol alone, named for what it does, in the red of a destructive action.
        QObject *remove = test::findIn(row, QStringLiteral("removeReport"));
        EXPECT_EQ(remove->property("text").toString(), QString());
        EXPECT_EQ(remove->property("symbol").toString(), QStringLiteral("trash"));
        QQmlComponent red(&engine);
        red.setData("import QtQuick\nimport Mivel.Ui\nQtObject { property color red: Theme.red }", QUrl());
        std::unique_ptr<QObject> theme(red.create());
        ASSERT_TRUE(theme) << red.errorString().toStdString();
        QObject *symbol = nullptr;
        for (QObject *child : remove->findChildren<QObject *>())
            if (QByteArray(child->metaObject()->className()).startsWith("Symbol"))
                symbol = child;
        ASSERT_NE(symbol, nullptr);
        EXPECT_EQ(symbol->property("color").value<QColor>(), theme->property("red").value<QColor>());
        QObject *tip = nullptr;
        for (QObject *child : remove->findChildren<QObject *>())
            if (QByteArray(child->metaObject()->className()).contains("PlainToolTip"))
                tip = child;
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->property("text").toString(), QStringLiteral("Remove this report's values"));
    }
    press("removeReport");
    ASSERT_TRUE(test::waitUntil([&] { return !model.removing() && !model.reloading() && reportsOf(model).size() == 1; }));
    // Gone from the histories too: LDL keeps its older result, ferritin and its panel go.
    EXPECT_EQ(f.store.markers(QStringLiteral("ldl")).size(), 1);
    EXPECT_EQ(f.store.markers(QStringLiteral("ldl")).first().value, 150);
    EXPECT_TRUE(f.store.markers(QStringLiteral("ferritin")).isEmpty());
    QStringList panels;
    for (const QVariant &panel : model.blood().value(QStringLiteral("panels")).toList())
        panels << panel.toMap().value(QStringLiteral("name")).toString();
    EXPECT_EQ(panels, QStringList{QStringLiteral("Lipids")});
    EXPECT_TRUE(test::waitUntil([&] { return ldlPoints() == 1; })) << ldlPoints();
    QObject *notice = test::findIn(page.get(), QStringLiteral("healthRemoval"));
    ASSERT_TRUE(notice->property("visible").toBool());
    {
        // In sight where the user pressed the trash, at the foot of the view.
        auto *box = qobject_cast<QQuickItem *>(notice);
        auto *view = qobject_cast<QQuickItem *>(page.get());
        const QRectF at = box->mapRectToItem(view, QRectF(0, 0, box->width(), box->height()));
        EXPECT_GE(at.top(), view->height() / 2);
        EXPECT_LE(at.bottom(), view->height());
    }
    EXPECT_TRUE(test::findIn(notice, QStringLiteral("removalText"))->property("text").toString().startsWith(QStringLiteral("Removed 2 values")));
    {
        HealthStore onDisk(f.folder.file(QStringLiteral("health.json")));
        EXPECT_EQ(onDisk.data().markers.size(), 1); // saved
    }
    QObject *undo = test::findIn(notice, QStringLiteral("undoRemoval"));
    ASSERT_TRUE(undo->property("visible").toBool());
    QMetaObject::invokeMethod(undo, "clicked");
    ASSERT_TRUE(test::waitUntil([&] { return !model.removing() && !model.reloading() && reportsOf(model).size() == 2; }));
    QSet<QUuid> back;
    for (const LabMarker &m : HealthStore(f.folder.file(QStringLiteral("health.json"))).data().markers)
        back.insert(m.id);
    EXPECT_EQ(back, ids); // the same results, saved
    EXPECT_FALSE(undo->property("visible").toBool());
    EXPECT_TRUE(test::waitUntil([&] { return ldlPoints() == 2; })) << ldlPoints();
}

// With one result the open chart asks for another report over its middle; the result's point and
// its value stand wherever the value falls, and the line steps aside from them, inside the chart
// and clear of the date under the plot.
// The blood work's texts that don't fit their line, a lab's long name among them, are cut with
// their whole text under the pointer.
TEST(HealthPage, TheBloodWorksCutTextsShowWholeUnderThePointer)
{
    Fixture f;
    LabMarker m;
    m.key = QStringLiteral("ldl");
    m.name = QStringLiteral("LDL");
    m.value = 170;
    m.unit = QStringLiteral("mg/dL");
    m.high = 130;
    m.date = f.now;
    m.group = QStringLiteral("Lipids");
    m.report = f.folder.file(QStringLiteral("new.pdf"));
    m.lab = QStringLiteral("Laboratoire d'analyses de biologie médicale du centre hospitalier universitaire régional, "
                           "site principal, département de biochimie clinique et de toxicologie");
    ASSERT_TRUE(f.store.importMarkers({m}).has_value());
    f.folder.write(QStringLiteral("new.pdf"), "%PDF-1.4\n");
    HealthModel model(f.services());
    model.reload();
    ASSERT_TRUE(test::waitUntil([&] { return model.loaded(); }));
    QQmlEngine engine;
    prepareHealthPage(engine);
    test::LoadedPage loaded(engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/HealthArea/HealthPage.qml")),
                            {{QStringLiteral("health"), QVariant::fromValue<QObject *>(&model)},
                             {QStringLiteral("focusKey"), QStringLiteral("reports")}},
                            QSize(1040, 660));
    ASSERT_TRUE(loaded.problem().isEmpty()) << loaded.problem().toStdString();
    QQuickItem *page = loaded.page();
    QObject *row = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        row = test::findIn(page, QStringLiteral("report_0"));
        return row && row->property("near").toBool();
    }));
    QTest::qWait(100);
    const QStringList cut = test::cutTextsWithoutTip(page);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
}

TEST(HealthPage, TheAskForAnotherReportClearsTheOneResult)
{
    for (const double value : {21.0, 30.0, 65.0, 100.0, 140.0}) {
        SCOPED_TRACE(value);
        Fixture f;
        LabMarker m;
        m.key = QStringLiteral("vitamin_d");
        m.name = QStringLiteral("Vitamin D");
        m.value = value;
        m.unit = QStringLiteral("ng/mL");
        m.low = 30;
        m.high = 100;
        m.date = f.now.addDays(-3);
        m.group = QStringLiteral("Vitamins & minerals");
        ASSERT_TRUE(f.store.importMarkers({m}).has_value());
        HealthModel model(f.services());
        model.reload();
        ASSERT_TRUE(test::waitUntil([&] { return model.loaded(); }));
        QQmlEngine engine;
        prepareHealthPage(engine);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/HealthArea/HealthPage.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        QQuickWindow window;
        window.resize(1100, 800);
        std::unique_ptr<QObject> page(component.createWithInitialProperties(
            {{QStringLiteral("health"), QVariant::fromValue<QObject *>(&model)}, {QStringLiteral("focusKey"), QStringLiteral("vitamin_d")},
             {QStringLiteral("width"), 1100}, {QStringLiteral("height"), 800}}));
        ASSERT_TRUE(page) << component.errorString().toStdString();
        qobject_cast<QQuickItem *>(page.get())->setParentItem(window.contentItem());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QObject *row = test::findIn(page.get(), QStringLiteral("row-vitamin_d"));
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(row->property("expanded").toBool());
        auto *chart = qobject_cast<QQuickItem *>(test::findIn(row, QStringLiteral("markerChart")));
        ASSERT_NE(chart, nullptr);
        QQuickItem *label = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            label = qobject_cast<QQuickItem *>(test::findIn(row, QStringLiteral("markerPointValue")));
            return chart->width() > 0 && label && label->width() > 0;
        }));
        const auto box = [chart](QQuickItem *item) { return item->mapRectToItem(chart, QRectF(0, 0, item->width(), item->height())); };
        auto *ask = qobject_cast<QQuickItem *>(test::findIn(row, QStringLiteral("markerAnother")));
        ASSERT_NE(ask, nullptr);
        ASSERT_TRUE(ask->isVisible());
        EXPECT_EQ(ask->property("text").toString(), QStringLiteral("Add another report to see how Vitamin D changes over time."));
        const QRectF asked = box(ask);
        EXPECT_EQ(label->property("text").toString(), QString::number(value));
        EXPECT_FALSE(asked.intersects(box(label))) << "the value at " << box(label).y() << ", the line at " << asked.y();
        // The point: the value label's parent is the point's place, its dot 8 points across.
        const QPointF point = label->parentItem()->mapToItem(chart, QPointF(0, 0));
        EXPECT_FALSE(asked.intersects(QRectF(point.x() - 4, point.y() - 4, 8, 8))) << point.y();
        EXPECT_GE(asked.top(), 0);
        EXPECT_LE(asked.bottom(), chart->height());
        EXPECT_LE(std::abs(asked.center().x() - chart->width() / 2), 1);
        QList<QQuickItem *> dates;
        const std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
            for (QQuickItem *child : item->childItems()) {
                if (child->objectName() == QLatin1String("tickText"))
                    dates << child;
                collect(child);
            }
        };
        collect(chart);
        for (QQuickItem *date : dates)
            EXPECT_FALSE(asked.intersects(box(date))) << date->property("text").toString().toStdString();
    }
}

TEST(HealthModel, ARemovalWhoseSaveFailsSaysSoAndLosesNothing)
{
    test::TempFolder folder;
    const QString data = folder.file(QStringLiteral("data"));
    QDir().mkpath(data);
    HealthStore store(data + QStringLiteral("/health.json"));
    LabMarker m;
    m.key = QStringLiteral("ldl");
    m.name = QStringLiteral("LDL");
    m.value = 160;
    m.unit = QStringLiteral("mg/dL");
    m.date = QDateTime::currentDateTime().addDays(-3);
    m.group = QStringLiteral("Lipids");
    m.report = folder.file(QStringLiteral("report.pdf"));
    ASSERT_TRUE(store.importMarkers({m}).has_value());
    HealthModel::Services services;
    services.store = [&store]() -> HealthStore & { return store; };
    HealthModel model(std::move(services));
    model.reload();
    ASSERT_TRUE(test::waitUntil([&] { return model.loaded(); }));
    ASSERT_EQ(reportsOf(model).size(), 1);
    // The data folder is no longer one: every save fails.
    ASSERT_TRUE(QDir().rename(data, data + QStringLiteral(".kept")));
    folder.write(QStringLiteral("data"), "not a folder");
    model.removeReport(reportsOf(model).first().toMap().value(QStringLiteral("key")).toString());
    ASSERT_TRUE(test::waitUntil([&] { return !model.removing() && !model.reloading(); }));
    EXPECT_TRUE(model.removal().value(QStringLiteral("failed")).toBool());
    EXPECT_FALSE(model.removal().value(QStringLiteral("canUndo")).toBool());
    EXPECT_TRUE(model.removal().value(QStringLiteral("text")).toString().startsWith(QStringLiteral("The report's values couldn't be removed")));
    EXPECT_EQ(store.data().markers.size(), 1); // still here
    EXPECT_EQ(reportsOf(model).size(), 1);
    EXPECT_EQ(HealthStore(data + QStringLiteral(".kept/health.json")).data().markers.size(), 1);
}

// A focus on a marker scrolls its row into view, and so does the page the dashboard makes again
// when its window first opens (the focus key was taken by the first one).
TEST(HealthPage, AMarkersRowIsScrolledToAlsoOnThePageMadeAgain)
{
    Fixture f;
    f.bloodTests();
    // A long blood count panel above, so the ferritin row lies far below the first screen.
    f.bloodCount(14);
    HealthModel model(f.services());
    model.reload();
    ASSERT_TRUE(test::waitUntil([&] { return model.loaded(); }));
    QQmlEngine engine;
    prepareHealthPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/HealthArea/HealthPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    const auto make = [&](const QVariantMap &extra) {
        QVariantMap properties{{QStringLiteral("health"), QVariant::fromValue<QObject *>(&model)},
                               {QStringLiteral("width"), 1100},
                               {QStringLiteral("height"), 420}};
        properties.insert(extra);
        return std::unique_ptr<QObject>(component.createWithInitialProperties(properties));
    };
    // Where the row's top stands in the page, once the page has scrolled.
    const auto rowInView = [](QObject *page) {
        auto *item = qobject_cast<QQuickItem *>(page);
        auto *row = qobject_cast<QQuickItem *>(test::findIn(page, QStringLiteral("row-ferritin")));
        if (!item || !row || page->property("contentY").toDouble() <= 0)
            return false;
        const double y = row->mapToItem(item, QPointF(0, 0)).y();
        return y >= 0 && y < item->height();
    };
    std::unique_ptr<QObject> first = make({{QStringLiteral("focusKey"), QStringLiteral("ferritin")}});
    ASSERT_TRUE(first) << component.errorString().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return rowInView(first.get()); }));
    first.reset(); // the dashboard makes the page again
    std::unique_ptr<QObject> again = make({});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->property("part").toString(), QStringLiteral("blood"));
    EXPECT_TRUE(test::findIn(again.get(), QStringLiteral("row-ferritin"))->property("expanded").toBool());
    EXPECT_TRUE(test::waitUntil([&] { return rowInView(again.get()); }));
    // The dashboard's next pass reads the same results: no row is made again, the row stays.
    QObject *row = test::findIn(again.get(), QStringLiteral("row-ferritin"));
    int told = 0;
    QObject::connect(&model, &HealthModel::bloodChanged, [&told] { ++told; });
    model.reload();
    ASSERT_TRUE(test::waitUntil([&] { return !model.reloading(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(told, 0);
    EXPECT_EQ(test::findIn(again.get(), QStringLiteral("row-ferritin")), row);
    EXPECT_TRUE(rowInView(again.get()));
    // A supplement taken for it changes the open row's notes, not the results: the row stays and
    // its notes show the supplement.
    Supplement iron;
    iron.name = QStringLiteral("Iron bisglycinate");
    iron.dose = QStringLiteral("25 mg");
    iron.started = f.now.addDays(-20);
    iron.marker = QStringLiteral("ferritin");
    ASSERT_TRUE(f.store.change([&](HealthEdit &e) { return e.upsertSupplement(iron); }).has_value());
    model.reload();
    ASSERT_TRUE(test::waitUntil([&] { return !model.reloading(); }));
    const auto noteTitled = [&](const QString &title) {
        for (int i = 0; i < 8; ++i)
            if (QObject *note = test::findIn(row, QStringLiteral("note_%1").arg(i)))
                if (test::findIn(note, QStringLiteral("noteTitle"))->property("text").toString() == title)
                    return true;
        return false;
    };
    EXPECT_TRUE(test::waitUntil([&] { return noteTitled(QString::fromUtf8("Iron bisglycinate · 25 mg")); }));
    EXPECT_EQ(told, 0);
    EXPECT_EQ(test::findIn(again.get(), QStringLiteral("row-ferritin")), row);
}

// A row away from the view leaves the window: one the pointer was over, scrolled away and back
// after the pointer moved on, isn't drawn as hovered, and the page keeps its length meanwhile.
TEST(HealthPage, ARowScrolledAwayUnderThePointerComesBackUnhovered)
{
    Fixture f;
    f.bloodCount(60);
    HealthModel model(f.services());
    model.reload();
    ASSERT_TRUE(test::waitUntil([&] { return model.loaded(); }));
    QQmlEngine engine;
    prepareHealthPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/HealthArea/HealthPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(1000, 600);
    std::unique_ptr<QObject> made(component.createWithInitialProperties(
        {{QStringLiteral("health"), QVariant::fromValue<QObject *>(&model)}, {QStringLiteral("focusKey"), QStringLiteral("blood")}}));
    auto *page = qobject_cast<QQuickItem *>(made.get());
    ASSERT_NE(page, nullptr) << component.errorString().toStdString();
    page->setParentItem(window.contentItem());
    page->setSize(QSizeF(1000, 600));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QQuickItem *row = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        row = qobject_cast<QQuickItem *>(test::findIn(page, QStringLiteral("row-count_1")));
        return row && row->window() == &window && row->height() > 0;
    }));
    QObject *hover = nullptr;
    for (QObject *child : row->children())
        if (qstrcmp(child->metaObject()->className(), "QQuickHoverHandler") == 0)
            hover = child;
    ASSERT_NE(hover, nullptr);
    QTest::mouseMove(&window, row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
    ASSERT_TRUE(test::waitUntil([&] { return hover->property("hovered").toBool(); }));
    QQuickItem *flick = nullptr;
    for (QQuickItem *child : page->childItems())
        if (child->inherits("QQuickFlickable"))
            flick = child;
    ASSERT_NE(flick, nullptr);
    const double length = flick->property("contentHeight").toDouble();
    flick->setProperty("contentY", 2400);
    ASSERT_TRUE(test::waitUntil([&] { return row->window() == nullptr; }));
    EXPECT_DOUBLE_EQ(flick->property("contentHeight").toDouble(), length);
    QTest::mouseMove(&window, QPoint(990, 590));
    flick->setProperty("contentY", 0);
    ASSERT_TRUE(test::waitUntil([&] { return row->window() == &window; }));
    QTest::qWait(100);
    EXPECT_FALSE(hover->property("hovered").toBool());
}

// The engine's incubation, run only when a test says so.
class Steps : public QQmlIncubationController
{
};

// The first story card under `root`, and what it shows.
QObject *storyIn(QObject *root)
{
    auto *item = qobject_cast<QQuickItem *>(root);
    if (!item)
        return nullptr;
    if (item->objectName().startsWith(QStringLiteral("story_")))
        return item;
    for (QQuickItem *child : item->childItems())
        if (QObject *found = storyIn(child))
            return found;
    return nullptr;
}

QVariantMap storyShown(QObject *root)
{
    QObject *story = storyIn(root);
    QVariant value = story ? story->property("story") : QVariant();
    if (value.canConvert<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    return value.toMap();
}

// A part picked while it is still being made keeps being made between turns (none is finished at
// once) and holds the rest of the view meanwhile; once made, a part hidden keeps what it showed
// through a reading of new figures and shows them when it comes back.
TEST(HealthPage, APartStillBeingMadeHoldsItsRoomAndAHiddenPartCatchesUpWhenShown)
{
    Fixture f;
    f.fiveDays(72);
    HealthModel model(f.services());
    model.reload();
    ASSERT_TRUE(test::waitUntil([&] { return model.loaded(); }));
    QQmlEngine engine;
    Steps steps;
    engine.setIncubationController(&steps);
    prepareHealthPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/HealthArea/HealthPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> page(component.createWithInitialProperties(
        {{QStringLiteral("health"), QVariant::fromValue<QObject *>(&model)}, {QStringLiteral("width"), 1000}, {QStringLiteral("height"), 800}}));
    ASSERT_TRUE(page) << component.errorString().toStdString();
    ASSERT_EQ(page->property("part").toString(), QStringLiteral("today"));
    // Today's bento and insights are made between turns too: the bento's room is held meanwhile.
    auto *bento = qobject_cast<QQuickItem *>(test::findIn(page.get(), QStringLiteral("bentoSection")));
    ASSERT_NE(bento, nullptr);
    EXPECT_GT(steps.incubatingObjectCount(), 0);
    const double bentoRoom = bento->height();
    EXPECT_GT(bentoRoom, 700);
    for (int i = 0; i < 100000 && steps.incubatingObjectCount() > 0; ++i)
        steps.incubateFor(5);
    ASSERT_EQ(steps.incubatingObjectCount(), 0);
    EXPECT_EQ(bento->height(), bentoRoom);

    auto *section = qobject_cast<QQuickItem *>(test::findIn(page.get(), QStringLiteral("vitalsSection")));
    ASSERT_NE(section, nullptr);
    model.setProperty("part", QStringLiteral("sleep"));
    QObject *wait = test::findIn(section, QStringLiteral("partWait"));
    ASSERT_NE(wait, nullptr);
    EXPECT_GT(steps.incubatingObjectCount(), 0);
    EXPECT_EQ(storyIn(section), nullptr);
    EXPECT_TRUE(wait->property("visible").toBool());
    EXPECT_EQ(section->height(), 800);
    int turns = 0;
    for (; turns < 100000 && steps.incubatingObjectCount() > 0; ++turns)
        steps.incubateFor(1);
    EXPECT_GT(turns, 1);
    ASSERT_NE(storyIn(section), nullptr);
    EXPECT_FALSE(wait->property("visible").toBool());
    const QVariantMap before = storyShown(section);
    ASSERT_FALSE(before.isEmpty());

    // New figures while Today shows: the hidden part shows the old ones until it comes back.
    model.setProperty("part", QStringLiteral("today"));
    int changes = 0;
    QObject::connect(&model, &HealthModel::changed, [&changes] { ++changes; });
    ASSERT_TRUE(f.store.change([&](HealthEdit &e) {
        return e.addMetrics({DailyMetric{f.now, MetricKind::Hrv, 75, QStringLiteral("whoop")},
                             DailyMetric{f.now, MetricKind::RestingHR, 44, QStringLiteral("whoop")},
                             DailyMetric{f.now, MetricKind::Sleep, 8.5, QStringLiteral("whoop")}});
    }));
    model.reload();
    ASSERT_TRUE(test::waitUntil([&] { return changes == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(storyShown(section), before);
    model.setProperty("part", QStringLiteral("sleep"));
    EXPECT_NE(storyShown(section), before);
    EXPECT_EQ(steps.incubatingObjectCount(), 0);
}

} // namespace

namespace {

// The body part: nothing without readings; the cycle and the glucose card, with the month's
// steadiest meal and biggest rise, once the phone's readings and six meals are in.
TEST(HealthPage, TheBodyPartShowsTheCycleAndTheMealRisesOnlyWithReadings)
{
    Fixture f;
    food::MealStore meals(std::nullopt, std::nullopt, f.store.zone());
    HealthModel::Services services = f.services();
    services.meals = [&meals]() -> food::MealStore & { return meals; };
    HealthModel model(std::move(services));
    model.reload();
    ASSERT_TRUE(test::waitUntil([&] { return model.loaded(); }));
    EXPECT_TRUE(model.body().isEmpty());
    QQmlEngine engine;
    prepareHealthPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/HealthArea/HealthPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> page(component.createWithInitialProperties(
        {{QStringLiteral("health"), QVariant::fromValue<QObject *>(&model)}, {QStringLiteral("focusKey"), QStringLiteral("body")}}));
    ASSERT_TRUE(page) << component.errorString().toStdString();
    page->setProperty("width", 1100);
    page->setProperty("height", 800);
    const auto labels = [&page] {
        QStringList list;
        for (const QVariant &p : page->property("parts").toList())
            list << p.toMap().value(QStringLiteral("label")).toString();
        return list;
    };
    EXPECT_FALSE(labels().contains(QStringLiteral("Body & habits")));
    EXPECT_NE(page->property("part").toString(), QStringLiteral("body"));
    EXPECT_FALSE(test::findIn(page.get(), QStringLiteral("bodySection"))->property("visible").toBool());

    // Six meals of the last days, each with the sensor's readings around it, and three periods
    // 28 days apart, the last one 19 days ago.
    AppleBatch batch;
    const QList<double> rises{20, 12, 25, 30, 32, 15};
    for (qsizetype i = 0; i < rises.size(); ++i) {
        food::Meal meal;
        meal.title = i == 1 ? QStringLiteral("Porridge <b>& berries</b>") : QStringLiteral("Meal %1").arg(i);
        meal.kind = food::Meal::Kind::Lunch;
        meal.date = f.now.addDays(-6 + i).addSecs(-3600 * 4);
        food::FoodItem item;
        item.name = meal.title;
        item.calories = 400;
        meal.items << item;
        ASSERT_TRUE(meals.add(meal).has_value());
        batch.readings << HealthReading{QStringLiteral("glucose"), meal.date.addSecs(-600), 100, std::nullopt, QStringLiteral("Apple Health")};
        for (int k = 1; k <= 8; ++k)
            batch.readings << HealthReading{QStringLiteral("glucose"), meal.date.addSecs(k * 900), k == 2 ? 100 + rises[i] : 100,
                                            std::nullopt, QStringLiteral("Apple Health")};
    }
    for (const int start : {75, 47, 19})
        for (int d = 0; d < 5; ++d)
            batch.readings << HealthReading{QStringLiteral("menstruation"), f.now.addDays(-start + d).addSecs(-3600), 1,
                                            std::nullopt, QStringLiteral("Apple Health")};
    ASSERT_TRUE(f.store.change([&](HealthEdit &e) { return e.importAppleHealth(batch, f.now); }).has_value());
    model.reload();
    ASSERT_TRUE(test::waitUntil([&] { return !model.body().isEmpty(); }));
    EXPECT_TRUE(labels().contains(QStringLiteral("Body & habits")));
    page->setProperty("focusKey", QStringLiteral("body"));
    EXPECT_EQ(page->property("part").toString(), QStringLiteral("body"));
    EXPECT_TRUE(test::findIn(page.get(), QStringLiteral("bodySection"))->property("visible").toBool());
    EXPECT_TRUE(test::findIn(page.get(), QStringLiteral("cycleCard"))->property("visible").toBool());
    EXPECT_EQ(test::findIn(page.get(), QStringLiteral("cycleTitle"))->property("text").toString(),
              QStringLiteral("Day 20 of about 28 \u00B7 Luteal phase"));
    EXPECT_TRUE(test::findIn(page.get(), QStringLiteral("cycleDetail"))->property("text").toString().endsWith(
        QStringLiteral("lighter sessions are fine.")));
    QObject *glucose = test::findIn(page.get(), QStringLiteral("glucoseCard"));
    ASSERT_NE(glucose, nullptr);
    EXPECT_TRUE(glucose->property("visible").toBool());
    EXPECT_EQ(test::findIn(glucose, QStringLiteral("timeInRange"))->property("text").toString(), QStringLiteral("100%"));
    QObject *rises0 = test::findIn(glucose, QStringLiteral("mealRises"));
    EXPECT_TRUE(rises0->property("visible").toBool());
    EXPECT_EQ(rises0->property("text").toString(),
              QStringLiteral("Steadiest: Porridge <b>& berries</b> (+12) \u00B7 biggest rise: Meal 4 (+32)"));
    EXPECT_EQ(rises0->property("textFormat").toInt(), 0) << "a meal's name is plain text";
    EXPECT_FALSE(test::findIn(glucose, QStringLiteral("glucoseChart"))->property("line").toString().isEmpty());
}

} // namespace

// A training insight's detail and what it rests on are drawn at their half sizes (laid out a
// pixel up and scaled down), beside the title at its whole size.
TEST(TrainingInsightCard, TheDetailAndTheBasisAtTheirHalfSizes)
{
    QQmlEngine engine;
    prepareHealthPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/HealthArea/TrainingInsightCard.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    const QVariantMap insight{{QStringLiteral("symbol"), QStringLiteral("bolt.heart.fill")},
                              {QStringLiteral("tint"), QStringLiteral("#22C55E")},
                              {QStringLiteral("title"), QStringLiteral("You bounce back well from hard days")},
                              {QStringLiteral("detail"), QStringLiteral("Your HRV is back to usual a day after a hard session.")},
                              {QStringLiteral("basis"), QStringLiteral("From 12 hard days")}};
    std::unique_ptr<QObject> card(component.createWithInitialProperties({{QStringLiteral("insight"), insight}, {QStringLiteral("width"), 600}}));
    ASSERT_TRUE(card);
    for (const auto &[name, size] : {std::pair{"insightDetail", 12.5}, std::pair{"insightBasis", 10.5}}) {
        SCOPED_TRACE(name);
        QObject *text = test::findIn(card.get(), QString::fromLatin1(name));
        ASSERT_NE(text, nullptr);
        auto *label = text->property("label").value<QQuickItem *>();
        ASSERT_NE(label, nullptr) << "drawn at a whole size";
        EXPECT_DOUBLE_EQ(label->property("font").value<QFont>().pixelSize() * label->scale(), size);
    }
}
