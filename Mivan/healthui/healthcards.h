#pragma once

// The health page's explaining cards, worked out as plain values for their views: the headline
// (HealthHeadline.qml: where the numbers come from, the kind of day with the week of the year,
// last night's sleep, today's recovery and the day's advice) and the recovery contributors
// (RecoveryContributors.qml: heart-rate variability, resting heart rate, sleep and the newest
// strain against the usual values, each with a verdict, a bar and its help text). Pure functions
// of their inputs, called on the model's worker. Values that aren't finite count as missing.

#include "healthcoach/readiness.h"
#include "healthui/healthfigures.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVariantMap>

namespace mivel::health {

// The sources of the newest 14 values of each kind and the connected wearables, named in a fixed
// order (WHOOP, Fitbit, Apple Health) and joined "A, B and C"; empty for none. `connected` holds
// the names of the wearables whose sign-in holds tokens ("WHOOP", "Fitbit").
[[nodiscard]] QString sourcesLine(const MetricHistory &history, const QStringList &connected);

// The week of the year of `day` by the locale's calendar rules (its first weekday and the days a
// first week needs), as ICU counts it.
[[nodiscard]] int weekOfYear(QDate day, const QLocale &locale);

// {eyebrow ("Health · WHOOP and Apple Health"), words ("A steady day"), week (" · week 12"),
//  subtitle ("7 h 05 asleep · 72% recovered · a day for steady effort", empty: nothing to sum up)}
[[nodiscard]] QVariantMap headline(const Readiness &readiness, const MetricHistory &history,
                                   const QStringList &connected, const QDateTime &now, const QLocale &locale);

// One contributor: {name, value, verdict ("optimal", "good", "attention"), label, colour, fill
// (0…1), why}.
// {title ("What made today's 68%" / "What made today"), rows: [contributor]} in the order heart-
// rate variability, resting heart rate, sleep, strain, a row only with the values it needs.
[[nodiscard]] QVariantMap contributors(const Readiness &readiness, const MetricHistory &history,
                                       const QDateTime &now, const QTimeZone &zone);

// The last seven nights (of the 30 calendar days up to today, oldest first) as the sleep columns
// draw them: {nights: [{day (short weekday), title ("Monday, Mar 8 · 7 h 30 asleep"), hours,
// short (more than 0.35 h under the usual), value (asleep plus awake), parts: [{value, color,
// glows}] in the stage order, rows (the read-out's)}], ceiling (the largest value plus 0.5, at
// least 9 h), usual (hours, absent without one), usualText ("usual 7 h 30"), stages (deep, light,
// rem, and awake when a night has it)}. A night's stages come from the day's deep, REM, light and
// awake values, the awake time else from the recorded night ending that day; light is what the
// stages leave of the total, never below 0.
[[nodiscard]] QVariantMap sleepColumns(const Readiness &readiness, const MetricHistory &history,
                                       const QList<SleepNight> &recorded, const QDateTime &now, const QTimeZone &zone,
                                       const QLocale &locale);

} // namespace mivel::health
