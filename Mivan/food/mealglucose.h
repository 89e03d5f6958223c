#pragma once

// What a meal did to blood glucose, for a user whose sensor's readings reach the health store
// (the phone's Apple Health sync): the level before the meal (the median of the readings of the
// 30 minutes up to it), the highest reading of the 3 hours after it and when, and when it came
// back within 10 mg/dL of where it started; at least one reading before and eight after, else
// nothing. A month of meals ranked by their rise (more than five with a response). Values in
// mg/dL; the readings passed in are taken as glucose whatever their kind. Pure; any thread.

#include "food/meals.h"
#include "healthstore/healthrecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace mivel::food {

struct GlucosePoint {
    double after = 0; // seconds after the meal
    double value = 0; // mg/dL
    bool operator==(const GlucosePoint &) const = default;
};

struct GlucoseResponse {
    double baseline = 0;
    double peak = 0;
    double peakAfter = 0;               // seconds
    std::optional<double> backAfter;    // seconds; none: not back within the 3 hours
    QList<GlucosePoint> curve;          // the baseline at 0, then every reading after, in time order
    bool operator==(const GlucoseResponse &) const = default;

    [[nodiscard]] double rise() const { return peak - baseline; }
    // "Rose 47 mg/dL, peaked after 45 min, back near where it started in 1 h 50" (no full stop).
    [[nodiscard]] QString sentence() const;
    // "Steady" below a 30 mg/dL rise, "A moderate rise" up to 50, "A spike" above, and its colour.
    [[nodiscard]] QString verdict() const;
    [[nodiscard]] QString verdictColour() const;
};

inline constexpr double kGlucoseBeforeSeconds = 1800;
inline constexpr double kGlucoseAfterSeconds = 10800;
inline constexpr int kGlucoseLeastAfter = 8;

[[nodiscard]] std::optional<GlucoseResponse> glucoseResponse(const QDateTime &meal, const QList<health::HealthReading> &readings);

struct RankedMeal {
    Meal meal;
    GlucoseResponse response;
};
// The meals with a response, smallest rise first (equal rises in the given order); empty for
// five or fewer.
[[nodiscard]] QList<RankedMeal> rankedByGlucose(const QList<Meal> &meals, QList<health::HealthReading> readings);

} // namespace mivel::food
