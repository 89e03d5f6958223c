#include "dashboard/sectionbarmaths.h"

#include <algorithm>
#include <cmath>

namespace mivel {

int shownPageAt(double position, int count)
{
    if (count <= 0)
        return -1;
    if (std::isnan(position))
        return count - 1;
    const double clamped = std::clamp(position, 0.0, double(count - 1));
    return int(std::round(clamped));
}

PillFrame pillBetween(const PillFrame &a, const PillFrame &b, double f)
{
    const double t = std::isfinite(f) ? std::clamp(f, 0.0, 1.0) : 0.0;
    const double fast = std::pow(t, 0.55);
    const double slow = std::pow(t, 1.8);
    const bool rightward = b.x >= a.x;
    const double leftMove = rightward ? slow : fast;
    const double rightMove = rightward ? fast : slow;
    const double left = a.x + (b.x - a.x) * leftMove;
    const double right = (a.x + a.width) + ((b.x + b.width) - (a.x + a.width)) * rightMove;
    const double width = std::max(right - left, 0.6 * a.width);
    return PillFrame{left, a.y, width, a.height};
}

} // namespace mivel
