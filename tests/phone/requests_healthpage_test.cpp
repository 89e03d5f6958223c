// The phone's health page: the snapshot and its 180-day history built from a real health store and
// meal store (readiness words, the food of today, lab results out of range, weight and its
// change, today's logs, the forecast's note, the days and activities), meals as the phone shows
// them, and a meal corrected from the phone; the health request answered through the handler,
// read back with jq.
#include "requests_support.h"

#include "food/mealstore.h"
#include "healthstore/healthstore.h"
#include "phone/requests/healthsnapshot.h"
#include "support/zone.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::phone;
using health::DailyMetric;
using health::MetricKind;

namespace {

class PhoneHealthPage : public mivel::test::InZone
{
protected:
    PhoneHealthPage()
        : InZone("Asia/Tokyo")
    {
    }
    void SetUp() override
    {
        InZone::SetUp();
        now = QDateTime(QDate(2026, 3, 18), QTime(10, 0));
        store = std::make_unique<health::HealthStore>(std::nullopt);
        meals = std::make_unique<food::MealStore>(std::nullopt, dir.filePath(QStringLiteral("photos")));
    }

    void metric(MetricKind kind, double value, int daysAgo, const QString &source = QStringLiteral("Apple Health"))
    {
        ASSERT_TRUE(store->change([&](health::HealthEdit &e) {
            return e.addMetrics({DailyMetric{now.date().addDays(-daysAgo).startOfDay(), kind, value, source}});
        }));
    }
    health::Workout workout(const QString &id, const QDateTime &start, double minutes)
    {
        health::Workout w;
        w.id = id;
        w.sport = QStringLiteral("Running");
        w.start = start;
        w.end = start.addSecs(qint64(minutes * 60));
        w.source = QStringLiteral("WHOOP");
        return w;
    }
    food::Meal meal(const QDateTime &at, food::Meal::Kind kind, QList<food::FoodItem> items)
    {
        food::Meal m;
        m.date = at;
        m.kind = kind;
        m.title = QStringLiteral("Meal at ") + at.toString(QStringLiteral("HH:mm"));
        m.items = std::move(items);
        return m;
    }
    static food::FoodItem food(const QString &name, double calories, double protein = 0)
    {
        food::FoodItem item;
        item.name = name;
        item.calories = calories;
        item.protein = protein;
        return item;
    }
    HealthSources sources() const
    {
        HealthSources s;
        s.store = store.get();
        s.meals = meals.get();
        return s;
    }

    QTemporaryDir dir;
    QDateTime now;
    std::unique_ptr<health::HealthStore> store;
    std::unique_ptr<food::MealStore> meals;
};

} // namespace

TEST_F(PhoneHealthPage, WithoutDataTheReadinessIsUnknownAndTodaysFoodIsZeroWithTheGoals)
{
    HealthSources s = sources();
    s.goals.calories = 2150.7;
    s.goals.protein = 120.9;
    const HealthSnapshot snap = healthSnapshot(s, now);
    EXPECT_FALSE(snap.readiness);
    EXPECT_EQ(snap.readinessTint, QStringLiteral("#94A3B8"));
    EXPECT_FALSE(snap.recovery);
    EXPECT_FALSE(snap.sleepHours);
    EXPECT_EQ(snap.calories, 0);
    EXPECT_TRUE(snap.meals.isEmpty());
    EXPECT_EQ(snap.calorieGoal, 2150);
    EXPECT_EQ(snap.proteinGoal, 120);
    ASSERT_TRUE(snap.insights);
    EXPECT_TRUE(snap.insights->isEmpty());
    ASSERT_TRUE(snap.notesToday);
    EXPECT_TRUE(snap.notesToday->isEmpty());
    EXPECT_EQ(snap.editsMeals, true);
    ASSERT_TRUE(snap.history);
    EXPECT_TRUE(snap.history->days.isEmpty());
    EXPECT_FALSE(snap.history->sleepNeed);
}

TEST_F(PhoneHealthPage, TodaysMealsGoNewestFirstWithWholeNumbersAndASmallPhoto)
{
    food::FoodItem rice = food(QStringLiteral("Rice"), 149.5, 3.2);
    rice.grams = 12.9;
    food::FoodItem soup = food(QStringLiteral("Miso soup"), 40.4);
    soup.ml = 0.5;
    food::Meal dinner = meal(now.addSecs(9 * 3600), food::Meal::Kind::Dinner, {rice, soup});
    ASSERT_TRUE(meals->add(meal(now.addSecs(-2 * 3600), food::Meal::Kind::Breakfast, {food(QStringLiteral("Toast"), 200.9)})));
    ASSERT_TRUE(meals->add(dinner));
    ASSERT_TRUE(meals->add(meal(now.addSecs(3 * 3600), food::Meal::Kind::Snack, {})));
    ASSERT_TRUE(meals->add(meal(now.addDays(-1), food::Meal::Kind::Lunch, {food(QStringLiteral("Yesterday"), 900)})));

    const HealthSnapshot snap = healthBasics(sources(), now);
    ASSERT_EQ(snap.meals.size(), 3);
    EXPECT_EQ(snap.meals[0].kind, QStringLiteral("Dinner"));
    EXPECT_EQ(snap.meals[1].kind, QStringLiteral("Snack"));
    EXPECT_EQ(snap.meals[2].kind, QStringLiteral("Breakfast"));
    EXPECT_EQ(snap.meals[1].calories, 0) << "a meal without food";
    EXPECT_TRUE(snap.meals[1].items.isEmpty());
    const MealSnapshot &d = snap.meals[0];
    EXPECT_EQ(d.calories, 190); // 189.9
    ASSERT_EQ(d.items.size(), 2);
    EXPECT_EQ(d.items[0].grams, std::optional<Whole>(12));
    EXPECT_EQ(d.items[0].calories, 150);
    EXPECT_EQ(d.items[1].ml, std::optional<Whole>(1));
    EXPECT_FALSE(d.items[1].grams);
    EXPECT_FALSE(d.photo) << "no photo";
    // Today's totals are cut toward zero: 200.9 + 189.9 = 390.8.
    EXPECT_EQ(snap.calories, 390);
    EXPECT_EQ(snap.protein, 3);

    // A photo the store keeps goes small; one whose file went gives none.
    QImage big(1800, 1200, QImage::Format_RGB32);
    big.fill(Qt::darkGreen);
    const QString source = dir.filePath(QStringLiteral("big.png"));
    ASSERT_TRUE(big.save(source));
    const std::optional<QString> name = meals->savePhoto(source, dinner.id);
    ASSERT_TRUE(name);
    dinner.photo = *name;
    const MealSnapshot withPhoto = mealSnapshot(dinner, meals.get());
    ASSERT_TRUE(withPhoto.photo);
    QImage small;
    ASSERT_TRUE(small.loadFromData(withPhoto.photo->data, "JPEG"));
    EXPECT_EQ(std::max(small.width(), small.height()), 600);
    ASSERT_TRUE(QFile::remove(*meals->photoPath(*name)));
    EXPECT_FALSE(mealSnapshot(dinner, meals.get()).photo);
}

TEST_F(PhoneHealthPage, ResultsOutsideTheirRangeAreWatchedAndTheNewestReportDatesTheLastTest)
{
    const auto marker = [&](const QString &name, double value, std::optional<double> low, std::optional<double> high, int daysAgo,
                            const QString &report) {
        health::LabMarker m;
        m.key = name.toLower();
        m.name = name;
        m.value = value;
        m.unit = QStringLiteral("mg/dL");
        m.low = low;
        m.high = high;
        m.date = now.addDays(-daysAgo);
        m.report = report;
        return m;
    };
    ASSERT_TRUE(store->importMarkers({marker(QStringLiteral("Triglycerides"), 180, std::nullopt, 150, 3, QStringLiteral("March")),
                                      marker(QStringLiteral("Ferritin"), 20, 20, 300, 3, QStringLiteral("March")),
                                      marker(QStringLiteral("Calcium"), 8.1, 8.5, 10.2, 3, QStringLiteral("March")),
                                      marker(QStringLiteral("HDL"), 35, 40, std::nullopt, 40, QStringLiteral("February"))}));
    const HealthSnapshot snap = healthBasics(sources(), now);
    ASSERT_EQ(snap.watch.size(), 3) << "a value on its lower bound is in range";
    EXPECT_EQ(snap.watch[0].name, QStringLiteral("Calcium"));
    EXPECT_EQ(snap.watch[0].status, QStringLiteral("Low"));
    EXPECT_EQ(snap.watch[0].range, QStringLiteral("8.5\u201310.2"));
    EXPECT_EQ(snap.watch[1].name, QStringLiteral("HDL"));
    EXPECT_EQ(snap.watch[1].range, QStringLiteral("> 40"));
    EXPECT_EQ(snap.watch[2].name, QStringLiteral("Triglycerides"));
    EXPECT_EQ(snap.watch[2].status, QStringLiteral("High"));
    EXPECT_EQ(snap.watch[2].range, QStringLiteral("< 150"));
    EXPECT_EQ(snap.watch[2].value, QStringLiteral("180"));
    ASSERT_TRUE(snap.lastTest);
    EXPECT_EQ(snap.lastTest->toDateTime(), now.addDays(-3));
}

TEST_F(PhoneHealthPage, WeightItsMonthsChangeAndTodaysValuesAndLogs)
{
    // The newest weight 20 days old comes from the month; its change needs a value two weeks
    // older.
    metric(MetricKind::Weight, 81.26, 20);
    metric(MetricKind::Weight, 83.0, 38);
    HealthSnapshot snap = healthBasics(sources(), now);
    EXPECT_EQ(snap.weight, std::optional<double>(81.26));
    EXPECT_EQ(snap.weightChange, std::optional<double>(-1.7)); // -1.74, one decimal
    // Caffeine of yesterday isn't today's.
    metric(MetricKind::Caffeine, 95, 1, QStringLiteral("Mivel"));
    EXPECT_FALSE(healthBasics(sources(), now).caffeineToday);

    // Only weights of the last ten days: no change; a weight over a month old: no weight.
    store = std::make_unique<health::HealthStore>(std::nullopt);
    metric(MetricKind::Weight, 80, 9);
    metric(MetricKind::Weight, 79.5, 0);
    snap = healthBasics(sources(), now);
    EXPECT_EQ(snap.weight, std::optional<double>(79.5));
    EXPECT_FALSE(snap.weightChange);
    store = std::make_unique<health::HealthStore>(std::nullopt);
    metric(MetricKind::Weight, 80, 31);
    EXPECT_FALSE(healthBasics(sources(), now).weight);

    // Today's hand logs: caffeine and water by their exact kinds, oldest first, and the day's
    // totals the store keeps from them.
    const auto log = [&](const QString &kind, double value, int minutes) {
        health::HealthLog l;
        l.kind = kind;
        l.value = value;
        l.date = now.addSecs(qint64(minutes) * 60);
        return l;
    };
    ASSERT_TRUE(store->addLog(log(QStringLiteral("water"), 250, 30)));
    ASSERT_TRUE(store->addLog(log(QStringLiteral("Caffeine"), 80, -90)));
    ASSERT_TRUE(store->addLog(log(QStringLiteral("caffeine"), 63.5, -60)));
    snap = healthBasics(sources(), now);
    ASSERT_TRUE(snap.notesToday);
    ASSERT_EQ(snap.notesToday->size(), 2);
    EXPECT_EQ(snap.notesToday->at(0).kind, QStringLiteral("caffeine"));
    EXPECT_EQ(snap.notesToday->at(1).kind, QStringLiteral("water"));
    EXPECT_EQ(snap.waterToday, std::optional<Whole>(250));
}

TEST(PhoneForecastNote, TheFirstTipAndDriverElseTheRange)
{
    const struct {
        QStringList tips, drivers;
        int range;
        const char *note;
    } cases[] = {
        {{}, {}, 6, "\u00B16"},
        {{QStringLiteral("Get to bed by 23:00")}, {QStringLiteral("HRV above your usual (+4)"), QStringLiteral("Less sleep")}, 5,
         "Get to bed by 23:00 \u00B7 HRV above your usual (+4)"},
        {{}, {QStringLiteral("Less sleep")}, 5, "Less sleep"},
    };
    for (const auto &c : cases) {
        health::RecoveryForecast::Result forecast;
        forecast.value = 60;
        forecast.range = c.range;
        forecast.tips = c.tips;
        forecast.drivers = c.drivers;
        EXPECT_EQ(forecastNote(forecast), QString::fromUtf8(c.note));
    }
}

TEST_F(PhoneHealthPage, TheHistoryHoldsTheDaysInOrderTheActiveMinutesMealsAndTheTenLatestActivities)
{
    metric(MetricKind::Steps, 8765.9, 2);
    metric(MetricKind::Water, 1249.5, 2);
    metric(MetricKind::Exercise, 32.5, 5);
    metric(MetricKind::SleepNeed, 8.2, 9); // older than the week
    const QDateTime fiveAgo = now.addDays(-5);
    const QDateTime fourAgo = now.addDays(-4);
    QList<health::Workout> workouts{workout(QStringLiteral("a"), fiveAgo, 20), workout(QStringLiteral("b"), fiveAgo.addSecs(3600), 30),
                                    workout(QStringLiteral("c"), fourAgo, 20.4), workout(QStringLiteral("d"), fourAgo.addSecs(3600), 30.4)};
    for (int i = 0; i < 8; ++i)
        workouts << workout(QStringLiteral("old%1").arg(i), now.addDays(-20 - i), 45);
    ASSERT_TRUE(store->importWorkouts(workouts));
    // A meal at 23:30 counts for its own day; one 181 days ago is left out.
    const QDateTime late(now.date().addDays(-1), QTime(23, 30));
    ASSERT_TRUE(meals->add(meal(late, food::Meal::Kind::Dinner, {food(QStringLiteral("Ramen"), 650.5, 20.5)})));
    ASSERT_TRUE(meals->add(meal(now.addDays(-181), food::Meal::Kind::Lunch, {food(QStringLiteral("Old"), 500)})));

    HealthSources s = sources();
    const HealthSnapshot snap = healthSnapshot(s, now);
    ASSERT_TRUE(snap.history);
    const HealthHistory &h = *snap.history;
    const auto day = [&](int daysAgo) -> const HealthHistory::Day * {
        const Instant start = Instant::of(now.date().addDays(-daysAgo).startOfDay());
        for (const HealthHistory::Day &d : h.days)
            if (d.day == start)
                return &d;
        return nullptr;
    };
    for (qsizetype i = 1; i < h.days.size(); ++i)
        EXPECT_LT(h.days[i - 1].day.seconds, h.days[i].day.seconds);
    ASSERT_TRUE(day(5));
    EXPECT_EQ(day(5)->active, std::optional<Whole>(33)) << "the exercise value, not the workouts' 50";
    ASSERT_TRUE(day(4));
    EXPECT_EQ(day(4)->active, std::optional<Whole>(51));
    ASSERT_TRUE(day(2));
    EXPECT_EQ(day(2)->steps, std::optional<Whole>(8765));
    EXPECT_EQ(day(2)->water, std::optional<Whole>(1250));
    ASSERT_TRUE(day(1));
    EXPECT_EQ(day(1)->calories, std::optional<Whole>(651));
    EXPECT_EQ(day(1)->protein, std::optional<Whole>(21));
    EXPECT_FALSE(day(1)->steps);
    EXPECT_FALSE(day(0)) << "the meal at 23:30 belongs to the day before";
    EXPECT_FALSE(day(181));
    EXPECT_FALSE(h.sleepNeed) << "no sleep need within the week";

    ASSERT_EQ(h.activities.size(), 10);
    EXPECT_EQ(h.activities[0].id, QStringLiteral("d"));
    EXPECT_EQ(h.activities[0].minutes, 30);
    EXPECT_EQ(h.activities[0].symbol, QStringLiteral("figure.run"));
    EXPECT_EQ(h.activities[3].id, QStringLiteral("a"));
    EXPECT_EQ(h.activities[9].id, QStringLiteral("old5"));

    // A workout that ends before it starts (the store keeps none) counts no minutes.
    health::Workout backwards = workout(QStringLiteral("e"), now.addDays(-3), 10);
    backwards.end = backwards.start.addSecs(-600);
    EXPECT_EQ(activities({backwards}).first().minutes, 0);
}

TEST(PhoneHealthRequest, TheHealthRequestIsAnsweredWithTheSnapshotAndAMealIsCorrectedOnce)
{
    fixture::Stores f;
    health::HealthStore store{std::nullopt};
    food::MealStore meals{std::nullopt, std::nullopt};
    food::Meal lunch;
    lunch.date = f.now.addSecs(-3600);
    lunch.kind = food::Meal::Kind::Lunch;
    lunch.title = QStringLiteral("Pasta");
    food::FoodItem pasta;
    pasta.name = QStringLiteral("Pasta");
    pasta.grams = 200;
    pasta.calories = 300;
    food::FoodItem salad;
    salad.name = QStringLiteral("Salad");
    salad.calories = 80;
    lunch.items = {pasta, salad};
    ASSERT_TRUE(meals.add(lunch));
    PhoneRequests::Stores stores = f.stores();
    stores.health = [&] { return &store; };
    stores.meals = [&] { return &meals; };
    int pulls = 0;
    stores.pullHealth = [&pulls]() -> QCoro::Task<void> {
        ++pulls;
        co_return;
    };
    PhoneRequests requests(stores);
    fixture::Session session;
    ASSERT_TRUE(mivel::test::await(requests.handler()(request::Health{}, session.computer, QUuid::createUuid())));
    const QList<LinkEvent> events = session.events();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(pulls, 1);
    const QByteArray text = fixture::eventText(events.first());
    EXPECT_TRUE(fixture::jqHolds(text, QStringLiteral(".health._0 | .calories == 380 and .editsMeals == true and (.meals | length) == 1 "
                                                      "and .meals[0].kind == \"Lunch\" and .readinessTint == \"#94A3B8\" "
                                                      "and (.history.days | length) == 1 and .insights == []")))
        << text.toStdString();
    EXPECT_TRUE(f.log.join(u'\n').contains(QStringLiteral("answered health in "))) << f.log.join(u'\n').toStdString();

    // The phone halves the pasta and drops the salad; the same request again changes nothing more.
    request::EditMeal edit;
    edit.id = Identifier(QUuid::createUuid());
    edit.meal = Identifier(lunch.id);
    edit.items = {MealEdit{Whole(100), std::nullopt, std::nullopt}, MealEdit{std::nullopt, std::nullopt, true},
                  MealEdit{Whole(5), std::nullopt, std::nullopt}};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(mivel::test::await(requests.handler()(edit, session.computer, QUuid::createUuid())));
        const auto *finished = session.events().first().as<event::Finished>();
        ASSERT_TRUE(finished);
        EXPECT_FALSE(finished->error);
    }
    const std::optional<food::Meal> corrected = meals.meal(lunch.id);
    ASSERT_TRUE(corrected);
    ASSERT_EQ(corrected->items.size(), 1);
    EXPECT_EQ(corrected->items[0].grams, std::optional<double>(100));
    EXPECT_DOUBLE_EQ(corrected->items[0].calories, 150);
    EXPECT_TRUE(f.log.contains(QStringLiteral("a meal corrected from the phone")));

    // Every food removed: the meal goes; a meal that isn't there is said so.
    edit.id = Identifier(QUuid::createUuid());
    edit.items = {MealEdit{std::nullopt, std::nullopt, true}};
    ASSERT_TRUE(mivel::test::await(requests.handler()(edit, session.computer, QUuid::createUuid())));
    EXPECT_FALSE(session.events().first().as<event::Finished>()->error);
    EXPECT_FALSE(meals.meal(lunch.id));
    edit.id = Identifier(QUuid::createUuid());
    ASSERT_TRUE(mivel::test::await(requests.handler()(edit, session.computer, QUuid::createUuid())));
    EXPECT_EQ(session.events().first().as<event::Finished>()->error, std::optional<QString>(QStringLiteral("That meal isn't on this computer any more.")));
}
