#pragma once

// The agent's food tools over the meal store: log_meal (a meal the user ate, its foods with
// their portions and nutrients) and food_log (today's meals and totals against the goals, or
// the day totals of the last N days). The health area makes the one meal store and hands the
// list to the catalogue.
//
// Every reply is one JSON object (sorted keys). Input from the model is checked before the
// store is touched: a food needs a name and its calories; names and texts have length bounds,
// portions and nutrients finite bounds (a value outside them is refused, not clamped), and a
// time that doesn't read is refused rather than taken as now. A save that fails is the tool's
// error and stores nothing. Store work runs off the main thread.

#include "agent/tools/mivantool.h"
#include "memory/insights/insightformat.h"

#include <QThreadPool>

#include <functional>

namespace mivel {
class SettingsStore;
}

namespace mivel::food {

class MealStore;

struct FoodToolServices {
    // The one meal store, reached only off the main thread.
    std::function<MealStore &()> store;
    // The nutrition goals ("food.goals") and the coach profile.
    SettingsStore *settings = nullptr;
    LocalClock clock;
    // Where the store work runs, so the owner can wait for it at shut-down; none: the global pool.
    QThreadPool *pool = nullptr;
};

// Bounds on what the model may log.
inline constexpr int kMostFoods = 50;
inline constexpr int kMostNameChars = 200;
inline constexpr int kMostNoteChars = 2000;
inline constexpr double kMostPortion = 5000;     // g or ml of one food
inline constexpr double kMostFoodCalories = 10000;
inline constexpr double kMostFoodGrams = 2000;   // protein, carbs, fat, fiber, sugar
inline constexpr double kMostFoodSodium = 50000; // mg
inline constexpr int kMostDays = 30;

[[nodiscard]] QList<ToolPtr> foodTools(const FoodToolServices &services);

} // namespace mivel::food
