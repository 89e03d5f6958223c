#pragma once

// A daily recovery score (1…99) and strain figure (0…21) estimated from the phone's health data
// alone, for users without a band that gives them, stored in the health store as daily values
// of the source "Mivel" (which the store's source choice counts as the phone's). A day that has
// a WHOOP value of a kind gets no estimate of that kind.
//
// Recovery starts at 58 and moves with this morning's heart-rate variability (against the mean
// and spread of the logarithms of the 30 mornings before), resting heart rate, sleep against the
// usual, breathing rate and wrist temperature; without a usable variability or resting heart rate
// there is no score. Strain is 21 × (1 − e^(−load / 180)), the load being the minutes in each
// heart-rate zone weighted 1…5 plus an eighth of the active energy burnt outside workouts.
//
//   day::estimates::fill(importedDays, store); // after an import, on the import's thread
//
// `fill` holds the store's lock only to copy what it reads and to merge what it found; the
// computing runs outside it.

#include "healthstore/healthstore.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QTimeZone>

#include <expected>
#include <optional>

namespace mivel::day::estimates {

// One morning's body signals.
struct Morning {
    std::optional<double> hrv;
    std::optional<double> restingHR;
    std::optional<double> sleep; // hours
    std::optional<double> breathing;
    std::optional<double> wristTemp;
    bool operator==(const Morning &) const = default;
};

struct Baseline {
    double mean = 0;
    double deviation = 0; // the sample standard deviation
};

// The phone's daily values by kind (its number), then by the day's start (seconds since 1970).
using AppleValues = QHash<int, QHash<qint64, double>>;
// Nights by the start of the day they end on (seconds since 1970).
using NightsByDay = QHash<qint64, health::SleepNight>;

inline constexpr int kHistoryDays = 30;
inline constexpr int kSmallestHistory = 7;

// Mean and sample deviation of at least 7 values; none with fewer (or with a value that isn't finite).
[[nodiscard]] std::optional<Baseline> baseline(const QList<double> &values);
// The score from today's signals and the mornings before, or none without enough to go on.
[[nodiscard]] std::optional<double> recovery(const Morning &today, const QList<Morning> &history);
// The day's strain from its workouts and its active energy, or none.
[[nodiscard]] std::optional<double> strain(const QList<health::Workout> &workouts, std::optional<double> activeEnergy);
// Each night keyed by the start of the day it ends on; of two on one day, the one with more
// sleep, the earlier-ending one on a tie. `nights` in order of end.
[[nodiscard]] NightsByDay nightsByWakeDay(const QList<health::SleepNight> &nights, const QTimeZone &zone);
// The body signals of the morning of `day` (a day's start).
[[nodiscard]] Morning morning(const QDateTime &day, const NightsByDay &nights, const AppleValues &values);

// The estimates of `days` (any time in each day) from what `store` holds, as daily values of
// "Mivel" (not merged).
[[nodiscard]] QList<health::DailyMetric> estimate(const QList<QDateTime> &days, const health::HealthData &data,
                                                  const QTimeZone &zone);
// Estimates `days` and merges them into the store (a value of the same day and kind replaces the
// earlier estimate), saving it when that changed anything. Nothing for no days. What was merged,
// or why the save failed.
std::expected<health::Merged, QString> fill(const QList<QDateTime> &days, health::HealthStore &store);

} // namespace mivel::day::estimates
