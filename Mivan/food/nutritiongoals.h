#pragma once

// The user's daily nutrition targets: energy (kcal) and protein (g), carbs and fat (g) when set.
// Kept as compact JSON text under "food.goals" ({"calories", "protein", "carbs"?, "fat"?}).
// While none that reads is stored (missing, not JSON, a target that isn't a positive number
// below its bound), the goals are suggested afresh on every load: 2000 kcal and protein from
// the latest weight (1.6 g a kg with three or more training days a week, else 1.2, whole), 90 g
// without one; suggested goals are never written. Safe from any thread that may use the
// settings store.

#include "app/jsoncodec.h"
#include "coach/userprofile.h"

#include <QDateTime>

#include <expected>
#include <optional>

namespace mivel {
class SettingsStore;
namespace health {
class HealthStore;
}
} // namespace mivel

namespace mivel::food {

struct NutritionGoals {
    double calories = 2000;
    double protein = 90;
    std::optional<double> carbs;
    std::optional<double> fat;

    bool operator==(const NutritionGoals &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("calories", &NutritionGoals::calories),
                          json::field("protein", &NutritionGoals::protein), json::field("carbs", &NutritionGoals::carbs),
                          json::field("fat", &NutritionGoals::fat)};
    }

    static constexpr auto kKey = "food.goals";
    static constexpr double kMostCalories = 10000;
    static constexpr double kMostGrams = 1000;

    // Every target a finite number above 0 and within its bound.
    [[nodiscard]] bool isSensible() const;

    // The goals in force: the stored ones, else the suggested ones. `health` may be none.
    [[nodiscard]] static NutritionGoals load(const SettingsStore &settings, const health::HealthStore *health,
                                             const UserProfile &profile, const QDateTime &now);
    // Stores goals the user set; refused (nothing stored) unless they are sensible.
    static std::expected<void, QString> save(SettingsStore &settings, const NutritionGoals &goals);
    [[nodiscard]] static NutritionGoals suggested(const health::HealthStore *health, const UserProfile &profile,
                                                  const QDateTime &now);
};

} // namespace mivel::food
