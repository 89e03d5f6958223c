// The ways into the health page and its frame: the wearables' Sync (shown as a wearable comes,
// each one's count or failure), the first-run hero's three tiles, the sleep part's export import,
// the privacy note under every part, the floating part bar, the health art, and a focus key that
// brings its block to the top; an open marker chart's bubble and value axis; the vitals' life marks.

#include "healthui/bodyhabitsmodel.h"
#include "healthui/followupscard.h"
#include "healthui/healthdrops.h"
#include "healthui/healthmodel.h"
#include "healthui/healthuiviews.h"

#include "app/settingsstore.h"
#include "food/mealstore.h"
#include "healthstore/followups.h"
#include "healthstore/healthinsights.h"
#include "healthstore/healthstore.h"
#include "platform/fakefilepicker.h"
#include "training/strengthlog.h"
#include "support/finditem.h"
#include "support/testenv.h"
#include "support/wait.h"

#include <QCoro/QCoroSignal>
#include <QColor>
#include <QFile>
#include <QTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::health;

namespace {

const QString kImporting = QString::fromUtf8("Importing Apple Health — big exports take a minute…");

struct Ways {
    test::TempFolder folder;
    SettingsStore settings{folder.path(), QStringLiteral("test")};
    HealthStore store{folder.file(QStringLiteral("health.json")), &settings};
    QDateTime now = QDateTime(QDate::currentDate(), QTime(12, 0));
    QStringList wearables;
    // Each wearable's sync: how many values it stored, or its failure.
    std::map<QString, std::expected<int, QString>> syncs;
    QStringList synced;
    int settingsOpened = 0;
    QStringList imported; // the exports the page started
    std::expected<QString, QString> importOutcome = QStringLiteral("Imported 3 days from Apple Health.");
    // Each import runs until its gate's timer is started.
    std::vector<std::unique_ptr<QTimer>> importGates;
    HealthInsights insights{HealthInsights::Services{}};
    std::unique_ptr<HealthModel> model;
    std::unique_ptr<HealthDrops> drops;
    std::shared_ptr<FakeFilePicker> picker = std::make_shared<FakeFilePicker>();
    std::unique_ptr<food::MealStore> meals; // with `withMeals` only

    explicit Ways(bool withMeals = false)
    {
        HealthModel::Services s;
        s.store = [this]() -> HealthStore & { return store; };
        if (withMeals) {
            meals = std::make_unique<food::MealStore>(folder.file(QStringLiteral("meals.json")), std::nullopt, store.zone());
            s.meals = [this]() -> food::MealStore & { return *meals; };
        }
        s.now = [this] { return now; };
        s.wearables = [this] { return wearables; };
        s.sync = [this](QString name) -> QCoro::Task<std::expected<int, QString>> {
            synced << name;
            co_return syncs.at(name);
        };
        s.openSettings = [this] { ++settingsOpened; };
        s.insights = &insights;
        model = std::make_unique<HealthModel>(std::move(s));
        HealthDrops::Services d;
        d.store = [this]() -> HealthStore & { return store; };
        d.importExport = [this](QString path) {
            imported << path;
            importGates.push_back(std::make_unique<QTimer>());
            importGates.back()->setSingleShot(true);
            return ExportRun{[](QTimer *gate, std::expected<QString, QString> outcome) -> QCoro::Task<std::expected<QString, QString>> {
                                 co_await qCoro(gate, &QTimer::timeout);
                                 co_return outcome;
                             }(importGates.back().get(), importOutcome),
                             {}};
        };
        drops = std::make_unique<HealthDrops>(*model, std::move(d));
        drops->useFilePicker(picker);
    }
    ~Ways()
    {
        drops->shutDown();
        drops.reset();
        importGates.clear();
        model->shutDown();
    }

    QString file(const QString &name)
    {
        const QString path = folder.file(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PK\x03\x04");
        return path;
    }
    // A week of sleep, recovery and heart values up to today.
    void week()
    {
        QList<DailyMetric> values;
        for (int back = 6; back >= 0; --back) {
            const QDateTime day = now.addDays(-back);
            values << DailyMetric{day, MetricKind::Recovery, 60.0 + back, QStringLiteral("WHOOP")}
                   << DailyMetric{day, MetricKind::Hrv, 50.0 + back, QStringLiteral("WHOOP")}
                   << DailyMetric{day, MetricKind::RestingHR, 52.0, QStringLiteral("WHOOP")}
                   << DailyMetric{day, MetricKind::Sleep, 7.0, QStringLiteral("WHOOP")}
                   << DailyMetric{day, MetricKind::Steps, 8000.0 + back, QStringLiteral("Apple Health")};
        }
        ASSERT_TRUE(store.change([&](HealthEdit &e) { return e.addMetrics(values); }).has_value());
    }
    std::unique_ptr<QObject> page(QQmlEngine &engine, const QVariantMap &extra = {})
    {
        prepareHealthPage(engine);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/HealthArea/HealthPage.qml")));
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
        QVariantMap properties{{QStringLiteral("health"), QVariant::fromValue<QObject *>(model.get())},
                               {QStringLiteral("drops"), QVariant::fromValue<QObject *>(drops.get())},
                               {QStringLiteral("width"), 1100},
                               {QStringLiteral("height"), 800}};
        properties.insert(extra);
        std::unique_ptr<QObject> made(component.createWithInitialProperties(properties));
        EXPECT_TRUE(made) << component.errorString().toStdString();
        return made;
    }
    void load()
    {
        model->reload();
        ASSERT_TRUE(test::waitUntil([&] { return model->loaded(); }));
    }
};

// Every item of that name under `item`, in the visual tree's order, each once.
void allIn(QObject *object, const QString &name, QList<QObject *> &found)
{
    if (object->objectName() == name && !found.contains(object))
        found << object;
    if (auto *item = qobject_cast<QQuickItem *>(object))
        for (QQuickItem *child : item->childItems())
            allIn(child, name, found);
}

bool shown(QObject *page, const char *name)
{
    QObject *found = test::findIn(page, QString::fromLatin1(name));
    return found && found->property("visible").toBool();
}

} // namespace

TEST(HealthSync, TheButtonComesWithAWearableAndEachOneSaysItsCountOrFailure)
{
    Ways w;
    w.load();
    QQmlEngine engine;
    std::unique_ptr<QObject> page = w.page(engine);
    ASSERT_TRUE(page);
    EXPECT_FALSE(w.model->canSync());
    EXPECT_FALSE(shown(page.get(), "syncButton"));
    // A wearable connected: the model tells it at once, and the button shows.
    QSignalSpy told(w.model.get(), &HealthModel::syncChanged);
    w.wearables = {QStringLiteral("WHOOP")};
    w.model->wearablesChanged();
    EXPECT_EQ(told.count(), 1);
    EXPECT_TRUE(w.model->canSync());
    EXPECT_TRUE(shown(page.get(), "syncButton"));
    w.model->wearablesChanged(); // nothing changed: nothing told
    EXPECT_EQ(told.count(), 1);

    const struct {
        const char *name;
        QStringList wearables;
        std::map<QString, std::expected<int, QString>> syncs;
        const char *message;
        bool failed;
    } cases[] = {
        {"WHOOP alone", {QStringLiteral("WHOOP")}, {{QStringLiteral("WHOOP"), 12}}, "WHOOP 12 values", false},
        {"WHOOP fails, Fitbit stores",
         {QStringLiteral("WHOOP"), QStringLiteral("Fitbit")},
         {{QStringLiteral("WHOOP"), std::unexpected(QStringLiteral("sign-in expired"))}, {QStringLiteral("Fitbit"), 12}},
         "WHOOP: sign-in expired · Fitbit 12 values", true},
        {"nothing new", {QStringLiteral("Fitbit")}, {{QStringLiteral("Fitbit"), 0}}, "Fitbit 0 values", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        w.wearables = c.wearables;
        w.syncs = c.syncs;
        w.synced.clear();
        QSignalSpy reloads(w.model.get(), &HealthModel::reloadingChanged);
        w.model->syncWearables();
        ASSERT_TRUE(test::waitUntil([&] { return w.model->message() == QString::fromUtf8(c.message); }))
            << w.model->message().toStdString();
        EXPECT_EQ(w.model->failed(), c.failed);
        EXPECT_EQ(w.synced, c.wearables);
        EXPECT_EQ(w.model->busy(), QString());
        EXPECT_GE(reloads.count(), 1);
        ASSERT_TRUE(test::waitUntil([&] { return !w.model->reloading(); }));
    }
}

TEST(HealthFirstRun, TheHeroOffersABloodTestAWearableAndThePhonesExport)
{
    Ways w;
    w.load();
    QQmlEngine engine;
    std::unique_ptr<QObject> page = w.page(engine);
    ASSERT_TRUE(page);
    ASSERT_TRUE(shown(page.get(), "firstRunHero"));
    QObject *hero = test::findIn(page.get(), QStringLiteral("firstRunHero"));
    EXPECT_EQ(test::findIn(hero, QStringLiteral("heroTitle"))->property("text").toString(), QStringLiteral("Your health, in one place"));
    EXPECT_EQ(test::findIn(hero, QStringLiteral("heroDetail"))->property("text").toString(),
              QStringLiteral("Blood tests, sleep, recovery and steps, read on this computer and compared over time."));
    for (const char *tile : {"heroBloodTest", "heroConnect", "heroImport"})
        EXPECT_TRUE(shown(hero, tile)) << tile;
    // On a wide page the tiles keep to 760, centred.
    auto *tiles = qobject_cast<QQuickItem *>(test::findIn(hero, QStringLiteral("heroTiles")));
    ASSERT_TRUE(tiles);
    EXPECT_GT(hero->property("width").toDouble(), 900);
    EXPECT_LE(tiles->width(), 760);
    EXPECT_GT(tiles->width(), 700);
    EXPECT_NEAR(tiles->mapToItem(qobject_cast<QQuickItem *>(hero), QPointF(tiles->width() / 2, 0)).x(),
                hero->property("width").toDouble() / 2, 1);
    EXPECT_TRUE(shown(page.get(), "privacyNote"));
    EXPECT_FALSE(shown(page.get(), "healthTabs"));

    // The second tile opens Settings › Health.
    ASSERT_TRUE(QMetaObject::invokeMethod(test::findIn(hero, QStringLiteral("heroConnect")), "clicked"));
    EXPECT_EQ(w.settingsOpened, 1);

    // The first asks the chooser for blood tests.
    w.picker->queue(FilePickAnswer{FilePickAnswer::Kind::Cancelled, {}});
    ASSERT_TRUE(QMetaObject::invokeMethod(test::findIn(hero, QStringLiteral("heroBloodTest")), "clicked"));
    ASSERT_TRUE(test::waitUntil([&] { return !w.drops->picking(); }));
    ASSERT_EQ(w.picker->requests().size(), 1);
    EXPECT_EQ(w.picker->requests().at(0).title, QStringLiteral("Add blood test"));

    // The third with two exports chosen imports both, one after the other, the busy line saying so.
    const QString first = w.file(QStringLiteral("export.zip"));
    const QString second = w.file(QStringLiteral("older.zip"));
    w.picker->queue(FilePickAnswer{FilePickAnswer::Kind::Chosen, {first, second}});
    ASSERT_TRUE(QMetaObject::invokeMethod(test::findIn(hero, QStringLiteral("heroImport")), "clicked"));
    ASSERT_TRUE(test::waitUntil([&] { return w.imported.size() == 1; }));
    EXPECT_FALSE(w.model->busy().isEmpty());
    ASSERT_EQ(w.picker->requests().size(), 2);
    const FilePickRequest &asked = w.picker->requests().at(1);
    EXPECT_TRUE(asked.multiple);
    ASSERT_FALSE(asked.filters.isEmpty());
    EXPECT_TRUE(asked.filters.at(0).patterns.contains(QStringLiteral("*.zip")));
    EXPECT_TRUE(asked.filters.at(0).patterns.contains(QStringLiteral("*.xml")));
    EXPECT_EQ(w.imported, QStringList{first});
    EXPECT_EQ(w.drops->waiting(), 1);
    w.importGates.front()->start(0);
    ASSERT_TRUE(test::waitUntil([&] { return w.imported.size() == 2; }));
    EXPECT_EQ(w.imported, (QStringList{first, second}));
    EXPECT_EQ(w.model->busy(), kImporting);
}

// Workouts alone: still the first run, the hero with the training section under it and no part
// bar; the first daily value ends it.
TEST(HealthFirstRun, WorkoutsAloneShowUnderTheHero)
{
    Ways w;
    ASSERT_TRUE(strength::add(w.store, QStringLiteral("Bench press"), {{8, 60}, {8, 60}}, w.now.addDays(-2)));
    w.load();
    ASSERT_TRUE(w.model->hasTraining());
    QQmlEngine engine;
    std::unique_ptr<QObject> page = w.page(engine);
    ASSERT_TRUE(page);
    ASSERT_TRUE(test::waitUntil([&] { return shown(page.get(), "trainingPart"); }));
    auto *hero = qobject_cast<QQuickItem *>(test::findIn(page.get(), QStringLiteral("firstRunHero")));
    auto *training = qobject_cast<QQuickItem *>(test::findIn(page.get(), QStringLiteral("trainingPart")));
    ASSERT_TRUE(hero && training);
    EXPECT_TRUE(hero->isVisible());
    EXPECT_GT(training->mapToScene(QPointF(0, 0)).y(), hero->mapToScene(QPointF(0, hero->height())).y());
    EXPECT_TRUE(test::waitUntil([&] { return test::findIn(training, QStringLiteral("strengthRow_0")) != nullptr; }));
    EXPECT_FALSE(shown(page.get(), "healthTabs"));
    EXPECT_TRUE(shown(page.get(), "privacyNote"));

    w.week();
    w.model->reload();
    ASSERT_TRUE(test::waitUntil([&] { return !shown(page.get(), "firstRunHero"); }));
    EXPECT_TRUE(test::waitUntil([&] { return shown(page.get(), "healthTabs"); }));
    EXPECT_NE(w.model->property("part").toString(), QStringLiteral("training"));
    EXPECT_FALSE(shown(page.get(), "trainingPart"));
}

// Meals alone: still the first run, today's meal under the hero with no part bar; its removal's
// Undo floats at the foot of the view, in sight of the meal, and puts it back.
TEST(HealthFirstRun, MealsAloneShowUnderTheHeroAndTheirUndoIsInSight)
{
    Ways w(true);
    food::Meal lunch;
    lunch.title = QStringLiteral("Chicken salad");
    lunch.kind = food::Meal::Kind::Lunch;
    lunch.date = w.now.addSecs(-1800);
    food::FoodItem item;
    item.name = lunch.title;
    item.calories = 640;
    lunch.items << item;
    const auto added = w.meals->add(lunch);
    ASSERT_TRUE(added.has_value());
    w.load();
    ASSERT_TRUE(w.model->hasMealsLately());
    QQmlEngine engine;
    std::unique_ptr<QObject> page = w.page(engine, {{QStringLiteral("focusKey"), QStringLiteral("food")}});
    ASSERT_TRUE(page);
    // In a window: the page lays itself out again as the notice comes and goes.
    QQuickWindow window;
    window.resize(1100, 800);
    qobject_cast<QQuickItem *>(page.get())->setParentItem(window.contentItem());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(test::waitUntil([&] { return shown(page.get(), "foodPart"); }));
    auto *hero = qobject_cast<QQuickItem *>(test::findIn(page.get(), QStringLiteral("firstRunHero")));
    auto *food = qobject_cast<QQuickItem *>(test::findIn(page.get(), QStringLiteral("foodPart")));
    ASSERT_TRUE(hero && food);
    EXPECT_TRUE(hero->isVisible());
    EXPECT_GT(food->mapToScene(QPointF(0, 0)).y(), hero->mapToScene(QPointF(0, hero->height())).y());
    EXPECT_FALSE(shown(page.get(), "healthTabs"));
    EXPECT_TRUE(shown(page.get(), "privacyNote"));

    QString id;
    for (const QVariant &meal : w.model->food().value(QStringLiteral("meals")).toList())
        id = meal.toMap().value(QStringLiteral("id")).toString();
    ASSERT_FALSE(id.isEmpty());
    w.model->removeMeal(id);
    ASSERT_TRUE(test::waitUntil([&] { return !w.model->removing() && !w.model->reloading() && !w.model->hasMealsLately(); }));
    auto *notice = qobject_cast<QQuickItem *>(test::findIn(page.get(), QStringLiteral("healthRemoval")));
    ASSERT_TRUE(notice);
    ASSERT_TRUE(notice->isVisible());
    auto *view = qobject_cast<QQuickItem *>(page.get());
    const QRectF at = notice->mapRectToItem(view, QRectF(0, 0, notice->width(), notice->height()));
    EXPECT_GE(at.top(), view->height() / 2);
    EXPECT_LE(at.bottom(), view->height());
    {
        // Scrolled to the end, the privacy note at the foot stands clear above it.
        QObject *flick = test::findIn(page.get(), QStringLiteral("pageFlick"));
        ASSERT_NE(flick, nullptr);
        ASSERT_TRUE(test::waitUntil([&] {
            flick->setProperty("contentY", std::max(0.0, flick->property("contentHeight").toDouble() - flick->property("height").toDouble()));
            auto *note = qobject_cast<QQuickItem *>(test::findIn(page.get(), QStringLiteral("privacyNote")));
            return note && note->mapRectToItem(view, QRectF(0, 0, note->width(), note->height())).bottom() <= at.top();
        }));
    }
    QObject *undo = test::findIn(notice, QStringLiteral("undoRemoval"));
    ASSERT_TRUE(undo && undo->property("visible").toBool());
    QMetaObject::invokeMethod(undo, "clicked");
    EXPECT_TRUE(test::waitUntil([&] { return !w.model->removing() && !w.model->reloading() && w.model->hasMealsLately(); }));
    EXPECT_TRUE(shown(page.get(), "firstRunHero"));
}

TEST(HealthPageFrame, TheSleepPartImportsAnExportAndEveryPartHasThePrivacyNote)
{
    Ways w;
    w.week();
    w.load();
    QQmlEngine engine;
    std::unique_ptr<QObject> page = w.page(engine);
    ASSERT_TRUE(page);
    EXPECT_FALSE(shown(page.get(), "firstRunHero"));

    // The part bar is the floating bar, bound to the page's part both ways.
    QObject *tabs = test::findIn(page.get(), QStringLiteral("healthTabs"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(QString::fromLatin1(tabs->metaObject()->className()).section(u'_', 0, 0), QStringLiteral("FloatingBar"));
    EXPECT_TRUE(tabs->property("visible").toBool());
    EXPECT_EQ(tabs->property("selection").toString(), page->property("part").toString());
    QObject *sleep = nullptr;
    const QVariantList items = tabs->property("items").toList();
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).toMap().value(QStringLiteral("value")) == QStringLiteral("sleep"))
            sleep = test::findIn(tabs, QStringLiteral("segment%1").arg(i));
    ASSERT_NE(sleep, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(sleep, "clicked"));
    EXPECT_EQ(page->property("part").toString(), QStringLiteral("sleep"));
    w.model->setProperty("part", QStringLiteral("today"));
    EXPECT_EQ(tabs->property("selection").toString(), QStringLiteral("today"));

    // The privacy note stands under every part.
    for (const QVariant &item : items) {
        const QString part = item.toMap().value(QStringLiteral("value")).toString();
        w.model->setProperty("part", part);
        EXPECT_TRUE(shown(page.get(), "privacyNote")) << part.toStdString();
    }

    // The sleep part's import row: the chooser for exports, the chosen export imported.
    w.model->setProperty("part", QStringLiteral("sleep"));
    ASSERT_TRUE(shown(page.get(), "importRow"));
    QObject *button = test::findIn(page.get(), QStringLiteral("importAppleHealth"));
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("Import from Apple Health"));
    const QString export_ = w.file(QStringLiteral("export.zip"));
    w.picker->queue(FilePickAnswer{FilePickAnswer::Kind::Chosen, {export_}});
    ASSERT_TRUE(QMetaObject::invokeMethod(button, "clicked"));
    ASSERT_TRUE(test::waitUntil([&] { return w.imported == QStringList{export_}; }));
    EXPECT_EQ(w.model->busy(), kImporting);
    w.model->setProperty("part", QStringLiteral("today"));
    EXPECT_FALSE(shown(page.get(), "importRow"));

    // The headline carries the health art, 160 high.
    QObject *art = test::findIn(test::findIn(page.get(), QStringLiteral("healthHeadline")), QStringLiteral("healthArt"));
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art->property("section").toString(), QStringLiteral("health"));
    EXPECT_EQ(art->property("height").toDouble(), 160);
}

// The line under the page says how an import went, and a refused export looks like a refusal:
// a warning mark in red, not the grey information line of a success.
TEST(HealthPageFrame, TheMessageLineLooksLikeWhatHappened)
{
    const struct {
        const char *name;
        std::expected<QString, QString> outcome;
        bool failed;
        const char *mark;
    } cases[] = {
        {"imported", QStringLiteral("Imported 3 days from Apple Health."), false, "info.circle.fill"},
        {"refused", std::unexpected(QStringLiteral("That doesn't look like an Apple Health export: it declares entities of its own.")),
         true, "exclamationmark.triangle.fill"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Ways w;
        w.week();
        w.load();
        w.importOutcome = c.outcome;
        QQmlEngine engine;
        std::unique_ptr<QObject> page = w.page(engine);
        ASSERT_TRUE(page);
        w.model->setProperty("part", QStringLiteral("sleep"));
        const QString export_ = w.file(QStringLiteral("export.zip"));
        w.picker->queue(FilePickAnswer{FilePickAnswer::Kind::Chosen, {export_}});
        ASSERT_TRUE(QMetaObject::invokeMethod(test::findIn(page.get(), QStringLiteral("importAppleHealth")), "clicked"));
        ASSERT_TRUE(test::waitUntil([&] { return !w.importGates.empty(); }));
        w.importGates.back()->start(0);
        const QString said = c.outcome ? *c.outcome : c.outcome.error();
        ASSERT_TRUE(test::waitUntil([&] { return w.model->message() == said; })) << w.model->message().toStdString();
        EXPECT_EQ(w.model->failed(), c.failed);
        QObject *line = test::findIn(page.get(), QStringLiteral("healthMessage"));
        ASSERT_NE(line, nullptr);
        ASSERT_TRUE(test::waitUntil([&] { return line->property("visible").toBool(); }));
        EXPECT_EQ(test::findIn(line, QStringLiteral("mark"))->property("name").toString(), QLatin1String(c.mark));
        const QColor ink = test::findIn(line, QStringLiteral("text"))->property("color").value<QColor>();
        EXPECT_EQ(ink.red() > 2 * ink.green() && ink.red() > 2 * ink.blue(), c.failed) << "red ink: " << ink.name().toStdString();
    }
}

// A focus key of a block, not a marker, opens the block's part and brings the block to the top
// of the view.
TEST(HealthPageFrame, AFocusKeyBringsItsBlockToTheTop)
{
    const struct {
        const char *key;
        const char *part;
        const char *block;
    } cases[] = {
        {"recovery", "today", "recoverySection"},
        {"insights", "today", "insightsSection"},
        {"vitals", "sleep", "vitalsSection"},
        {"followups", "body", "followUpsSection"},
        {"body", "body", "bodySection"},
        {"training", "training", "trainingPart"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        Ways w;
        w.week();
        // a run on each of the week's days, for the training part
        QList<Workout> runs;
        for (int back = 6; back >= 0; --back) {
            Workout run;
            run.start = w.now.addDays(-back).addSecs(-3 * 3600);
            run.end = run.start.addSecs(40 * 60);
            run.sport = QStringLiteral("Run");
            run.source = QStringLiteral("WHOOP");
            run.id = QStringLiteral("WHOOP:run") + QString::number(back);
            runs << run;
        }
        ASSERT_TRUE(w.store.change([&](HealthEdit &e) { return e.mergeWorkouts(runs); }).has_value());
        w.load();
        // the follow-ups card of the body part
        Appointments appointments{w.folder.file(QString::fromLatin1(kAppointmentsFile))};
        Checkups checkups{w.folder.file(QString::fromLatin1(kCheckupsFile))};
        FollowUpsCardModel::Services f;
        f.appointments = &appointments;
        f.checkups = &checkups;
        f.store = [&w]() -> HealthStore & { return w.store; };
        f.settings = &w.settings;
        f.now = [&w] { return w.now; };
        FollowUpsCardModel followUps(std::move(f));
        // the body and habits cards under it
        BodyHabitsModel::Services b;
        b.store = [&w]() -> HealthStore & { return w.store; };
        b.settings = &w.settings;
        b.now = [&w] { return w.now; };
        BodyHabitsModel bodyHabits(std::move(b));
        QQmlEngine engine;
        std::unique_ptr<QObject> page
            = w.page(engine, {{QStringLiteral("height"), 300},
                              {QStringLiteral("focusKey"), QString::fromLatin1(c.key)},
                              {QStringLiteral("insights"), QVariant::fromValue<QObject *>(&w.insights)},
                              {QStringLiteral("followUps"), QVariant::fromValue<QObject *>(&followUps)},
                              {QStringLiteral("bodyHabits"), QVariant::fromValue<QObject *>(&bodyHabits)}});
        ASSERT_TRUE(page);
        auto *item = qobject_cast<QQuickItem *>(page.get());
        EXPECT_EQ(page->property("part").toString(), QString::fromLatin1(c.part));
        ASSERT_TRUE(test::waitUntil([&] { return test::findIn(page.get(), QString::fromLatin1(c.block)) != nullptr; }));
        auto *block = qobject_cast<QQuickItem *>(test::findIn(page.get(), QString::fromLatin1(c.block)));
        ASSERT_NE(block, nullptr);
        // below the fold until the focus brings it up
        ASSERT_TRUE(test::waitUntil([&] { return page->property("contentY").toDouble() > 0; }));
        // at the top, or as near as the page scrolls when the block ends it
        QVariant scroller;
        ASSERT_TRUE(QMetaObject::invokeMethod(page.get(), "scroller", Q_RETURN_ARG(QVariant, scroller)));
        auto *flick = scroller.value<QObject *>();
        ASSERT_NE(flick, nullptr);
        const auto end = [&] { return flick->property("contentHeight").toDouble() - flick->property("height").toDouble(); };
        const auto atTop = [&] {
            const double y = block->mapToItem(item, QPointF(0, 0)).y();
            return std::abs(y - 12) <= 2 || (y > 12 && std::abs(flick->property("contentY").toDouble() - end()) <= 1);
        };
        ASSERT_TRUE(test::waitUntil(atTop)) << block->mapToItem(item, QPointF(0, 0)).y() << " at "
                                            << flick->property("contentY").toDouble() << " of " << end();
    }
}

// Under each story's value: whose value it is, from the store's per-day choice.
TEST(HealthVitals, EachStoryNamesWhoseValueItIs)
{
    Ways w;
    w.week();
    w.load();
    QQmlEngine engine;
    std::unique_ptr<QObject> page = w.page(engine);
    ASSERT_TRUE(page);
    w.model->setProperty("part", QStringLiteral("sleep"));
    const auto sourceOf = [&](const char *story) {
        QObject *card = test::findIn(page.get(), QStringLiteral("story_") + QString::fromLatin1(story));
        QObject *line = card ? test::findIn(card, QStringLiteral("sourceLine")) : nullptr;
        return line && line->property("visible").toBool() ? line->property("text").toString() : QString();
    };
    ASSERT_TRUE(test::waitUntil([&] { return !sourceOf("Heart").isEmpty(); }));
    EXPECT_EQ(sourceOf("Heart"), QStringLiteral("WHOOP"));
    EXPECT_EQ(sourceOf("Sleep"), QStringLiteral("WHOOP"));
    EXPECT_TRUE(sourceOf("Activity").startsWith(QStringLiteral("Apple Health"))) << sourceOf("Activity").toStdString();
}

// Under each measure tile's value too: the source of the day shown, and no line for a value
// summed from several sources.
TEST(HealthVitals, EachMeasureTileNamesWhoseValueItIs)
{
    Ways w;
    w.week();
    QList<DailyMetric> values;
    for (int back = 6; back >= 0; back -= 3)
        values << DailyMetric{w.now.addDays(-back), MetricKind::Weight, 74.0, QStringLiteral("Apple Health")}
               << DailyMetric{w.now.addDays(-back), MetricKind::RespiratoryRate, 15.0, QStringLiteral("WHOOP")}
               << DailyMetric{w.now.addDays(-back), MetricKind::Spo2, 97.0, QString::fromLatin1(kSeveral)};
    ASSERT_TRUE(w.store.change([&](HealthEdit &e) { return e.addMetrics(values); }).has_value());
    w.load();
    QQmlEngine engine;
    std::unique_ptr<QObject> page = w.page(engine);
    ASSERT_TRUE(page);
    w.model->setProperty("part", QStringLiteral("sleep"));
    QObject *more = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (more = test::findIn(page.get(), QStringLiteral("allMeasures"))) != nullptr; }));
    ASSERT_TRUE(QMetaObject::invokeMethod(more, "clicked"));
    const struct {
        const char *tile;
        const char *source; // empty: no line
    } cases[] = {{"measure_weight", "Apple Health"}, {"measure_respiratoryRate", "WHOOP"}, {"measure_spo2", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tile);
        QObject *tile = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (tile = test::findIn(page.get(), QString::fromLatin1(c.tile))) != nullptr; }));
        QObject *line = test::findIn(tile, QStringLiteral("sourceLine"));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->property("visible").toBool(), *c.source != 0);
        EXPECT_EQ(line->property("text").toString(), QString::fromUtf8(c.source));
        EXPECT_DOUBLE_EQ(line->property("size").toDouble(), 10.5) << "drawn at the story card's source size";
    }
}

// The source line says when the phone's steps were counted up to on a day still running, and
// names the usual source that had nothing on a day another one filled.
TEST(HealthVitals, ASourceLineSaysUntilWhenAndWhoHadNothing)
{
    Ways w;
    w.week(); // WHOOP's recovery values each day, the phone's steps
    const QDateTime today = w.now.toTimeZone(w.store.zone()).date().startOfDay(w.store.zone());
    AppleBatch batch;
    batch.dayMarks << DayThrough{today, today.addSecs(9 * 3600 + 30 * 60)};
    ASSERT_TRUE(w.store.change([&](HealthEdit &e) { return e.importAppleHealth(batch, w.now); }).has_value());
    const QList<DailyMetric> oxygen{DailyMetric{w.now.addDays(-1), MetricKind::Spo2, 96.0, QStringLiteral("WHOOP")},
                                    DailyMetric{w.now, MetricKind::Spo2, 97.0, QStringLiteral("Apple Health")}};
    ASSERT_TRUE(w.store.change([&](HealthEdit &e) { return e.addMetrics(oxygen); }).has_value());
    w.load();
    QQmlEngine engine;
    std::unique_ptr<QObject> page = w.page(engine);
    ASSERT_TRUE(page);
    w.model->setProperty("part", QStringLiteral("sleep"));
    QObject *more = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (more = test::findIn(page.get(), QStringLiteral("allMeasures"))) != nullptr; }));
    ASSERT_TRUE(QMetaObject::invokeMethod(more, "clicked"));
    const auto lineOf = [&](const char *name) {
        QObject *tile = nullptr;
        EXPECT_TRUE(test::waitUntil([&] { return (tile = test::findIn(page.get(), QString::fromLatin1(name))) != nullptr; })) << name;
        QObject *line = tile ? test::findIn(tile, QStringLiteral("sourceLine")) : nullptr;
        return line && line->property("visible").toBool() ? line->property("text").toString() : QString();
    };
    const QString steps = lineOf("story_Activity");
    EXPECT_TRUE(steps.startsWith(QStringLiteral("Apple Health \u00B7 until "))) << steps.toStdString();
    EXPECT_TRUE(steps.contains(QStringLiteral("9:30")) || steps.contains(QStringLiteral("09:30"))) << steps.toStdString();
    EXPECT_EQ(lineOf("measure_spo2"), QStringLiteral("Apple Health \u2014 WHOOP had nothing that day"));
}

// A sure finding that late dinners lower the next recovery marks the mornings after them on the
// Heart story's chart, and the note under the value names the habit on a marked day in place of
// the usual band.
TEST(HealthVitals, AMarkedDayNamesItsHabitUnderTheValue)
{
    Ways w;
    w.week();
    w.load();
    const QDate today = w.now.date();
    QList<LifeDay> days;
    for (int back = 6; back >= 0; --back)
        days << LifeDay{today.addDays(-back).startOfDay(), {{DayFeature::LateMeal, back == 1 || back == 4 ? 1.0 : 0.0}}};
    LifeFinding finding;
    finding.id = QStringLiteral("lateMeal") + QChar(0x2192) + QStringLiteral("recovery");
    finding.outcome = DayFeature::Recovery;
    finding.symbol = QStringLiteral("fork.knife");
    finding.tier = Confidence::High;
    w.insights.apply(InsightResults{days, {finding}, {}, {}, {}}, w.now);

    QQmlEngine engine;
    std::unique_ptr<QObject> page = w.page(engine);
    ASSERT_TRUE(page);
    w.model->setProperty("part", QStringLiteral("sleep"));
    QObject *card = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (card = test::findIn(page.get(), QStringLiteral("story_Heart"))) != nullptr; }));
    QObject *chart = test::findIn(card, QStringLiteral("leadChart"));
    ASSERT_NE(chart, nullptr);
    const QVariantList marks = chart->property("marks").toList();
    ASSERT_EQ(marks.size(), 2);
    EXPECT_EQ(marks[0].toMap().value(QStringLiteral("day")).toDateTime().date(), today.addDays(-3));
    EXPECT_EQ(marks[1].toMap().value(QStringLiteral("day")).toDateTime().date(), today);
    // Today is shown and marked: the habit's words, not the band.
    QObject *note = test::findIn(card, QStringLiteral("markNote"));
    QObject *lead = test::findIn(card, QStringLiteral("markLead"));
    ASSERT_TRUE(note && lead);
    EXPECT_TRUE(note->property("visible").toBool());
    EXPECT_EQ(lead->property("text").toString(), QStringLiteral("After late dinners"));
    EXPECT_FALSE(test::findIn(card, QStringLiteral("leadBand"))->property("visible").toBool());
    // Either note, the habit's words or the usual band, is drawn at 11.5.
    for (const char *text : {"markLead", "leadBand"})
        EXPECT_DOUBLE_EQ(test::findIn(card, QString::fromLatin1(text))->property("size").toDouble(), 11.5) << text;
    // Pointing at an unmarked day takes the note away.
    card->setProperty("selected", QDateTime(today.addDays(-1), QTime(12, 0)));
    EXPECT_FALSE(note->property("visible").toBool());
    // The other stories' leads have no finding: no marks.
    QObject *sleep = test::findIn(page.get(), QStringLiteral("story_Sleep"));
    ASSERT_NE(sleep, nullptr);
    EXPECT_TRUE(test::findIn(sleep, QStringLiteral("leadChart"))->property("marks").toList().isEmpty());
    // The finding answered "Not right": the marks go with it.
    w.insights.dismissFinding(finding.id, QStringLiteral("notReal"));
    EXPECT_TRUE(test::waitUntil([&] { return chart->property("marks").toList().isEmpty(); }));
}

// The range bar shows the way from the test before: a trail to the value and a ring whose help
// names the earlier result with its unit.
TEST(HealthPageFrame, TheRangeBarShowsTheTestBefore)
{
    Ways w;
    const auto lab = [&](double value, int daysAgo) {
        LabMarker m;
        m.key = QStringLiteral("ldl");
        m.name = QStringLiteral("LDL");
        m.value = value;
        m.unit = QStringLiteral("mg/dL");
        m.high = 130;
        m.date = w.now.addDays(-daysAgo);
        m.group = QStringLiteral("Lipids");
        return m;
    };
    ASSERT_TRUE(w.store.importMarkers({lab(150, 120), lab(170, 0)}).has_value());
    w.load();
    QQmlEngine engine;
    std::unique_ptr<QObject> page = w.page(engine, {{QStringLiteral("focusKey"), QStringLiteral("blood")}});
    ASSERT_TRUE(page);
    QObject *row = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (row = test::findIn(page.get(), QStringLiteral("row-ldl"))) != nullptr; }));
    EXPECT_TRUE(shown(row, "previousRing"));
    EXPECT_TRUE(shown(row, "previousTrail"));
    EXPECT_GT(test::findIn(row, QStringLiteral("previousTrail"))->property("width").toDouble(), 6);
    EXPECT_EQ(test::findIn(row, QStringLiteral("previousHelp"))->property("text").toString(), QStringLiteral("Last test: 150 mg/dL"));
}

// An open marker's chart: pointing near a test shows that test's bubble (its date, its value with
// the unit as stored, its own healthy range) and the value axis names round numbers of the scale.
TEST(HealthPageFrame, TheMarkerChartsBubbleFollowsThePointer)
{
    Ways w;
    const auto lab = [&](double value, int daysAgo, std::optional<double> high) {
        LabMarker m;
        m.key = QStringLiteral("ldl");
        m.name = QStringLiteral("LDL");
        m.value = value;
        m.unit = QStringLiteral("mg/dL");
        m.high = high;
        m.date = QDateTime(QDate(2026, 3, 30), QTime(9, 0)).addDays(-daysAgo);
        m.group = QStringLiteral("Lipids");
        return m;
    };
    // Three tests months apart; the oldest from a lab that printed no range.
    ASSERT_TRUE(w.store.importMarkers({lab(150, 200, std::nullopt), lab(120, 100, 130), lab(170, 0, 130)}).has_value());
    w.load();
    QQmlEngine engine;
    std::unique_ptr<QObject> page = w.page(engine, {{QStringLiteral("focusKey"), QStringLiteral("ldl")}});
    ASSERT_TRUE(page);
    QObject *row = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (row = test::findIn(page.get(), QStringLiteral("row-ldl"))) != nullptr; }));
    QObject *hover = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (hover = test::findIn(row, QStringLiteral("markerHover"))) != nullptr; }));
    auto *item = qobject_cast<QQuickItem *>(hover);
    ASSERT_TRUE(test::waitUntil([&] { return item->width() > 100; }));
    const QVariantList history = w.model->markerHistory(QStringLiteral("ldl"));
    ASSERT_EQ(history.size(), 3);
    QObject *bubble = test::findIn(hover, QStringLiteral("bubble"));
    ASSERT_NE(bubble, nullptr);
    const struct {
        const char *name;
        double at; // where the pointer is, 0…1 across the plot
        const char *note;
    } cases[] = {
        // Just right of the oldest test: it snaps there; that lab printed no range.
        {"the first test", history[0].toMap().value(QStringLiteral("x")).toDouble() + 0.05, ""},
        {"the middle test", history[1].toMap().value(QStringLiteral("x")).toDouble() - 0.05, "Healthy range 130 mg/dL"},
        {"the latest test", 1.0, "Healthy range 130 mg/dL"},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].name);
        QMetaObject::invokeMethod(hover, "move", Q_ARG(QVariant, cases[i].at * item->width()));
        ASSERT_TRUE(test::waitUntil([&] { return bubble->property("title").toString() == history[i].toMap().value(QStringLiteral("dateText")).toString(); }))
            << bubble->property("title").toString().toStdString();
        const QVariantList rows = bubble->property("rows").toList();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("LDL"));
        EXPECT_EQ(rows[0].toMap().value(QStringLiteral("value")).toString(),
                  history[i].toMap().value(QStringLiteral("text")).toString() + QStringLiteral(" mg/dL"));
        EXPECT_EQ(bubble->property("note").toString(), QString::fromUtf8(cases[i].note));
    }
    QMetaObject::invokeMethod(hover, "leave");
    EXPECT_FALSE(test::findIn(hover, QStringLiteral("rule"))->property("visible").toBool());
    // The value axis: 120 to 170 and the bound 130, with a margin, at round steps.
    QList<QObject *> found;
    allIn(row, QStringLiteral("valueTickText"), found);
    QStringList ticks;
    for (QObject *t : found)
        ticks << t->property("text").toString();
    EXPECT_EQ(ticks, (QStringList{QStringLiteral("120"), QStringLiteral("130"), QStringLiteral("140"), QStringLiteral("150"),
                                  QStringLiteral("160"), QStringLiteral("170")}));
}

// On the card's width at the usual window size the title keeps its recovery whole; the note
// beside it gives way.
TEST(HealthPageFrame, TheContributorsTitleKeepsItsRecoveryWhole)
{
    QQmlEngine engine;
    prepareHealthPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/HealthArea/RecoveryContributors.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> card(component.createWithInitialProperties(
        {{QStringLiteral("contributors"), QVariantMap{{QStringLiteral("title"), QStringLiteral("What made today's 39%")}}},
         {QStringLiteral("width"), 373}}));
    ASSERT_TRUE(card);
    QObject *title = test::findIn(card.get(), QStringLiteral("contributorsTitle"));
    QObject *note = test::findIn(card.get(), QStringLiteral("contributorsNote"));
    ASSERT_TRUE(title && note);
    EXPECT_FALSE(title->property("truncated").toBool());
    EXPECT_GT(note->property("width").toDouble(), 0);
}

// A page made before the store is read shows its part bar once the parts are there.
TEST(HealthPageFrame, ThePartBarComesWhenThePartsArrive)
{
    Ways w;
    w.week();
    QQmlEngine engine;
    std::unique_ptr<QObject> page = w.page(engine);
    ASSERT_TRUE(page);
    EXPECT_FALSE(shown(page.get(), "healthTabs"));
    w.load();
    EXPECT_TRUE(test::waitUntil([&] { return shown(page.get(), "healthTabs"); }));
}
