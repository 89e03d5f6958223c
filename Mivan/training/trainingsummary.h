#pragma once

// The picture of the user's recent training that the health page's Training part draws: the
// current calendar week and the seven before it, the newest sessions, this week's sessions, the
// usual minutes a week, the sports of the last 30 days and the training insights (what the
// weeks, the mornings after hard days and the last blood test show). Computed on demand from
// the store's chosen workouts and daily values and its lab markers; never stored. Pure; any
// thread.

#include "healthstore/healthrecords.h"
#include "healthstore/workoutkind.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QTimeZone>

#include <optional>

namespace mivel::health::training {

using WorkoutKind = ::mivel::training::WorkoutKind;

// (end − start) in minutes, 0 when the end lies before the start.
[[nodiscard]] double workoutMinutes(const Workout &workout);

struct TrainingWeek {
    QDateTime start; // the first moment of the calendar week
    double minutes = 0;
    int sessions = 0;
    QMap<WorkoutKind, double> byKind; // a kind without workouts that week has no entry
    bool operator==(const TrainingWeek &) const = default;
};

struct TrainingInsight {
    QString symbol;
    QString tint; // "#RRGGBB"
    QString title; // also its identity
    QString detail;
    QString basis;
    std::optional<QString> highlight;
    std::optional<QString> caption;
    std::optional<bool> good;
    bool operator==(const TrainingInsight &) const = default;
};

struct SportTotal {
    QString name;
    double minutes = 0;
    int sessions = 0;
    bool operator==(const SportTotal &) const = default;
};

struct TrainingSummary {
    QList<TrainingWeek> weeks; // eight, oldest first, the current week last
    QList<Workout> recent;     // the eight newest by start, newest first
    QList<Workout> thisWeek;   // from the current week's start on (later ones too), oldest first
    std::optional<double> usual; // mean minutes of the four weeks before with a session, from two such weeks
    QList<TrainingInsight> insights;
    QList<SportTotal> sports; // the last 30 days, by sport text as given, most minutes first
};

// The first moment of the calendar week that holds `now` in `zone`, weeks starting on
// `firstDay` (the locale's). A midnight the clocks skip gives the moment they change.
[[nodiscard]] QDateTime weekStart(const QDateTime &now, const QTimeZone &zone, Qt::DayOfWeek firstDay);

struct TrainingInputs {
    QList<Workout> workouts; // any order
    QList<DailyMetric> metrics; // the chosen daily values
    QList<LabMarker> markers; // every stored result
    QDateTime now;
    QTimeZone zone = QTimeZone::systemTimeZone();
    Qt::DayOfWeek firstDay = Qt::Monday;
};

[[nodiscard]] TrainingSummary buildSummary(const TrainingInputs &inputs);

// The insight families, in the order the summary lists them (traininginsights.cpp).
[[nodiscard]] QList<TrainingInsight> paceInsights(const QList<TrainingWeek> &weeks, const QDateTime &now);
[[nodiscard]] QList<TrainingInsight> hardDayInsights(const QList<Workout> &workouts, const QList<DailyMetric> &metrics,
                                                     const QDateTime &now, const QTimeZone &zone);
[[nodiscard]] QList<TrainingInsight> heartInsights(const QList<TrainingWeek> &weeks, const QList<DailyMetric> &metrics,
                                                   const QDateTime &now);
[[nodiscard]] QList<TrainingInsight> bloodTestInsights(const QList<LabMarker> &markers, const QList<Workout> &workouts,
                                                       const QDateTime &now, const QTimeZone &zone,
                                                       const QLocale &locale = QLocale());

} // namespace mivel::health::training
