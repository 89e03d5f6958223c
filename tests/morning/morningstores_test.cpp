// What the morning window reads beside the brief from a real food log: the morning shows the
// calendar day before's meals, the evening the day's, each against the stored goals, protein
// alone when the profile hides calories; no log, or a day without meals, gives no food part.
#include "app/settingsstore.h"
#include "coach/userprofile.h"
#include "food/mealstore.h"
#include "food/nutritiongoals.h"
#include "morning/morningstores.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::morning;

namespace {

food::Meal meal(QDateTime at, double calories, double protein)
{
    food::Meal m;
    m.date = at;
    m.title = QStringLiteral("meal");
    food::FoodItem item;
    item.name = QStringLiteral("item");
    item.calories = calories;
    item.protein = protein;
    m.items << item;
    return m;
}

} // namespace

TEST(MorningStores, TheMorningLooksBackAtYesterdayTheEveningAtToday)
{
    const QTimeZone zone("Europe/Berlin");
    const QDateTime now(QDate(2026, 3, 30), QTime(7, 30), zone); // the day after the clocks went forward
    QTemporaryDir dir;
    SettingsStore settings(dir.path(), QStringLiteral("test"));
    ASSERT_TRUE(food::NutritionGoals::save(settings, food::NutritionGoals{2200, 110, std::nullopt, std::nullopt}));
    food::MealStore meals(std::nullopt, std::nullopt, zone);
    // Yesterday (23 hours long): one just after midnight and one just before the next.
    ASSERT_TRUE(meals.add(meal(QDateTime(QDate(2026, 3, 29), QTime(0, 10), zone), 300, 10)));
    ASSERT_TRUE(meals.add(meal(QDateTime(QDate(2026, 3, 29), QTime(23, 50), zone), 500, 30)));
    ASSERT_TRUE(meals.add(meal(QDateTime(QDate(2026, 3, 30), QTime(7, 0), zone), 400, 20)));
    ASSERT_TRUE(meals.add(meal(QDateTime(QDate(2026, 3, 28), QTime(23, 30), zone), 900, 50)));

    MorningBrief morning;
    addStores(morning, nullptr, &meals, settings, now);
    ASSERT_TRUE(morning.food);
    EXPECT_EQ(morning.food->label, QStringLiteral("Yesterday"));
    EXPECT_EQ(morning.food->meals, 2);
    EXPECT_DOUBLE_EQ(morning.food->total.calories, 800);
    EXPECT_DOUBLE_EQ(morning.food->total.protein, 40);
    EXPECT_DOUBLE_EQ(morning.food->goals.calories, 2200);
    EXPECT_FALSE(morning.food->hideCalories);
    EXPECT_FALSE(morning.readiness) << "no health store: no readiness";

    MorningBrief evening;
    evening.brief.evening = brief::Evening{};
    UserProfile profile = UserProfile::load(settings);
    profile.hideCalories = true;
    profile.save(settings);
    addStores(evening, nullptr, &meals, settings, now);
    ASSERT_TRUE(evening.food);
    EXPECT_EQ(evening.food->label, QStringLiteral("Today"));
    EXPECT_EQ(evening.food->meals, 1);
    EXPECT_DOUBLE_EQ(evening.food->total.calories, 400);
    EXPECT_TRUE(evening.food->hideCalories);

    MorningBrief none;
    addStores(none, nullptr, &meals, settings, now.addDays(5));
    EXPECT_FALSE(none.food) << "a day without meals";
    addStores(none, nullptr, nullptr, settings, now);
    EXPECT_FALSE(none.food) << "no food log";
}
