#pragma once

// The day's part of the phone's today view: what the brief says (the greeting, the day's events,
// the to-dos, the weather, tonight's bedtime), today's figures (readiness, food against the
// goals, money spent today and this month as the life page counts it), the your-day picks, and
// the dashboard's section cards with their summary line and the first sure finding that reaches
// past health. Each is read afresh for every request.

#include "brief/dailybrief.h"
#include "food/meals.h"
#include "food/nutritiongoals.h"
#include "healthcoach/readiness.h"
#include "healthstore/healthinsights.h"
#include "life/lifesuggestion.h"
#include "money/moneywatch.h"
#include "overview/overview.h"
#include "phone/linkrecords.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace mivel {
class MoneyStore;
class Outcomes;
class RateSource;
class SettingsStore;
namespace food {
class MealStore;
}
namespace health {
class HealthStore;
}
} // namespace mivel

namespace mivel::phone {

// The stores today's figures are read from (any thread; each store guards itself). A store left
// out leaves its fields absent.
struct FigureSources {
    const health::HealthStore *health = nullptr;
    const food::MealStore *meals = nullptr;
    const SettingsStore *settings = nullptr; // the nutrition goals and the profile's hideCalories
    const MoneyStore *ledger = nullptr;
    RateSource *rates = nullptr; // the life page's rates: other currencies convert the same way
    HomeRegion home;
};

// The readiness (recovery, words, tint, last night's sleep), today's calories and protein (absent
// with no meal logged today; calories also when the profile hides them) with the goals, and the
// money out today and this month in the month's currency. Reads the stores: a worker.
void fillFigures(TodaySnapshot &snapshot, const FigureSources &sources, const QDateTime &now);

// The brief's greeting and date, its events, its reminders then its promises as to-dos, its
// weather, and the bedtime, wake time and reason of its evening part.
void fillBrief(TodaySnapshot &snapshot, const brief::Brief &brief);

// A promise as a to-do: the reader's short task when it has one, else the task made of the line.
[[nodiscard]] QString todoText(const brief::Promise &promise);

// The your-day picks as the phone shows them, in order: `done` only when the latest answer to
// the pick is done (never false). `outcomes` may be null (no answers known).
[[nodiscard]] QList<TodaySnapshot::DayItem> dayItems(const QList<LifeSuggestion> &picks, const Outcomes *outcomes);

// The section cards and the summary line of the dashboard's overview over `in`.
void fillSections(TodaySnapshot &snapshot, const overview::Inputs &in);

// "Today: 1,240 of 2,000 kcal · 62 of 90 g protein" (the energy left out when hidden).
[[nodiscard]] QString todayFoodLine(const food::Nutrients &eaten, const food::NutritionGoals &goals, bool hideCalories,
                                    const QLocale &locale = QLocale());

} // namespace mivel::phone
