// The health page's food section: today's totals against the goals, the week's bars and their
// scale, the texts (rounded measures, goals cut to whole numbers), and the section on the page
// over a real meal store: a meal's tile, its removal from the tile's menu with Undo, a removal
// whose save fails.

#include "healthui/foodfigures.h"
#include "healthui/healthmodel.h"
#include "healthui/healthuiviews.h"

#include "app/settingsstore.h"
#include "food/mealstore.h"
#include "healthstore/healthstore.h"
#include "support/finditem.h"
#include "support/loadedpage.h"
#include "support/testenv.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mivel;
using namespace mivel::health;

namespace {

const QLocale kUs(QLocale::English, QLocale::UnitedStates);

food::FoodItem item(double calories, double protein = 0, double carbs = 0, double fat = 0)
{
    food::FoodItem f;
    f.name = QStringLiteral("food");
    f.grams = 100;
    f.calories = calories;
    f.protein = protein;
    f.carbs = carbs;
    f.fat = fat;
    return f;
}

food::Meal meal(const QDateTime &at, QList<food::FoodItem> items, food::Meal::Kind kind = food::Meal::Kind::Lunch,
                const QString &title = QStringLiteral("Chicken salad"))
{
    food::Meal m;
    m.date = at;
    m.kind = kind;
    m.title = title;
    m.items = std::move(items);
    return m;
}

QVariantMap macroOf(const QVariantMap &food, const QString &name)
{
    for (const QVariant &row : food.value(QStringLiteral("macros")).toList())
        if (row.toMap().value(QStringLiteral("name")).toString() == name)
            return row.toMap();
    return {};
}

const QDateTime kNow(QDate(2027, 3, 10), QTime(13, 0)); // a Wednesday

} // namespace

// The title's detail and the ring: measured values rounded (halves up), the goal cut, orange only
// above 110 % of the goal, a goal of 0 counting as 1.
TEST(FoodFigures, TheRingAndTitleFollowTodaysMealsAndTheGoal)
{
    const struct {
        const char *name;
        QList<double> meals; // each meal's calories
        double goal;
        const char *detail;
        const char *calories;
        const char *goalText;
        bool over;
        double fraction;
    } cases[] = {
        {"none today", {}, 2000, "Snap what you eat", "0", "of 2000 kcal", false, 0},
        {"one meal", {640}, 2000, "Today \u00b7 1 meal", "640", "of 2000 kcal", false, 0.32},
        {"two meals", {640, 500}, 2000, "Today \u00b7 2 meals", "1140", "of 2000 kcal", false, 0.57},
        {"110 % stays", {2200}, 2000, "Today \u00b7 1 meal", "2200", "of 2000 kcal", false, 1.1},
        {"past 110 %", {2201}, 2000, "Today \u00b7 1 meal", "2201", "of 2000 kcal", true, 1.1005},
        {"half up", {640.5}, 2000, "Today \u00b7 1 meal", "641", "of 2000 kcal", false, 0.32025},
        {"goal cut", {100}, 2000.9, "Today \u00b7 1 meal", "100", "of 2000 kcal", false, 100 / 2000.9},
        {"goal 0", {300}, 0, "Today \u00b7 1 meal", "300", "of 0 kcal", true, 300},
    };
    for (const auto &c : cases) {
        FoodInput input;
        input.now = kNow;
        input.goals.calories = c.goal;
        for (double kcal : c.meals)
            input.today << meal(kNow, {item(kcal)});
        input.week << food::DayTotal{kNow.addDays(-1), food::Nutrients{1800}, 2};
        const QVariantMap food = foodFigures(input, kUs);
        const QVariantMap ring = food.value(QStringLiteral("ring")).toMap();
        EXPECT_EQ(food.value(QStringLiteral("detail")).toString(), QString::fromUtf8(c.detail)) << c.name;
        EXPECT_EQ(ring.value(QStringLiteral("calories")).toString(), QString::fromLatin1(c.calories)) << c.name;
        EXPECT_EQ(ring.value(QStringLiteral("goal")).toString(), QString::fromLatin1(c.goalText)) << c.name;
        EXPECT_EQ(ring.value(QStringLiteral("over")).toBool(), c.over) << c.name;
        EXPECT_NEAR(ring.value(QStringLiteral("fraction")).toDouble(), c.fraction, 1e-9) << c.name;
        EXPECT_EQ(food.value(QStringLiteral("meals")).toList().size(), c.meals.size()) << c.name;
    }
}

// Protein, carbs and fat against their goals; a missing carbs or fat goal measures against its
// share of the calorie goal and shows the amount alone; the fill is at most the whole bar.
TEST(FoodFigures, NutrientRowsMeasureAgainstTheirGoalOrItsFallback)
{
    const struct {
        const char *name;
        double protein, carbs, fat;
        std::optional<double> carbsGoal, fatGoal;
        const char *proteinText, *carbsText, *fatText;
        double proteinFill, carbsFill, fatFill;
    } cases[] = {
        {"set goals", 84, 120, 40, 200, 70, "84 / 120 g", "120 / 200 g", "40 / 70 g", 0.7, 0.6, 40.0 / 70},
        {"fallbacks", 60, 125, 33.3333, std::nullopt, std::nullopt, "60 / 120 g", "125 g", "33 g", 0.5, 0.5,
         33.3333 / (2000 * 0.3 / 9)},
        {"past the goal", 240, 0, 0, 200, 70, "240 / 120 g", "0 / 200 g", "0 / 70 g", 1, 0, 0},
        {"a goal under 1", 2, 3, 0.4, 0.25, 0.5, "2 / 120 g", "3 / 0 g", "0 / 0 g", 2.0 / 120, 1, 0.4},
    };
    for (const auto &c : cases) {
        FoodInput input;
        input.now = kNow;
        input.goals.calories = 2000;
        input.goals.protein = 120;
        input.goals.carbs = c.carbsGoal;
        input.goals.fat = c.fatGoal;
        input.today << meal(kNow, {item(500, c.protein, c.carbs, c.fat)});
        input.week << food::DayTotal{kNow, food::Nutrients{500}, 1};
        const QVariantMap food = foodFigures(input, kUs);
        const QVariantMap protein = macroOf(food, QStringLiteral("Protein"));
        const QVariantMap carbs = macroOf(food, QStringLiteral("Carbs"));
        const QVariantMap fat = macroOf(food, QStringLiteral("Fat"));
        EXPECT_EQ(protein.value(QStringLiteral("amount")).toString(), QString::fromLatin1(c.proteinText)) << c.name;
        EXPECT_EQ(carbs.value(QStringLiteral("amount")).toString(), QString::fromLatin1(c.carbsText)) << c.name;
        EXPECT_EQ(fat.value(QStringLiteral("amount")).toString(), QString::fromLatin1(c.fatText)) << c.name;
        EXPECT_NEAR(protein.value(QStringLiteral("fill")).toDouble(), c.proteinFill, 1e-9) << c.name;
        EXPECT_NEAR(carbs.value(QStringLiteral("fill")).toDouble(), c.carbsFill, 1e-9) << c.name;
        EXPECT_NEAR(fat.value(QStringLiteral("fill")).toDouble(), c.fatFill, 1e-6) << c.name;
    }
}

// The fiber line shows with fiber or sodium (salt is sodium × 2.5, one decimal), never for sugar
// alone.
TEST(FoodFigures, TheFiberLineNeedsFiberOrSodium)
{
    const struct {
        std::optional<double> fiber, sugar, sodium;
        const char *line;
    } cases[] = {
        {0.0, 0.0, 2000.0, "Fiber 0 g \u00b7 sugar 0 g \u00b7 salt 5.0 g"},
        {7.5, 30.0, 1234.0, "Fiber 8 g \u00b7 sugar 30 g \u00b7 salt 3.1 g"},
        {std::nullopt, 30.0, std::nullopt, ""},
        {std::nullopt, std::nullopt, std::nullopt, ""},
    };
    for (const auto &c : cases) {
        food::FoodItem f = item(300);
        f.fiber = c.fiber;
        f.sugar = c.sugar;
        f.sodium = c.sodium;
        FoodInput input;
        input.now = kNow;
        input.today << meal(kNow, {f});
        input.week << food::DayTotal{kNow, food::Nutrients{300}, 1};
        EXPECT_EQ(foodFigures(input, kUs).value(QStringLiteral("extras")).toString(), QString::fromUtf8(c.line)) << c.line;
    }
}

// Each day with meals sits in its calendar day's slot (today last, faint, "so far"), counted in
// calendar days also across the clocks' change; the average is over the days with meals, cut to
// the whole number; read-outs in the locale's words with grouping.
TEST(FoodFigures, TheWeekPutsEachDayInItsSlotAndAveragesTheDaysWithMeals)
{
    const QTimeZone london("Europe/London");
    const QDateTime now(QDate(2027, 3, 30), QTime(9, 0), london); // a Tuesday, after the change on the 28th
    const auto start = [&](int back) { return QDateTime(now.date().addDays(-back), QTime(0, 0), london); };
    FoodInput input;
    input.now = now;
    input.zone = london;
    input.goals.calories = 2000;
    input.week = {food::DayTotal{start(8), food::Nutrients{1500}, 1}, // outside the seven days
                  food::DayTotal{start(3), food::Nutrients{2150, 96, 250, 70}, 3},   // Saturday, before the change
                  food::DayTotal{start(2), food::Nutrients{1001, 50.5}, 2},         // Sunday, the change
                  food::DayTotal{start(0), food::Nutrients{600, 30}, 1}};
    const QVariantMap food = foodFigures(input, kUs);
    const QVariantList week = food.value(QStringLiteral("week")).toList();
    ASSERT_EQ(week.size(), 3);
    const QVariantMap saturday = week[0].toMap(), sunday = week[1].toMap(), today = week[2].toMap();
    EXPECT_EQ(saturday.value(QStringLiteral("slot")).toInt(), 3);
    EXPECT_EQ(sunday.value(QStringLiteral("slot")).toInt(), 4);
    EXPECT_EQ(today.value(QStringLiteral("slot")).toInt(), 6);
    EXPECT_FALSE(sunday.value(QStringLiteral("today")).toBool());
    EXPECT_TRUE(today.value(QStringLiteral("today")).toBool());
    EXPECT_EQ(saturday.value(QStringLiteral("header")).toString(), QStringLiteral("Saturday \u00b7 2,150 kcal \u00b7 96 g protein"));
    EXPECT_EQ(saturday.value(QStringLiteral("title")).toString(), QStringLiteral("Saturday, Mar 27"));
    const QVariantList rows = saturday.value(QStringLiteral("rows")).toList();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].toMap().value(QStringLiteral("value")).toString(), QStringLiteral("2,150 kcal"));
    EXPECT_EQ(rows[3].toMap().value(QStringLiteral("value")).toString(), QStringLiteral("70 g"));
    // (2150 + 1001 + 600) / 3 = 1250.33, protein (96 + 50.5 + 30) / 3 = 58.83: both cut.
    EXPECT_EQ(food.value(QStringLiteral("average")).toString(), QStringLiteral("Averaging 1,250 kcal and 58 g protein a day"));
    EXPECT_EQ(food.value(QStringLiteral("spoken")).toString(),
              QStringLiteral("Saturday 2150 kilocalories, Sunday 1001 kilocalories, Tuesday 600 kilocalories"));
    EXPECT_EQ(food.value(QStringLiteral("axis")).toList(),
              (QVariantList{QStringLiteral("W"), QStringLiteral("T"), QStringLiteral("F"), QStringLiteral("S"),
                            QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("T")}));
    EXPECT_EQ(food.value(QStringLiteral("goalLabel")).toString(), QStringLiteral("goal 2,000"));
    // No meal today: the detail invites, the cards still show.
    EXPECT_EQ(food.value(QStringLiteral("detail")).toString(), QStringLiteral("Snap what you eat"));
    EXPECT_TRUE(food.value(QStringLiteral("hasWeek")).toBool());

    // One day alone: no average.
    input.week = {food::DayTotal{start(1), food::Nutrients{1999}, 1}};
    EXPECT_TRUE(foodFigures(input, kUs).value(QStringLiteral("average")).toString().isEmpty());
    // Two days summing to an odd number: cut below the half.
    input.week = {food::DayTotal{start(1), food::Nutrients{1001}, 1}, food::DayTotal{start(0), food::Nutrients{1000}, 1}};
    EXPECT_EQ(foodFigures(input, kUs).value(QStringLiteral("average")).toString(), QStringLiteral("Averaging 1,000 kcal and 0 g protein a day"));
}

// The value axis reaches a round number at or above the highest bar and the goal; values that
// aren't finite never reach it.
TEST(FoodFigures, TheScaleCoversTheBarsAndTheGoal)
{
    const struct {
        double highest;
        double top;
        QList<double> ticks;
    } cases[] = {
        {2000, 2000, {0, 500, 1000, 1500, 2000}},
        {2150, 2500, {0, 500, 1000, 1500, 2000, 2500}},
        {3,    3,    {0, 1, 2, 3}},
        {0,    1,    {0, 1}},
        {std::numeric_limits<double>::quiet_NaN(), 1, {0, 1}},
        {std::numeric_limits<double>::infinity(), 1, {0, 1}},
    };
    for (const auto &c : cases) {
        const FoodScale scale = foodScale(c.highest);
        EXPECT_EQ(scale.top, c.top) << c.highest;
        EXPECT_EQ(scale.ticks, c.ticks) << c.highest;
    }
    // A day whose total isn't finite counts as 0: the scale stays the goal's.
    FoodInput input;
    input.now = kNow;
    input.goals.calories = 2000;
    input.week = {food::DayTotal{kNow, food::Nutrients{std::numeric_limits<double>::quiet_NaN()}, 1}};
    const QVariantMap food = foodFigures(input, kUs);
    EXPECT_EQ(food.value(QStringLiteral("scale")).toMap().value(QStringLiteral("top")).toDouble(), 2000);
    EXPECT_EQ(food.value(QStringLiteral("week")).toList().first().toMap().value(QStringLiteral("calories")).toDouble(), 0);
}

namespace {

struct FoodFixture {
    test::TempFolder folder;
    SettingsStore settings{folder.path(), QStringLiteral("test")};
    HealthStore store{folder.file(QStringLiteral("health.json")), &settings};
    std::unique_ptr<food::MealStore> meals = std::make_unique<food::MealStore>(
        folder.file(QStringLiteral("meals.json")), folder.file(QStringLiteral("meal-photos")));
    QDateTime now = QDateTime(QDate::currentDate(), QTime(13, 0));

    HealthModel::Services services()
    {
        HealthModel::Services s;
        s.store = [this]() -> HealthStore & { return store; };
        s.now = [this] { return now; };
        s.meals = [this]() -> food::MealStore & { return *meals; };
        s.goals = [](const QDateTime &) { return food::NutritionGoals{2000, 120, std::nullopt, std::nullopt}; };
        return s;
    }
};

} // namespace

// The food part on the page over a real meal store: today's tile with its texts, the ring's
// number; Remove in the tile's menu takes the meal out of the file and Undo puts it back.
TEST(HealthPage, AMealsTileShowsItAndItsRemovalIsUndone)
{
    FoodFixture f;
    food::Meal lunch = meal(f.now, {item(640, 38, 60, 20)}, food::Meal::Kind::Lunch, QStringLiteral("Chicken salad"));
    ASSERT_TRUE(f.meals->add(lunch).has_value());
    ASSERT_TRUE(f.meals->add(meal(f.now.addDays(-1), {item(1800, 90)}, food::Meal::Kind::Dinner)).has_value());
    HealthModel model(f.services());
    model.reload();
    ASSERT_TRUE(test::waitUntil([&] { return model.loaded(); }));

    QQmlEngine engine;
    prepareHealthPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/HealthArea/HealthPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> page(component.createWithInitialProperties(
        {{QStringLiteral("health"), QVariant::fromValue<QObject *>(&model)}, {QStringLiteral("focusKey"), QStringLiteral("food")},
         {QStringLiteral("width"), 1100}, {QStringLiteral("height"), 800}}));
    ASSERT_TRUE(page) << component.errorString().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return page->property("part").toString() == QStringLiteral("food"); }));
    QObject *part = test::findIn(page.get(), QStringLiteral("foodPart"));
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->property("visible").toBool());
    EXPECT_EQ(test::findIn(part, QStringLiteral("foodCalories"))->property("text").toString(), QStringLiteral("640"));
    EXPECT_EQ(test::findIn(part, QStringLiteral("foodTitle"))->property("detail").toString(), QStringLiteral("Today \u00b7 1 meal"));
    const QString tileName = QStringLiteral("mealTile_") + lunch.id.toString(QUuid::WithoutBraces);
    QObject *tile = test::findIn(part, tileName);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(test::findIn(tile, QStringLiteral("mealDetail"))->property("text").toString(),
              QStringLiteral("Lunch \u00b7 640 kcal \u00b7 38 g protein"));
    // Yesterday's and today's bars.
    EXPECT_NE(test::findIn(part, QStringLiteral("bar_5")), nullptr);
    EXPECT_NE(test::findIn(part, QStringLiteral("bar_6")), nullptr);

    QObject *remove = test::findIn(tile, QStringLiteral("mealMenuRemove"));
    ASSERT_NE(remove, nullptr);
    QMetaObject::invokeMethod(remove, "triggered");
    ASSERT_TRUE(test::waitUntil([&] {
        return !model.removing() && !model.reloading() && !model.food().value(QStringLiteral("hasMeals")).toBool();
    }));
    EXPECT_FALSE(food::MealStore(f.folder.file(QStringLiteral("meals.json")), std::nullopt).meal(lunch.id).has_value()); // saved
    EXPECT_EQ(test::findIn(page.get(), tileName), nullptr);
    QObject *notice = test::findIn(page.get(), QStringLiteral("healthRemoval"));
    ASSERT_TRUE(notice->property("visible").toBool());
    EXPECT_EQ(test::findIn(notice, QStringLiteral("removalText"))->property("text").toString(),
              QStringLiteral("Removed \u201cChicken salad\u201d from today's meals."));
    QObject *undo = test::findIn(notice, QStringLiteral("undoRemoval"));
    ASSERT_TRUE(undo->property("visible").toBool());
    QMetaObject::invokeMethod(undo, "clicked");
    ASSERT_TRUE(test::waitUntil([&] {
        return !model.removing() && !model.reloading() && model.food().value(QStringLiteral("hasMeals")).toBool();
    }));
    const std::optional<food::Meal> back = food::MealStore(f.folder.file(QStringLiteral("meals.json")), std::nullopt).meal(lunch.id);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->items, lunch.items);
    EXPECT_NE(test::findIn(page.get(), tileName), nullptr);
}

// A tile's title or detail cut short on its one line is said in full in the tile's help (the
// detail's kind, energy and protein rarely fit 150 wide).
TEST(HealthPage, AMealTilesCutLinesAreSaidInItsHelp)
{
    struct Case {
        const char *what;
        QString title;
        double calories;
    };
    const QList<Case> cases{
        {"a title past the tile's width",
         QStringLiteral("Grilled chicken with roasted sweet potatoes, avocado and a lemon-tahini dressing"), 5},
        {"a detail past the tile's width", QStringLiteral("Tea"), 1234567},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FoodFixture f;
        const food::Meal tea = meal(f.now, {item(c.calories, 0)}, food::Meal::Kind::Snack, c.title);
        ASSERT_TRUE(f.meals->add(tea).has_value());
        HealthModel model(f.services());
        model.reload();
        ASSERT_TRUE(test::waitUntil([&] { return model.loaded(); }));
        QQmlEngine engine;
        prepareHealthPage(engine);
        // In a window: the tile's column is laid out.
        test::LoadedPage loaded(engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/HealthArea/FoodSection.qml")),
                                {{QStringLiteral("health"), QVariant::fromValue<QObject *>(&model)},
                                 {QStringLiteral("food"), model.food()}},
                                QSize(860, 700));
        ASSERT_TRUE(loaded.problem().isEmpty()) << loaded.problem().toStdString();
        const QString tileName = QStringLiteral("mealTile_") + tea.id.toString(QUuid::WithoutBraces);
        QObject *tile = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (tile = test::findIn(loaded.page(), tileName)) != nullptr; }));
        QTest::qWait(50);
        const QString help = tile->property("help").toString();
        const QString detail = test::findIn(tile, QStringLiteral("mealDetail"))->property("text").toString();
        EXPECT_EQ(help, c.title + u'\n' + detail + QStringLiteral("\nSee what's in it")) << help.toStdString();
    }
}

// A removal whose save fails says why, and the meal stays in the section and the store.
TEST(HealthModel, AMealRemovalWhoseSaveFailsKeepsTheMeal)
{
    FoodFixture f;
    const QString data = f.folder.file(QStringLiteral("data"));
    QDir().mkpath(data);
    f.meals = std::make_unique<food::MealStore>(data + QStringLiteral("/meals.json"), std::nullopt);
    const food::Meal lunch = meal(f.now, {item(640, 38)});
    ASSERT_TRUE(f.meals->add(lunch).has_value());
    HealthModel model(f.services());
    model.reload();
    ASSERT_TRUE(test::waitUntil([&] { return model.loaded(); }));
    // The data folder is no longer one: every save fails.
    ASSERT_TRUE(QDir(data).removeRecursively());
    ASSERT_TRUE(QFile(data).open(QIODevice::WriteOnly));
    model.removeMeal(lunch.id.toString(QUuid::WithoutBraces));
    ASSERT_TRUE(test::waitUntil([&] { return !model.removing() && !model.reloading(); }));
    EXPECT_TRUE(model.removal().value(QStringLiteral("failed")).toBool());
    EXPECT_TRUE(model.removal().value(QStringLiteral("text")).toString().startsWith(QStringLiteral("The meal couldn't be removed")));
    EXPECT_FALSE(model.removal().value(QStringLiteral("canUndo")).toBool());
    EXPECT_TRUE(f.meals->meal(lunch.id).has_value());
    EXPECT_EQ(model.food().value(QStringLiteral("meals")).toList().size(), 1);
}

// A tile's meal card opens in the window, under the tile when there is room and over it when the
// tile sits low in the window, never past the window's edges, whichever way the page is scrolled.
TEST(HealthPage, AMealsCardOpensInsideTheWindowBesideItsTile)
{
    FoodFixture f;
    f.now = QDateTime(QDate(2027, 3, 10), QTime(13, 0));
    food::Meal lunch = meal(f.now, {item(640, 38, 60, 20)}, food::Meal::Kind::Lunch, QStringLiteral("Chicken salad"));
    ASSERT_TRUE(f.meals->add(lunch).has_value());
    HealthModel model(f.services());
    model.reload();
    ASSERT_TRUE(test::waitUntil([&] { return model.loaded(); }));

    QQmlEngine engine;
    prepareHealthPage(engine);
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
import QtQuick.Controls
import Mivel.HealthArea
ApplicationWindow {
    property alias section: section
    property alias flick: flick
    width: 900
    height: 760
    visible: true
    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: section.height + 3000
        FoodSection { id: section; y: 1000; x: 20; width: 860 }
    }
})",
                      QUrl(QStringLiteral("qrc:/test/MealCardHost.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> window(component.create());
    ASSERT_TRUE(window) << component.errorString().toStdString();
    auto *section = window->property("section").value<QQuickItem *>();
    auto *flick = window->property("flick").value<QQuickItem *>();
    ASSERT_NE(section, nullptr);
    section->setProperty("health", QVariant::fromValue<QObject *>(&model));
    section->setProperty("food", model.food());
    const QString tileName = QStringLiteral("mealTile_") + lunch.id.toString(QUuid::WithoutBraces);
    ASSERT_TRUE(test::waitUntil([&] { return test::findIn(section, tileName) != nullptr; }));
    auto *tile = qobject_cast<QQuickItem *>(test::findIn(section, tileName));
    ASSERT_NE(tile, nullptr);
    QObject *popup = nullptr;
    for (QObject *child : section->findChildren<QObject *>(QStringLiteral("mealDetail")))
        if (child->inherits("QQuickPopup"))
            popup = child;
    ASSERT_NE(popup, nullptr);

    const double windowHeight = window->property("height").toDouble();
    const double windowWidth = window->property("width").toDouble();
    // Where the tile's top stands in the window.
    for (const double tileTop : {40.0, 380.0, 640.0}) {
        SCOPED_TRACE(tileTop);
        // The page laid out, then scrolled so the tile stands there.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            const QRectF inSection = tile->mapRectToItem(section, QRectF(0, 0, tile->width(), tile->height()));
            flick->setProperty("contentY", 1000 + inSection.y() - tileTop);
        }
        QCoreApplication::processEvents();
        const QRectF at = tile->mapRectToScene(QRectF(0, 0, tile->width(), tile->height()));
        ASSERT_NEAR(at.y(), tileTop, 0.5);
        QMetaObject::invokeMethod(section, "openFrom", Q_ARG(QVariant, QVariant::fromValue<QObject *>(tile)));
        ASSERT_TRUE(test::waitUntil([&] { return popup->property("opened").toBool(); }));
        const QRectF card(popup->property("x").toDouble(), popup->property("y").toDouble(),
                          popup->property("width").toDouble(), popup->property("height").toDouble());
        EXPECT_GT(card.height(), 50);
        EXPECT_GE(card.top(), 12);
        EXPECT_LE(card.bottom(), windowHeight - 12);
        EXPECT_GE(card.left(), 12);
        EXPECT_LE(card.right(), windowWidth - 12);
        // Beside its tile: just under it, or just over it when there is no room under it.
        const bool under = std::abs(card.top() - (at.bottom() + 6)) < 0.5;
        const bool over = std::abs(card.bottom() - (at.top() - 6)) < 0.5;
        EXPECT_TRUE(under || over) << card.top() << " " << card.bottom() << " tile " << at.top() << "-" << at.bottom();
        EXPECT_EQ(under, at.bottom() + 6 + card.height() <= windowHeight - 12);
        QMetaObject::invokeMethod(popup, "close");
        ASSERT_TRUE(test::waitUntil([&] { return !popup->property("visible").toBool(); }));
    }
}
