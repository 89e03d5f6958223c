#pragma once

// The agent's food tools over the meal store: log_meal (a meal the user ate, its foods with
// their portions and nutrients, and, when the model says so, the picture the user attached in
// the chat in the last 900 s, copied under the meal's own name; with the picture and no foods,
// the picture is read for them through the user's AI engine, `readPhoto`), update_meal (a logged meal's foods replaced by the corrected
// list, its time and photo kept), remove_meal (a logged meal taken out, its photo moved to the
// Trash), food_log (today's meals and totals against the goals, or the day totals of the last N
// days) and set_nutrition_goals (the daily goals). The health area makes the one meal store and
// hands the list to the catalogue.
//
// log_meal and update_meal show the meal card; all three record an undo entry (the meal as it
// was, kMealUndoStore, put back by `restoreMeal`; a meal log_meal added, taken out again; a removed meal's photo as a
// move out of the Trash), set_nutrition_goals one of the goals' setting. A meal is named by its
// id (any case) or "last", the latest by time (equal times: the one added last).
//
// Every reply is one JSON object (sorted keys). Input from the model is checked before the
// store is touched: a food needs a name and its calories; names and texts have length bounds,
// portions and nutrients finite bounds (a value outside them is refused, not clamped), and a
// time that doesn't read is refused rather than taken as now. A save that fails is the tool's
// error and stores nothing. Store work runs off the main thread.

#include "agent/tools/mivantool.h"
#include "app/undojournal.h"
#include "food/meals.h"
#include "food/photoanswer.h"
#include "memory/insights/insightformat.h"

#include <QCoro/QCoroTask>

#include <QThreadPool>

#include <expected>
#include <functional>

namespace mivel {
class SettingsStore;
class Trash;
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
    // Where a removed meal's photo goes, so the removal can be undone; none: the photo is
    // deleted and an undo brings the meal back without it.
    Trash *trash = nullptr;
    // Reads a meal photo through the user's AI engine (mealvision.h), from any thread; none:
    // log_meal needs the foods given and photos aren't read.
    std::function<QCoro::Task<std::expected<PhotoLook, QString>>(QString path, QDateTime at)> readPhoto;
};

// The undo journal's store name of meals the tools changed or removed.
inline constexpr auto kMealUndoStore = "food.meals";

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

// A meal taken out of the store, and where its photo went in the Trash (none: it had none, or
// it couldn't be moved and was deleted, the meal's photo then cleared).
struct RemovedMeal {
    Meal meal;
    std::optional<UndoJournal::Move> photo;
};
// Takes the meal `id` out of the store, saved; its photo to `trash` (none: deleted). Nothing
// when no meal has that id; the save's error leaves the meal and its photo as they were.
std::expected<std::optional<RemovedMeal>, QString> removeMeal(MealStore &store, Trash *trash, const QUuid &id);
// Puts a removed meal back: its photo out of the Trash, then the meal (as `restoreMeal`).
std::expected<void, QString> putBack(MealStore &store, Trash *trash, const RemovedMeal &removed);

// A photo read into the food log, without a chat (the health page's drop, the phone's photo):
// the photo read through `services.readPhoto`, its foods checked as log_meal checks them, and the
// meal logged at the current time with a copy of the photo under the meal's own name. Not food:
// nothing is logged and the model's few words come back. The error is for the user; nothing is
// stored then.
using MealFromPhoto = std::variant<Meal, NotFood>;
[[nodiscard]] QCoro::Task<std::expected<MealFromPhoto, QString>> readMealPhoto(FoodToolServices services, QString path);

// Puts back a meal the tools changed or removed (an UndoJournal::Record of kMealUndoStore): the
// meal as it was, in place of the one with its id or added again when it is gone; a record
// without "before" (a meal log_meal added) takes that meal out. Registered
// with the undoer's record restorers; the error is for the user.
[[nodiscard]] std::expected<void, QString> restoreMeal(MealStore &store, const UndoJournal::Record &record);

} // namespace mivel::food
