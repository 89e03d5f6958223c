#pragma once

// Tonight's estimate for tomorrow: when to get up (before the user's usual start, earlier for an
// early first event), how many hours of sleep (the sleep coach's need with some of the week's
// debt, else 8, or 8.5 after a short night), the bedtime they give with a quarter of an hour to
// fall asleep, why, and a sentence about late screen time when one is known. Pure: the caller
// reads tomorrow's events, the usual start, the sleep numbers and the insight.
//
//   const brief::Evening tonight = day::evening(inputs, now, TripClock::desktop());
//
// Called after midnight (before 04:00) the night still counts as the evening before: the wake
// time is that same morning's.

#include "brief/dailybrief.h"
#include "trips/triptexts.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace mivel::day {

// The sleep coach's numbers (HealthInsights' sleep): the hours needed and the hours the last week owes.
struct SleepNeed {
    double need = 0;
    double debt = 0;
};

struct EveningInputs {
    QList<brief::Event> tomorrow = {};              // the next morning's day of events, any order
    std::optional<int> usualStart = std::nullopt;   // minutes after midnight the user usually starts at the computer
    std::optional<SleepNeed> sleep = std::nullopt;  // none: no sleep coach result
    std::optional<double> lastNight = std::nullopt; // hours slept last night (without a coach result)
    std::optional<QString> insight = std::nullopt;  // the late-screen sentence
};

inline constexpr int kDefaultWakeMinutes = 450;  // 7:30
inline constexpr int kEarliestWakeMinutes = 300; // 5:00
inline constexpr int kWakeBeforeUsual = 45;      // minutes
inline constexpr qint64 kWakeBeforeEvent = 4500; // seconds
inline constexpr int kLatestEventHour = 10;
inline constexpr qint64 kFallAsleepSeconds = 900;
// Before this hour it is still the evening before.
inline constexpr int kNightEndsHour = 4;

// `minutes` after the midnight of `day` on its wall clock: a skipped time gives the next
// existing one, a repeated one the first; 1,440 and more run into the next days; below 0 is
// midnight.
[[nodiscard]] QDateTime timeOfDay(int minutes, QDate day, const QTimeZone &zone);
// The morning tonight plans for: tomorrow, or today while it is before 04:00.
[[nodiscard]] QDate eveningMorning(const QDateTime &now, const QTimeZone &zone);
[[nodiscard]] brief::Evening evening(const EveningInputs &inputs, const QDateTime &now, const TripClock &clock);
// "45 min", "7 h", "7 h 30"; `hours` must be finite.
[[nodiscard]] QString sleepHoursText(double hours);

// The evening brief: the day's brief as `brief::build` makes it, with the next morning's events
// in place of today's (all-day ones first, then by start, the loader's order kept on a tie),
// only the reminders due before that morning's day, no weather, and the evening part made from
// those events and `inputs` (whose `tomorrow` is filled here).
[[nodiscard]] QCoro::Task<brief::Brief> buildEvening(QDateTime now, brief::Loaders loaders, EveningInputs inputs,
                                                     TripClock clock);

} // namespace mivel::day
