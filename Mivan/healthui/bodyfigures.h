#pragma once

// The body part's readings cards (HealthPage.qml's Body & habits, CycleCard.qml and
// GlucoseCard.qml), pure and read on the health model's worker:
// - the cycle: where today falls in the menstrual cycle (`food::cycleNow` over every
//   "menstruation" reading), "Day 20 of about 28 · Luteal phase" and when the next period is
//   expected; none when it can't be placed;
// - glucose: the sensor's last 14 days (from 24 readings on): the share of the time from 70 to
//   140 mg/dL, the average, the last 288 readings as a line with its hover read-out, and the
//   month's steadiest meal and the one with the biggest rise (`food::rankedByGlucose` over the
//   meals of the last 30 days and the readings of 31), named only when more than five meals
//   have a response and their rises lie 20 mg/dL or more apart.
// Readings whose value isn't finite are left out before anything counts, sorts or draws them.

#include "food/meals.h"
#include "healthstore/healthrecords.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <QVariantMap>

#include <optional>

namespace mivel::health {

inline constexpr qint64 kGlucoseCardSeconds = 1209600; // 14 days
inline constexpr qint64 kMealRiseMealSeconds = 2592000;    // 30 days
inline constexpr qint64 kMealRiseReadingSeconds = 2678400; // 31 days
inline constexpr qsizetype kGlucoseChartPoints = 288;
inline constexpr double kGlucoseChartLow = 50;
inline constexpr double kGlucoseChartHigh = 220;
inline constexpr double kMealRiseSpread = 20;

// The cycle card's two lines: {title: "Day 20 of about 28 · Luteal phase", detail: "Next period
// around 9 March, estimated from your last cycles." and, in the luteal phase, the sentence about
// recovery}; empty when the cycle can't be placed. `readings` may hold every kind.
[[nodiscard]] QVariantMap cycleCard(const QList<HealthReading> &readings, const QDateTime &now, const QTimeZone &zone,
                                    const QLocale &locale);

// "Steadiest: Porridge (+12) · biggest rise: Pizza (+41)" (rises cut to whole mg/dL), or none.
// `meals` are every logged meal, `readings` the glucose readings of the last 31 days.
[[nodiscard]] std::optional<QString> mealRiseLine(const QList<food::Meal> &meals, const QList<HealthReading> &readings,
                                                  const QDateTime &now);

// The glucose chart's readings: the last 288 of the 14 days, by date, and what a hover reads.
struct GlucoseChart {
    QList<HealthReading> slice;
    bool operator==(const GlucoseChart &) const = default;

    // The line through the readings for a plot of `width` × `height` (SVG path data; empty
    // without two readings): time across from the first reading to the last, 50 to 220 mg/dL
    // up, values past the scale drawn at its edge.
    [[nodiscard]] QString path(double width, double height) const;
    // The date of the reading nearest to the time at `x` in a plot `width` wide (the earlier of
    // two as near); none without readings or outside the plot.
    [[nodiscard]] std::optional<QDateTime> snap(double width, double x) const;
    // The horizontal position of `date` in a plot `width` wide.
    [[nodiscard]] double xOf(double width, const QDateTime &date) const;
    // The bubble of the reading taken at exactly `date`: {title ("Tue 3 14:05" in the locale's
    // words, in `zone`), rows: [{color, label "Glucose", value "126 mg/dL"}]}; empty for none.
    [[nodiscard]] QVariantMap bubble(const QDateTime &date, const QTimeZone &zone, const QLocale &locale) const;
};

// The nearest reading's date to `date` among `slice` (the earlier of two as near), none for none.
[[nodiscard]] std::optional<QDateTime> nearestGlucoseReading(const QDateTime &date, const QList<HealthReading> &slice);

// The glucose card: {percent (whole), colour ("#30D158" from 85 % on, else "#FF9F0A"), average
// ("Average 112 mg/dL · each meal's rise is on the meal"), mealLine (absent: none)}, and the
// chart's readings in `chart`; empty (and no chart) under 24 readings in 14 days.
// `recent` are the glucose readings from 14 days ago on, `monthReadings` those from 31 days ago.
[[nodiscard]] QVariantMap glucoseCard(const QList<HealthReading> &recent, const QList<HealthReading> &monthReadings,
                                      const QList<food::Meal> &meals, const QDateTime &now, GlucoseChart *chart);

} // namespace mivel::health
