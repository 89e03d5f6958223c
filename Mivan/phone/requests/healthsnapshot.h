#pragma once

// The phone's health page: the health snapshot (readiness words, today's food against the goals,
// lab results outside their range, the latest test, the insights with tomorrow's forecast and the
// sleep debt, weight and its change over a month, today's hand-logged values) with its 180-day
// history (daily values, meals by day, the latest activities), and the meals as the phone shows
// them. Built afresh for every request from the stores, on a worker; nothing is kept.

#include "food/meals.h"
#include "food/nutritiongoals.h"
#include "healthcoach/readiness.h"
#include "healthstore/healthinsights.h"
#include "healthstore/healthrecords.h"
#include "phone/linkrecords.h"

#include <QDateTime>
#include <QList>

#include <optional>

namespace mivel::food {
class MealStore;
}

namespace mivel::health {
class HealthStore;
}

namespace mivel::phone {

// What the health analysis held when the request came (read on its own thread).
struct InsightsNow {
    QList<health::InsightItem> items;
    std::optional<health::RecoveryForecast::Result> forecast;
    std::optional<health::SleepResult> sleep;
};

struct HealthSources {
    const health::HealthStore *store = nullptr; // none: every health field absent
    const food::MealStore *meals = nullptr;     // none: no meals, zero totals
    food::NutritionGoals goals;                 // the goals in force
    InsightsNow insights;
};

// The readiness tier in the phone's words and tint (no words for the unknown tier).
struct ReadinessWords {
    std::optional<QString> label;
    QString tint;
};
[[nodiscard]] ReadinessWords readinessWords(health::Readiness::Tier tier);
// A stored number as a whole one, truncated or rounded; none when it isn't finite or is out of
// range.
[[nodiscard]] std::optional<Whole> wholeNumber(double value, bool round);

// A logged meal as the phone shows it: whole numbers, the kind as a word, a small JPEG of its
// photo (600 pixels at most on its longest side) when the store still has the file.
[[nodiscard]] MealSnapshot mealSnapshot(const food::Meal &meal, const food::MealStore *store);

// Every field but the insights, the forecast and its note, the sleep debt and the history.
[[nodiscard]] HealthSnapshot healthBasics(const HealthSources &sources, const QDateTime &now);
// The whole snapshot.
[[nodiscard]] HealthSnapshot healthSnapshot(const HealthSources &sources, const QDateTime &now);

// The forecast's first tip and first driver joined by " · ", else "±" and its range.
[[nodiscard]] QString forecastNote(const health::RecoveryForecast::Result &forecast);
// Today's chosen value of `kind`, rounded; none when there is none from today.
[[nodiscard]] std::optional<Whole> todayValue(health::MetricKind kind, const health::HealthStore &store, const QDateTime &now);
// The newest weight against the one nearest a month before, when they are more than two weeks
// apart, to one decimal.
[[nodiscard]] std::optional<double> weightChange(const health::HealthStore &store, const QDateTime &now);

// The 180 days before `now`'s day and it: the daily values, the active minutes (the workouts'
// where no exercise value is stored), the meals' totals by day, the ten latest activities and
// the newest sleep need of the week. `meals` sorted by date, oldest first.
[[nodiscard]] HealthHistory healthHistory(const health::HealthStore &store, const QList<food::Meal> &meals,
                                          const QDateTime &now);
[[nodiscard]] QList<HealthHistory::Activity> activities(const QList<health::Workout> &workouts);

} // namespace mivel::phone
