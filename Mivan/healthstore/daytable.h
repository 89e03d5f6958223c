#pragma once

// The day table the health insights are computed from: one `LifeDay` (proactive/outcomes.h) per
// calendar day, oldest first, today last. From the health store's per-day choice, the twenty
// daily metrics as chosen (recovery, HRV, resting heart rate, sleep and its deep and REM parts,
// bedtime, wrist temperature, breathing rate, steps, exercise, strain, caffeine, water, mood,
// mindful minutes, weight, glucose, sleep efficiency, times woken); training minutes summed over
// the day's workouts and whether one was hard (both 0 on a day without one after some earlier
// workout, absent before any); caffeine logged by hand from 15:00 on in the store's zone, in mg
// (on days with any caffeine log); the weekend mark
// from the locale's working days. Beside the store, what the other readers give (`DayExtras`):
// minutes of computer use from 23:00 and meetings per day. A value that isn't finite is left
// out. Pure over what it reads; safe off the main thread.

#include "proactive/outcomes.h"
#include "recoveryforecast.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

#include <functional>
#include <optional>

namespace mivel::health {

class HealthStore;

// The 0.24 name of a feature ("recovery", "restingHR", "lateCaffeine", ...).
[[nodiscard]] QString featureName(DayFeature feature);

inline constexpr int kInsightDays = 120;
inline constexpr int kLateCaffeineHour = 15;

// One logged meal as the table reads it: when it was eaten and its foods' totals (an unset fiber
// or sugar counted 0).
struct DayMeal {
    QDateTime date;
    double calories = 0;
    double protein = 0;
    double fiber = 0;
    double sugar = 0;
};

inline constexpr int kEveningMealHour = 17;
inline constexpr std::size_t kGlucoseSpreadReadings = 12;
inline constexpr double kLateMealHour = 21.0;

// Readers beyond the store; each may be none (its feature stays out of the table).
struct DayExtras {
    // The food log. A day with meals gets calories, protein, fiber and sugar summed; its last meal
    // from 17:00 gives `lastMeal` (hours after midnight) and `lateMeal` (1 from 21:00, else 0);
    // without a meal from 17:00 both stay out, and a day without meals has none of the six.
    std::function<QList<DayMeal>()> meals;
    // Minutes of use of the computer late at night (from 23:00) on the day starting at `day`.
    std::function<std::optional<double>(const QDateTime &day)> lateScreen;
    // Meetings on the day starting at `day`.
    std::function<std::optional<double>(const QDateTime &day)> meetings;
};

// `days` days up to `now`'s day, in `store`'s zone.
[[nodiscard]] QList<LifeDay> buildDayTable(const HealthStore &store, const QDateTime &now, int days = kInsightDays,
                                           const DayExtras &extras = {}, const QLocale &locale = QLocale());

// The recovery forecast's input of the same days.
[[nodiscard]] QList<ForecastDay> forecastDays(const QList<LifeDay> &days);

} // namespace mivel::health
