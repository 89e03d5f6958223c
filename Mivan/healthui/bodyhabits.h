#pragma once

// What the Body & habits part draws beside its readings cards, pure (BodyHabitsModel reads the
// stores and calls these):
// - the "Today" quick log: today's caffeine (the hand logs, plus Apple Health's own caffeine
//   value of today, whatever the day's source choice; the store's total made from the hand logs
//   is never added twice), today's water (the day's chosen water value, whatever its source),
//   the mood noted last today and, from 14:00, the sure finding about late caffeine;
// - the weight card: the trailing averages of up to seven weigh-ins, the change over the last 31
//   days, the latest body fat, the goal's line, the weekly pace to go, the progress, the chart's
//   curve and read-out, and the goal editor's start value and pace;
// - the supplements card: the supplements still taken in their stored order, each with how its
//   linked marker moved since it was started, or since when it is taken; the editor's record and
//   the marker it will watch;
// - the blood pressure card: the 30 days' average and category, the latest reading.
// Values that aren't finite are left out before anything sums, sorts or draws them.

#include "app/clocktext.h"
#include "healthcoach/weightgoal.h"
#include "healthstore/healthrecords.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace mivel::health {

struct LifeFinding;

inline constexpr qint64 kPressureCardSeconds = 2592000; // 30 days
inline constexpr qint64 kWeightMonthSeconds = 2678400;  // 31 days
inline constexpr int kWeightCardDays = 90;
inline constexpr int kBodyFatCardDays = 60;
inline constexpr int kLateCaffeineTipHour = 14;

// ---- quick log

struct QuickLogDay {
    double caffeine = 0; // mg
    double water = 0;    // ml
    std::optional<int> mood;
};

// `caffeineLogs` and `moodLogs` are today's hand logs (by date), `caffeine` and `water` the
// chosen daily values of the last day or so (by day).
[[nodiscard]] QuickLogDay quickLogDay(const QList<HealthLog> &caffeineLogs, const QList<HealthLog> &moodLogs,
                                      const QList<DailyMetric> &caffeine, const QList<DailyMetric> &water,
                                      const QDateTime &now, const QTimeZone &zone);
// "158 mg" (the whole part); "999 ml" below a litre, "1.5 L" from it.
[[nodiscard]] QString caffeineText(double mg);
[[nodiscard]] QString waterText(double ml);
// The title of the first sure finding whose driver is late caffeine, from 14:00; none before.
[[nodiscard]] std::optional<QString> lateCaffeineTip(const QList<LifeFinding> &sure, const QDateTime &now,
                                                     const QTimeZone &zone);

// ---- weight

struct WeightPoint {
    QDateTime day;
    double value = 0; // kg, the trailing average
    bool operator==(const WeightPoint &) const = default;
};

// One pair per weigh-in (by day): its day and the mean of it and up to six weigh-ins before.
[[nodiscard]] QList<WeightPoint> weightAverages(const QList<DailyMetric> &series);

// The weight card: {latest ("72.4"), current (the latest as a number), change ("▼ 1.2 kg this
// month"; absent without a weigh-in in 31 days), changeColour ("" for the secondary colour),
// bodyFat ("18.3% body fat"; absent), goal (absent: none; {line ("Goal 70.0 kg by 1 Jun"), toGo
// ("0.25 kg a week to go"; absent), progress (0 to 1)}), button ("Set a goal", "Change goal")};
// empty without averages.
[[nodiscard]] QVariantMap weightCard(const QList<WeightPoint> &averages, const std::optional<DailyMetric> &bodyFat,
                                     const std::optional<WeightGoal> &goal, const QDateTime &now,
                                     const QTimeZone &zone, const QLocale &locale);

// The goal editor: the target it opens on (the stored target, else 3 kg under the latest,
// rounded to a whole kilogram, halves away from zero) and its pace line.
[[nodiscard]] double goalEditorTarget(const std::optional<WeightGoal> &goal, double current);
struct GoalPace {
    QString text;
    bool warn = false; // more than 1.0 kg a week
};
[[nodiscard]] GoalPace goalEditorPace(double target, double current, const QDateTime &by, const QDateTime &now);

// The weight chart: the averages as a smooth curve on a scale fitted to them and the goal.
struct WeightChart {
    QList<WeightPoint> points;
    std::optional<double> goal;

    // [low, high] kg of the plot: the averages and the goal with a little room, at least 1 kg.
    [[nodiscard]] std::pair<double, double> domain() const;
    // The curve for a plot of `width` × `height` (SVG path data; empty for none).
    [[nodiscard]] QString path(double width, double height) const;
    // The goal line's height in the plot (none without a goal).
    [[nodiscard]] std::optional<double> goalY(double height) const;
    // The point nearest the pointer at `x` in time (the earlier of two as near), none for none.
    [[nodiscard]] std::optional<int> snap(double width, double x) const;
    [[nodiscard]] double xOf(double width, int index) const;
    [[nodiscard]] double yOf(double height, int index) const;
    // {title ("3 Mar" in the locale's order), rows: [{color, label "Weight", value "72.4 kg"}]}.
    [[nodiscard]] QVariantMap bubble(int index, const QTimeZone &zone, const QLocale &locale) const;
};

// ---- supplements

// What the editor's fields hold when Add is pressed.
struct SupplementForm {
    QString name;
    QString dose;
    QDateTime started;
    QString perDay;
    QString packSize;
    bool medicine = false;
};
// The record the editor adds (a new id), or none while the name is only spaces and tabs.
[[nodiscard]] std::optional<Supplement> supplementFromForm(const SupplementForm &form);
// "Mivel will watch Vitamin D in your next blood test." for a name linked to a catalogued
// marker; empty otherwise.
[[nodiscard]] QString supplementWatchText(const QString &name);
// The card: {trailing ("2 taken"; "" for none), rows: [{id, title ("Vitamin D3 · 2000 IU"),
// note, moved (the note is the linked marker's move)}]}. `history` gives a marker's results.
[[nodiscard]] QVariantMap supplementsCard(const QList<Supplement> &all,
                                          const std::function<QList<LabMarker>(const QString &key)> &history,
                                          const QTimeZone &zone, const QLocale &locale);

// ---- blood pressure

struct PressureCategory {
    QString text;
    QString colour;
    bool operator==(const PressureCategory &) const = default;
};
[[nodiscard]] PressureCategory bloodPressureCategory(double systolic, double diastolic);

// The card over the readings of 30 days: {trailing ("3 readings · 30 days"), average ("121/80",
// the systolic alone when no reading has a diastolic value), category, colour, latest ("Latest
// 128/84 · 3 Mar, 14:05", the time as the desktop's clock shows it)}; empty without readings.
[[nodiscard]] QVariantMap pressureCard(const QList<HealthReading> &readings, const QTimeZone &zone,
                                       const QLocale &locale, HourCycle clockHours);

} // namespace mivel::health
