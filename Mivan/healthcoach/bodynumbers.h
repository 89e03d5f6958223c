#pragma once

// Small calculations over the body's readings.

#include "healthstore/healthrecords.h"

#include <optional>

namespace mivel::health {

// The share (0 to 1) of the glucose readings from 70 to 140 mg/dL, both included; none under 24
// readings. Readings whose value isn't finite are left out of both counts.
[[nodiscard]] std::optional<double> glucoseTimeInRange(const QList<HealthReading> &readings);

} // namespace mivel::health
