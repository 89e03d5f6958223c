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
// the food log, the screen memory's use (focus, hours at the computer, minutes from 23:00) and
// the calendar's meetings. A value that isn't finite is left out. Pure over what it reads; safe
// off the main thread.

#include "app/eventsource.h"
#include "healthstore/liferecord.h"
#include "money/expense.h"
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

// A span of time (a meeting, a session of use).
struct TimeSpan {
    QDateTime start;
    QDateTime end;
    bool operator==(const TimeSpan &) const = default;
};

// A day's use of the computer as the screen memory's statistics give it, in seconds.
struct ScreenDay {
    double active = 0;
    double focus = 0;
};

inline constexpr double kScreenDaySeconds = 3600;
inline constexpr int kLateScreenHour = 23;
inline constexpr int kLateScreenHours = 5;
inline constexpr int kLateMeetingHour = 19;
inline constexpr qint64 kShortestMeetingSeconds = 600;
inline constexpr qint64 kLongestMeetingSeconds = 18000;

// Whether a calendar occurrence counts as a meeting of the day table: not all-day, not shown as
// free, not one of Mivel's own ("mivel:" address), and 10 minutes to 5 hours long (both ends in).
[[nodiscard]] bool isMeeting(const CalendarEvent &event);

// Readers beyond the store; each may be none (its feature stays out of the table).
struct DayExtras {
    // The food log. A day with meals gets calories, protein, fiber and sugar summed; its last meal
    // from 17:00 gives `lastMeal` (hours after midnight) and `lateMeal` (1 from 21:00, else 0);
    // without a meal from 17:00 both stay out, and a day without meals has none of the six.
    std::function<QList<DayMeal>()> meals;
    // The screen memory, asked once per day. `screen`: the statistics of [from, to) (none: the
    // memory can't be read). A day with an hour of use or more gets `focus` and `macHours` (in
    // hours) and `lateScreen`: the minutes of `sessions` inside the five hours from 23:00 (a
    // session from 03:00 to 05:00 adds its first hour to the evening before). Under an hour, or
    // a day without 23:00 (a clock change), leaves them out.
    std::function<std::optional<ScreenDay>(const QDateTime &from, const QDateTime &to)> screen;
    std::function<QList<TimeSpan>(const QDateTime &from, const QDateTime &to)> sessions;
    // The calendar's meetings (`isMeeting`) of the whole window, read once; empty without access.
    // With any meeting in the window each day gets `meetings` (hours of those starting that
    // day, 0 with none) and `lateMeetings` (1 when one of them ends after 19:00); with none
    // both stay out on every day: no calendar looks like no data, not like a free calendar.
    std::function<QList<TimeSpan>(const QDateTime &from, const QDateTime &to)> meetings;
    // The life record: outdoorHigh and rainMM as recorded; travelDay and zoneShift as recorded,
    // or 0 on a day since the record began that has none.
    std::function<LifeRecordDays()> record;
    // The money ledger's records (read once): spent, eatingOut and delivery on the days the
    // statements cover, lateOut on the nights of phone payments (money/moneydays.h).
    std::function<QList<Expense>()> expenses;
};

// `days` days up to `now`'s day, in `store`'s zone.
[[nodiscard]] QList<LifeDay> buildDayTable(const HealthStore &store, const QDateTime &now, int days = kInsightDays,
                                           const DayExtras &extras = {}, const QLocale &locale = QLocale());

// The recovery forecast's input of the same days.
[[nodiscard]] QList<ForecastDay> forecastDays(const QList<LifeDay> &days);

} // namespace mivel::health
