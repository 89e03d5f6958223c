#include "ui/bentometrics.h"

#include <algorithm>

namespace mivel {

double BentoMetrics::columnWidth(double layoutWidth)
{
    return std::max((layoutWidth - 2 * kGap) / 3, kMinimumColumn);
}

double BentoMetrics::wideWidth(double layoutWidth)
{
    return std::max(layoutWidth - columnWidth(layoutWidth) - kGap, 0.0);
}

double BentoMetrics::secondRowWidth(double layoutWidth)
{
    return 3 * columnWidth(layoutWidth) + 2 * kGap;
}

} // namespace mivel
