#pragma once

// How the health charts read each daily measure: its colour family, which direction is better,
// and its trend from the store's values.

#include "healthstore/healthrecords.h"
#include "ui/charttrend.h"

#include <optional>

namespace mivel::health {

class HealthStore;

enum class MetricFamily { Sleep, Heart, Activity, Body };

// The family whose colour a measure's charts take.
[[nodiscard]] MetricFamily family(MetricKind kind);
// "sleep", "heart", "activity", "body".
[[nodiscard]] QString rawValue(MetricFamily family);
// The family's colour as hex text, after the desktop's appearance.
[[nodiscard]] QString colourHex(MetricFamily family, bool dark);
// True: better when higher; false: better when lower; none: neither (above or below usual).
[[nodiscard]] std::optional<bool> higherIsBetter(MetricKind kind);

// The trend of `values` (only their days and values are read) over `range`, with the
// direction of the values' kind and a `window`-day rolling average.
[[nodiscard]] Trend trendOf(const QList<DailyMetric> &values, MetricKind kind, const std::optional<DayRange> &range,
                            int window, const QTimeZone &zone);

} // namespace mivel::health
