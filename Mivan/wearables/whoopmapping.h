#pragma once

// WHOOP's records as the health store keeps them: recoveries, sleeps and cycles become daily
// values of source "WHOOP" (units converted, implausible values dropped, rounded per kind), the
// workout records become workouts, and the cycle still running gives the day WHOOP has open.
//
// Each record is read by itself: one that doesn't read (a missing time, a score that isn't an
// object, a number that isn't finite) gives nothing and never costs the others.
//
// Times: a value's `day` is the time it belongs to (a recovery's creation, a sleep's end, a
// cycle's wake time); the store files it under that time's calendar day. A cycle belongs to the
// day the user woke at its end: the end of its main sleep, or its start plus 12 hours while no
// sleep names it.

#include "healthstore/healthrecords.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QTimeZone>

#include <optional>

namespace mivel::wearables::whoop {

// The kinds that come from cycles; a sync replaces them over its whole window.
[[nodiscard]] const QList<health::MetricKind> &cycleKinds();

// The values of the recoveries, then of the sleeps, then of the cycles, in record order. `zone`
// gives the calendar day of a bedtime.
[[nodiscard]] QList<health::DailyMetric> metrics(const QList<QJsonObject> &recoveries, const QList<QJsonObject> &sleeps,
                                                 const QList<QJsonObject> &cycles, const QTimeZone &zone);

// The cycle id (decimal text) of each main sleep with its end; a later record wins.
[[nodiscard]] QHash<QString, QDateTime> wakeTimes(const QList<QJsonObject> &sleeps);

// The time of the first cycle without an end (WHOOP sends the newest first): its wake time,
// else its start plus 12 hours; none when every cycle has ended.
[[nodiscard]] std::optional<QDateTime> openDay(const QList<QJsonObject> &sleeps, const QList<QJsonObject> &cycles);

// The scored workouts whose id is a text and whose end comes after their start, as
// "WHOOP:<id>" workouts.
[[nodiscard]] QList<health::Workout> workouts(const QList<QJsonObject> &records);

// A service's activity name as a sport: "functional_fitness" → "Functional fitness".
[[nodiscard]] QString sportName(const QString &name);

} // namespace mivel::wearables::whoop
