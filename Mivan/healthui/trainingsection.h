#pragma once

// What the health page's Training part draws (TrainingSection.qml and its cards, Mivel.HealthArea),
// from the training summary (training/trainingsummary.h): the header's line, the four number
// tiles of the current week with the pace against the usual week, the week's dots, strain bar
// and kind mix, the load line of eight weeks with the sports' chips, the insights, and the
// recent sessions with each one's detail (facts, heart-rate zones). Every text and colour is
// made here; the views only lay them out and animate. Pure; read on the health model's worker.
// Times are the store's zone's, in the desktop's clock format.

#include "app/clocktext.h"
#include "training/trainingsummary.h"

#include <QLocale>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace mivel::health {

class HealthStore;

// {detail, hasSessions, tiles: [{key, position (1 to 4), title, symbol, tint, value, format, text, unit, delta,
//  accessory ("meter", "note", "dots", "strain", "mix"), meter: {fraction, label}}],
//  dots: [{colour ("" on a day without a workout), letter, tooltip, today}],
//  strain: {value, fraction, label}, mix: {segments: [{kind, colour, share}], label},
//  load: {subtitle, hasChart, values (hours), label, titles, chips},
//  insights: [{id, symbol, tint, title, detail, basis, highlight, caption, figureColour}],
//  sessions: [{id, sport, symbol, kindColour, hard, date, time, duration,
//              strip: {count, segments: [{index, colour, share}]}, strain, strainColour, heartRate,
//              calories, facts: [{label, value}], zones: [{index, name, colour, fraction, minutes, delay}]}]}
[[nodiscard]] QVariantMap trainingSection(const training::TrainingSummary &summary, const QDateTime &now,
                                          const QTimeZone &zone, const QLocale &locale = QLocale(),
                                          HourCycle clockHours = HourCycle::Locale);

// The summary of the store's chosen workouts and daily values and all its lab results at `now`,
// weeks starting on the locale's first weekday, as the section above draws it.
[[nodiscard]] QVariantMap readTrainingSection(const HealthStore &store, const QDateTime &now,
                                              const QLocale &locale = QLocale(),
                                              HourCycle clockHours = HourCycle::Locale);

// A tile's number as it is written, also while it counts up: "hours" (minutes as hours and
// minutes), "count" (whole), "strain" (one decimal), "bpm" (whole part, "—" for none), "kcal"
// (whole, grouped as the locale does).
[[nodiscard]] QString trainingNumberText(const QString &format, double value, const QLocale &locale = QLocale());

// The strain band's colour: below 10, below 14, below 18, from 18.
[[nodiscard]] QString strainColour(double strain);

// A heart-rate zone's name and colour among `count` zones (zone 0 first).
[[nodiscard]] QString zoneName(int index, int count);
[[nodiscard]] QString zoneColour(int index, int count);

} // namespace mivel::health
