#include "healthcoach/bodynumbers.h"

#include <cmath>

namespace mivel::health {

std::optional<double> glucoseTimeInRange(const QList<HealthReading> &readings)
{
    int counted = 0;
    int inRange = 0;
    for (const HealthReading &r : readings) {
        if (!std::isfinite(r.value))
            continue;
        ++counted;
        if (r.value >= 70 && r.value <= 140)
            ++inRange;
    }
    if (counted < 24)
        return std::nullopt;
    return double(inRange) / counted;
}

} // namespace mivel::health
