#include "trips/qml/triplook.h"

#include "trips/flightmapgeometry.h"
#include "trips/tripcardtext.h"

#include <algorithm>

namespace mivel {

QColor TripLook::faded(const QColor &colour, double opacity)
{
    QColor c = colour;
    c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0) * colour.alphaF()));
    return c;
}

QVariantMap TripLook::lineGeometry(double width, double progress)
{
    const TripLineGeometry g = tripLineGeometry(width, progress);
    return {{QStringLiteral("symbolX"), g.symbolX}, {QStringLiteral("aheadFrom"), g.aheadFrom},
            {QStringLiteral("aheadTo"), g.aheadTo},   {QStringLiteral("doneFrom"), g.doneFrom},
            {QStringLiteral("doneTo"), g.doneTo},     {QStringLiteral("doneSolid"), g.doneSolid}};
}

QString TripLook::lineLabel(double progress)
{
    return tripLineLabel(progress);
}

QPointF TripLook::arcPoint(double width, double height, double t)
{
    return flightmap::arcPoint(width, height, t);
}

QVariantList TripLook::dots(double span)
{
    QVariantList list;
    for (double at : flightmap::dotPositions(span))
        list << at;
    return list;
}

} // namespace mivel
