#pragma once

// The health page's figures, worked out from the store's records as plain values for its views:
// the stat row (today's figure against the usual recovery, last night's sleep and stages,
// yesterday's strain against today's suggestion), the vitals (the sleep, heart and activity
// stories and the measures no story tells, each with its trend over the chosen range), and the
// blood work (the latest result of each test against its printed range, the change since the
// test before, the ten panels and the reports). Pure functions of their inputs: the model calls
// them on its worker. Values that aren't finite are left out before anything sorts, scales or
// writes them.

#include "app/desktopclock.h"
#include "healthcoach/readiness.h"
#include "healthimport/labrows.h"
#include "healthstore/healthrecords.h"
#include "ui/charttrend.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace mivel::health {

using MetricHistory = QHash<MetricKind, QList<DailyMetric>>;

// ---- small helpers ----
// "+3" for zero and above, "−3" (U+2212) below; whole numbers, halves away from zero.
[[nodiscard]] QString signedText(double value);
// The median of the values of the 30 calendar days before today's (today left out), none with
// fewer than 5 of them.
[[nodiscard]] std::optional<double> usualValue(const QList<DailyMetric> &values, const QDateTime &now,
                                               const QTimeZone &zone);
// The last value when its day is yesterday or today.
[[nodiscard]] std::optional<DailyMetric> freshValue(const QList<DailyMetric> &values, const QDateTime &now,
                                                    const QTimeZone &zone);

// ---- stat row ----
// {label, number, recoveryShown, fraction, comparison: {delta, better, rest} (absent without a
//  usual recovery), heart (text, may be empty),
//  sleep: {hours, minutes, difference, shorter} (absent without last night's sleep),
//  stages: [{stage, word, colour, hours, text}] (empty unless last night has fresh stages),
//  strain: {text, hasValue, low, high, lowFraction, highFraction, valueFraction, suggestion}}
[[nodiscard]] QVariantMap statRow(const Readiness &readiness, const MetricHistory &history, const QDateTime &now,
                                  const QTimeZone &zone);
// The suggested strain for today by readiness tier: push 14–18, steady 10–14, else 0–10.
[[nodiscard]] std::pair<int, int> suggestedStrain(Readiness::Tier tier);

// ---- vitals ----
struct VitalsStory {
    QString title;
    QString symbol;
    QList<MetricKind> kinds;
};
[[nodiscard]] const QList<VitalsStory> &vitalsStories();
// The short label of a story row ("Resting HR"), else the kind's title.
[[nodiscard]] QString shortTitle(MetricKind kind);
// One value of a kind without its unit: whole numbers with the locale's grouping for counted
// kinds, hours and minutes for the sleep durations, `numberText` for the rest.
[[nodiscard]] QString valueText(MetricKind kind, double value, const QLocale &locale = QLocale());
// The unit written after a value: none for the sleep durations (their text carries it).
[[nodiscard]] QString valueUnit(MetricKind kind);
// The source line under a day's value (sources::label over the store); none: no line.
using SourceText = std::function<std::optional<QString>(const DailyMetric &)>;
// {range: days, stories: [{title, symbol, colour, lead: measure, rows: [measure]}],
//  measures: [measure]} with measure = {key, title, shortTitle, unit, symbol, colour, trend
//  (the chart kit's trend value), points: [{day, text, label, source}] (the points' texts; source:
//  `sourceText` of the day's last value, empty for none), band}; with `hideWeight` (the user's
//  profile) weight is never among the measures.
[[nodiscard]] QVariantMap vitals(const MetricHistory &history, ChartRange range, const QDateTime &now,
                                 const QTimeZone &zone, const QLocale &locale = QLocale(),
                                 const SourceText &sourceText = {}, bool hideWeight = false);

// ---- blood work ----
// A marker's status against its range is the lab rows' `markerStatus` (healthimport/labrows.h).
struct MarkerChange {
    double pct = 0;
    LabMarker previous;
    std::optional<bool> better; // none: both values inside the range, or under 1 %
};
// The change since the test dated just before the marker's (`history` oldest first); none with no
// earlier test or an earlier value of 0.
[[nodiscard]] std::optional<MarkerChange> markerChange(const LabMarker &marker, const QList<LabMarker> &history);
// The marker row's change: "No change" under 1 %, else "▲ 12%" (printf's "%.0f", halves to even).
[[nodiscard]] QString rowChangeText(double pct);
// The card's move: "▲13%" (halves away from zero; a magnitude past 64 bits is clamped first).
[[nodiscard]] QString cardChangeText(double pct);
// The range bar's positions as fractions of its width (0…1): the low and high bounds (0 and 1
// when missing), the value, and the previous value when there is one.
struct RangeBarPlaces {
    double low = 0;
    double high = 1;
    double value = 0.5;
    std::optional<double> previous;
};
[[nodiscard]] RangeBarPlaces rangeBarPlaces(const LabMarker &marker, std::optional<double> previous);
// The ten panels in page order and their symbols and colours.
struct PanelStyle {
    QString name;
    QString symbol;
    QString colour;
};
[[nodiscard]] const QList<PanelStyle> &bloodPanelStyles();
// "1 marker", "6 markers · all in range", "4 markers · 2 outside the range".
[[nodiscard]] QString panelDetail(const QList<LabMarker> &markers);

// {count, ranged, inRange, below, above, headline, line, allInRange, lastTest, watch: [marker],
//  improved, moves: [{marker, previousText, since}], panels: [{name, symbol, colour, detail,
//  markers: [marker]}], reports: [{date, lab, file, count, key, detail}]} (key: the
//  row's reportKey, what a removal names)
// with marker = {key, name, valueText, unit, rangeText, dateText, status, statusText, change,
// changeBetter ("better"/"worse"/""), changeHelp, bar: {low, high, value, previous}, ticks: the
// open chart's date axis [{x (0…1, as markerHistory's), text ("Mar 25")}], about six month starts,
// scale: its value axis {lo, hi, ticks: [{y (0 at lo … 1 at hi), text}]}, the results and the
// latest bounds with a margin, ticks at a round step}. `latest` in
// the model's order (by name); `history` gives a key's results oldest first.
[[nodiscard]] QVariantMap bloodWork(const QList<LabMarker> &latest,
                                    const std::function<QList<LabMarker>(const QString &key)> &history,
                                    const QList<LabMarker> &stored, const QTimeZone &zone,
                                    const QLocale &locale = QLocale());
// The page's line under its title when the headline has nothing of the day to sum up: when the
// wearables last synced (`synced`, the later of their sync times), the newest blood test of
// `blood` (bloodWork's) and how many reports there are, joined with " · "; with none of
// them, what the page is for.
[[nodiscard]] QString pageSubtitle(const std::optional<QDateTime> &synced, const QVariantMap &blood,
                                   const QDateTime &now, const QTimeZone &zone, HourCycle hours,
                                   const QLocale &locale = QLocale());
// One marker's results over time, oldest first, as its open row draws them: [{date, dateText,
// value, text, status, x, bubbleValue ("5.2 mmol/L", the unit as stored), note ("Healthy range
// 4–6 mmol/L" with the test's own bounds, empty with none)}], the results without a finite value left out; x (0…1) places each by
// its date between the first and the last test, widened by ten days on each side when the latest
// has a bound (the healthy band's reach); one test at 0.5. Apart from the blood work:
// only an open row reads them.
[[nodiscard]] QVariantList markerHistory(const QList<LabMarker> &history, const QTimeZone &zone,
                                         const QLocale &locale = QLocale());

} // namespace mivel::health
