#pragma once

// The health page's outlook cards, worked out as plain values for their views: the recovery and
// strain chart of the last 30 calendar days (RecoveryStrainChart.qml: recovery above the base
// line, strain below it, the usual band, the hard days, five date labels and the hover read-out),
// the week's highlights (HighlightCard.qml: sleep, resting heart rate and heart-rate variability
// of the last seven values against the ones before, each with a soft line of its last 14 values)
// and the wind-down reminder's time of the tomorrow card. The readings are pure functions called
// on the model's worker; the geometry for a width is cheap and asked for by the views. Values that
// aren't finite are left out before anything sorts, scales or writes them.

#include "app/clocktext.h"
#include "food/meals.h"
#include "healthstore/healthinsights.h"
#include "healthstore/healthrecords.h"
#include "healthui/healthfigures.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>

#include <expected>
#include <optional>
#include <utility>

namespace mivel {
class SettingsStore;
}

namespace mivel::health {

// ---- recovery and strain chart ----
struct StrainChartValue {
    QDate day;
    double t = 0; // the day's place on the time axis, 0 (29 days ago) … 1 (today)
    double value = 0;
    bool operator==(const StrainChartValue &) const = default;
};
struct StrainChart {
    // The last 30 calendar days (today and the 29 before), oldest first, one value a day.
    QList<StrainChartValue> recovery;
    QList<StrainChartValue> strain;
    // The usual band: the recovery values' sorted[n/4] and sorted[3n/4], from eight values on.
    std::optional<std::pair<double, double>> band;
    // The five date labels: the first day and every seventh after it ("d MMM"), then "today".
    QStringList dateLabels;
    QTimeZone zone;
    QLocale locale;
    bool operator==(const StrainChart &) const = default;
};
// The strain from which a day counts as hard.
inline constexpr double kHardStrain = 14;
// Fewer recovery values than this and the page shows the chart's placeholder instead.
inline constexpr int kChartLeastRecoveries = 7;

[[nodiscard]] StrainChart strainChart(const MetricHistory &history, const QDateTime &now, const QTimeZone &zone,
                                      const QLocale &locale = QLocale());
// What the plot draws at `width` (its height is fixed, 236): {recovery: [{x, y}], strain: [{x,
// y}], recoveryPath, strainPath (SVG path data, monotone curves), latest: {x, y} (absent without
// a recovery value), band: {x, y, width, height, label, labelX, labelY} (absent without one),
// hard: [{x, y}], labels: [{x, width, text, align ("left", "center", "right")}], axisLeft,
// axisRight}.
// The chart's colours: {recovery, strain, band, hard, hardEdge, dot}.
[[nodiscard]] QVariantMap strainChartColours();
[[nodiscard]] QVariantMap strainChartGeometry(const StrainChart &chart, double width);
// The read-out for the pointer at `x`: the day nearest to it among the recovery days and then
// the strain days (the earlier on a tie), {x, recoveryY, strainY (each absent without that day's
// value), title, rows: [{label, colour, value}], note}; empty with no day at all.
[[nodiscard]] QVariantMap strainChartHover(const StrainChart &chart, double width, double x);

// ---- highlights of the week ----
// The last seven values' mean and the mean of the ones before them, with at least 4 and 7 of them.
[[nodiscard]] std::optional<std::pair<double, double>> weekAgainstUsual(const QList<double> &values);
// Sleep, resting heart rate and heart-rate variability in that order, each only with enough of
// the last 30 calendar days: [{title, sentence, tint, kind, values (the last 14, oldest first),
// texts (each value written with its unit), dayTitles (the read-out's), first, last (the day row's
// texts: "d MMM", "today" for today), lo, hi (the scale's ends), loText, hiText}].
[[nodiscard]] QVariantList highlights(const MetricHistory &history, const QDateTime &now, const QTimeZone &zone,
                                      const QLocale &locale = QLocale());
// A soft line's geometry at `width` × `height`: {labelled, plotWidth, plotHeight, points: [{x,
// y}], path (SVG: flat tangents at every point)}; labelled when `dayCount` equals the values'.
[[nodiscard]] QVariantMap softLine(const QList<double> &values, int dayCount, double width, double height);

// "5 Mar": the day of the month and the abbreviated month in that fixed order, the month in the
// locale's words.
[[nodiscard]] QString dayMonthText(QDate day, const QLocale &locale);

// ---- the training and food cards ----
// The workouts started in the last 604,800 seconds (a rolling week, not the calendar's), latest
// first, equal starts in their given order: {count, unit ("  sessions", "  session" for one),
// strain ("strain 12.4 in all"; empty when none of them has a strain), rows: the first eight as
// [{symbol, title (the sport), detail ("Tuesday · 1 h 5"), trailing (the strain "%.1f", or
// empty)}]}. A workout's minutes are whole, at least 1.
[[nodiscard]] QVariantMap trainingCard(const QList<Workout> &recent, const QDateTime &now, const QTimeZone &zone,
                                       const QLocale &locale = QLocale());
// Today's meals as the food card shows them, in the order given (earliest first): {calories (the
// day's rounded, with the locale's grouping), macros: [{label, colour, grams ("84 g"), share (of
// the three macros' energy, 0…1)}], rows: [{symbol, title, detail ("Lunch · 12:40", the time as
// the desktop's clock shows it), trailing (the meal's kcal)}]}. A number that isn't finite counts
// as 0.
[[nodiscard]] QVariantMap foodCard(const QList<food::Meal> &today, const QTimeZone &zone, const QLocale &locale,
                                   HourCycle clockHours);

// ---- what moves the recovery ----
// The what-moves card's rows: the first four findings in their order, each {id, title, basis,
// effect (signedText of the effect, withMean − withoutMean, rounded), good (the unrounded effect
// is 0 or more: green, right of the centre tick), barWidth (|effect| / scale × 59, at least 4),
// barX (the bar's left edge in its 120-point frame: 61 right of the tick, 59 − width left of
// it)}. The scale is the largest |effect| of the whole list, at least 1. An effect that isn't
// finite counts as 0.
[[nodiscard]] QVariantList whatMoves(const QList<LifeFinding> &findings);

// ---- the tomorrow card ----
// 22:30 on the day of `now` in `zone` (the next existing time when the clocks skip it, the first
// when it comes twice), when that is still to come; none from 22:30 on.
[[nodiscard]] std::optional<QDateTime> windDownTime(const QDateTime &now, const QTimeZone &zone);

// The wind-down reminder: one task "Wind down for bed" due at `at` with one alarm then, in the
// default task list of the folders the user let Mivel use. `tonight` finds the one already there
// (open, due at `at`); `save` adds one only when there is none, and says why it can't (no access,
// no writable task list, a failed write) naming the setting to change.
inline constexpr auto kWindDownTitle = "Wind down for bed";
struct WindDownSaved {
    QString uid;
    bool added = false; // false: tonight's was there already
};
[[nodiscard]] std::optional<QString> windDownTonight(const SettingsStore &settings, const QDateTime &at,
                                                     const QTimeZone &zone);
[[nodiscard]] std::expected<WindDownSaved, QString> saveWindDown(const SettingsStore &settings, const QDateTime &at,
                                                                 const QString &notes, const QTimeZone &zone);

} // namespace mivel::health
