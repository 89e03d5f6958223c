#pragma once

// The health page's food section, worked out from the meal store as plain values for its views
// (FoodSection.qml, MealTile.qml): today's totals against the daily goals (the ring, the protein,
// carbs and fat bars, the fiber line), the last seven days' calories as bars with the goal line,
// the scale, hover read-outs and the average over the days with meals, and one tile per meal of
// today. Pure functions of their inputs, called on the model's worker. Measured values round
// halves away from zero, goals are cut to their whole number; a number that isn't finite counts
// as 0 before anything sums, scales or writes it.

#include "food/meals.h"
#include "food/mealstore.h"
#include "food/nutritiongoals.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <QVariantMap>

namespace mivel::health {

struct FoodInput {
    QList<food::Meal> today;      // today's meals, earliest first
    QList<food::DayTotal> week;   // the days with meals among the last seven, oldest first
    food::NutritionGoals goals;
    QDateTime now;
    QTimeZone zone = QTimeZone::systemTimeZone();
};

// The chart's value axis: from 0 to `top` in `ticks` (0 first), `top` a round number at or above
// the highest value and the goal.
struct FoodScale {
    double top = 1;
    QList<double> ticks;
    bool operator==(const FoodScale &) const = default;
};
[[nodiscard]] FoodScale foodScale(double highest);

// A measured value as a whole number, halves away from zero (0 for one that isn't finite).
[[nodiscard]] qint64 roundedWhole(double value);
// A goal cut to its whole number (0 for one that isn't finite).
[[nodiscard]] qint64 truncatedWhole(double value);

// {hasMeals, hasWeek, detail ("Today · 3 meals" / "Snap what you eat"),
//  ring: {calories, goal ("of 2000 kcal"), fraction, over},
//  macros: [{name, colour, amount ("84 / 120 g"), fill (0…1 of the goal)}],
//  extras ("Fiber 8 g · sugar 30 g · salt 5.0 g", empty without fiber or sodium),
//  week: [{slot (0…6, today 6), narrow, weekday, calories, today, header, title, rows, spoken}],
//  scale: {top, ticks: [{value, label}]}, goal, goalLabel ("goal 2,000"),
//  average (empty under two days), spoken (the chart's accessibility value),
//  meals: [{id, title, detail ("Lunch · 640 kcal · 38 g protein"), card (the meal card's value)}]}
[[nodiscard]] QVariantMap foodFigures(const FoodInput &input, const QLocale &locale = QLocale());

} // namespace mivel::health
