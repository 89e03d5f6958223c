// The daily nutrition goals: the stored ones when they read and make sense, else suggested from
// the latest weight and the training days, never written back; a save of goals that make no
// sense stores nothing.
#include "food/nutritiongoals.h"

#include "app/settingsstore.h"
#include "healthstore/healthstore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace mivel;
using namespace mivel::food;
using namespace mivel::health;

namespace {

const QTimeZone kBerlin("Europe/Berlin");
const QDateTime kNow(QDate(2026, 3, 29), QTime(9, 0), kBerlin);

void addWeights(HealthStore &store, const QList<std::pair<int, double>> &daysAgoAndKg)
{
    QList<DailyMetric> metrics;
    for (const auto &[ago, kg] : daysAgoAndKg)
        metrics << DailyMetric{kNow.date().addDays(-ago).startOfDay(kBerlin), MetricKind::Weight, kg, "Apple Health"};
    ASSERT_TRUE(store.change([&](HealthEdit &e) { return e.addMetrics(metrics); }).has_value());
}

UserProfile training(int days)
{
    UserProfile profile;
    profile.trainingDaysPerWeek = days;
    return profile;
}

} // namespace

TEST(NutritionGoals, SuggestedFromTheLatestWeight)
{
    HealthStore store{std::nullopt, nullptr, kBerlin};
    EXPECT_EQ(NutritionGoals::suggested(&store, training(3), kNow), (NutritionGoals{2000, 90, {}, {}})) << "no weight";
    EXPECT_EQ(NutritionGoals::suggested(nullptr, training(3), kNow).protein, 90);
    addWeights(store, {{10, 80}, {1, 70}, {5, 75}});
    EXPECT_EQ(NutritionGoals::suggested(&store, training(3), kNow), (NutritionGoals{2000, 112, {}, {}})) << "70 × 1.6";
    EXPECT_EQ(NutritionGoals::suggested(&store, training(2), kNow).protein, 84) << "70 × 1.2";
}

TEST(NutritionGoals, StoredGoalsWhenTheyReadAndMakeSense)
{
    QTemporaryDir dir;
    SettingsStore settings(dir.path(), QStringLiteral("test"));
    HealthStore store{std::nullopt, nullptr, kBerlin};
    addWeights(store, {{0, 70}});
    const NutritionGoals suggested{2000, 112, {}, {}};

    const struct {
        const char *what;
        std::optional<QString> stored;
        NutritionGoals expected;
    } cases[] = {
        {"nothing stored", std::nullopt, suggested},
        {"calories and protein", QStringLiteral(R"({"calories":1800,"protein":100})"), {1800, 100, {}, {}}},
        {"with carbs, fat null", QStringLiteral(R"({"calories":1800,"protein":100,"carbs":200,"fat":null})"),
         {1800, 100, 200, {}}},
        {"not JSON", QStringLiteral("1800 kcal"), suggested},
        {"no protein", QStringLiteral(R"({"calories":1800})"), suggested},
        {"negative calories", QStringLiteral(R"({"calories":-5,"protein":100})"), suggested},
        {"absurd protein", QStringLiteral(R"({"calories":1800,"protein":1e9})"), suggested},
    };
    for (const auto &c : cases) {
        if (c.stored)
            settings.setValue(QLatin1String(NutritionGoals::kKey), *c.stored);
        else
            settings.remove(QLatin1String(NutritionGoals::kKey));
        EXPECT_EQ(NutritionGoals::load(settings, &store, training(3), kNow), c.expected) << c.what;
    }
    settings.remove(QLatin1String(NutritionGoals::kKey));
    (void)NutritionGoals::load(settings, &store, training(3), kNow);
    EXPECT_FALSE(settings.contains(QLatin1String(NutritionGoals::kKey))) << "suggested goals aren't written";

    ASSERT_TRUE(NutritionGoals::save(settings, {1900, 120, 220, 70}));
    EXPECT_EQ(NutritionGoals::load(settings, &store, training(3), kNow), (NutritionGoals{1900, 120, 220, 70}));
    addWeights(store, {{0, 90}});
    EXPECT_EQ(NutritionGoals::load(settings, &store, training(3), kNow).protein, 120) << "set goals don't follow the weight";

    for (const NutritionGoals &bad : {NutritionGoals{0, 100, {}, {}},
                                      NutritionGoals{std::numeric_limits<double>::quiet_NaN(), 100, {}, {}},
                                      NutritionGoals{1800, 100, -1, {}}, NutritionGoals{1800, 100, {}, 5000}}) {
        EXPECT_FALSE(NutritionGoals::save(settings, bad));
        EXPECT_EQ(NutritionGoals::load(settings, &store, training(3), kNow), (NutritionGoals{1900, 120, 220, 70}))
            << "a refused save stores nothing";
    }
}
