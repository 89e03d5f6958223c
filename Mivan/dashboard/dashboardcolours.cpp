#include "dashboard/dashboardcolours.h"

#include "app/colour.h"

#include <algorithm>
#include <cmath>

namespace mivel {

const QColor &DashboardColours::statusGreen()
{
    static const QColor colour = Color::fromHex(QStringLiteral("#30D158"));
    return colour;
}

const QColor &DashboardColours::statusAmber()
{
    static const QColor colour = Color::fromHex(QStringLiteral("#FF9F0A"));
    return colour;
}

const QColor &DashboardColours::statusRed()
{
    static const QColor colour = Color::fromHex(QStringLiteral("#FF453A"));
    return colour;
}

QColor DashboardColours::blend(const QColor &a, const QColor &b, double f)
{
    const double t = std::isfinite(f) ? std::clamp(f, 0.0, 1.0) : 0.0;
    const QColor x = a.toRgb();
    const QColor y = b.toRgb();
    auto mix = [t](float p, float q) { return static_cast<float>(p + (q - p) * t); };
    return QColor::fromRgbF(mix(x.redF(), y.redF()), mix(x.greenF(), y.greenF()), mix(x.blueF(), y.blueF()), 1.0f);
}

} // namespace mivel
