#pragma once

// Fitbit's daily answers as the health store keeps them: steps, resting heart rate, the main
// sleep (hours, stages, efficiency, bedtime), calories, HRV, blood oxygen and weight become daily
// values of source "Fitbit"; the activity list becomes workouts. Each entry is read by itself:
// one with a date that doesn't read or a number that isn't finite is skipped alone.

#include "healthstore/healthrecords.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QTimeZone>

#include <optional>

namespace mivel::wearables::fitbit {

// The decoded answers of one sync (an empty object for a kind the sign-in didn't allow).
struct Replies {
    QJsonValue steps;
    QJsonValue heart;
    QJsonValue sleep;
    QJsonValue hrv;
    QJsonValue spo2;
    QJsonValue weight;
    QJsonValue calories;
};

// A JSON number, or a text that is wholly a decimal number ("8123"); finite only.
[[nodiscard]] std::optional<double> number(const QJsonValue &value);
// The objects of the array under `key` of an object; empty for anything else.
[[nodiscard]] QList<QJsonObject> items(const QJsonValue &reply, const char *key);
// "yyyy-MM-dd" as the start of that day in `zone`.
[[nodiscard]] std::optional<QDateTime> day(const QJsonValue &text, const QTimeZone &zone);

// The values in the order: steps, resting heart rate, each main sleep (hours, deep, light, REM,
// awake, efficiency, bedtime), calories, HRV, blood oxygen, weight.
[[nodiscard]] QList<health::DailyMetric> dailyMetrics(const Replies &replies, const QTimeZone &zone);

// The kinds each answer brings (a sync replaces its window's values of the answers that came).
[[nodiscard]] QList<health::MetricKind> kindsOf(const char *reply);

// The workouts of an activity list ("activities"): id "Fitbit:<logId>", the activity's name,
// its start and duration, calories, average heart rate, distance in metres and the minutes per
// heart-rate zone; an activity without a whole logId, a start that reads or a duration is left out.
[[nodiscard]] QList<health::Workout> workouts(const QJsonValue &reply, const QTimeZone &zone);

} // namespace mivel::wearables::fitbit
