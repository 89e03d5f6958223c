#include "homelook.h"

#include "home/homenow.h"

namespace mivel {

QString HomeLook::percent(double fraction)
{
    return HomeNow::whole(fraction * 100) + QLatin1Char('%');
}

QString HomeLook::degrees(double value)
{
    return HomeNow::degrees(value);
}

} // namespace mivel
