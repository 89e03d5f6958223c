#include "ui/bentoqml.h"

#include "ui/bentometrics.h"

namespace mivel {

double BentoQml::startWidth() const
{
    return BentoMetrics::kStartWidth;
}

double BentoQml::gap() const
{
    return BentoMetrics::kGap;
}

double BentoQml::columnWidth(double width) const
{
    return BentoMetrics::columnWidth(width);
}

double BentoQml::wideWidth(double width) const
{
    return BentoMetrics::wideWidth(width);
}

double BentoQml::secondRowWidth(double width) const
{
    return BentoMetrics::secondRowWidth(width);
}

} // namespace mivel
