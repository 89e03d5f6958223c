#include "trips/qml/triplook.h"

#include "trips/flightmapgeometry.h"
#include "trips/passshape.h"
#include "trips/tripcardtext.h"
#include "ui/svgpath.h"

#include <algorithm>
#include <optional>

namespace mivel {
namespace {

std::optional<PassTear> tearOf(const QString &edge, double distance)
{
    if (edge == QLatin1String("top"))
        return PassTear{PassTear::Edge::Top, distance};
    if (edge == QLatin1String("trailing"))
        return PassTear{PassTear::Edge::Trailing, distance};
    return std::nullopt;
}

} // namespace

QColor TripLook::faded(const QColor &colour, double opacity)
{
    QColor c = colour;
    c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0) * colour.alphaF()));
    return c;
}

QString TripLook::outline(double width, double height, double radius, const QString &edge, double distance) const
{
    if (!(width > 0) || !(height > 0))
        return {};
    return svgPathData(passOutline(QRectF(0, 0, width, height), radius, tearOf(edge, distance)));
}

QString TripLook::outlinePart(double width, double height, double radius, const QString &edge, double distance, double x,
                              double y, double w, double h) const
{
    if (!(width > 0) || !(height > 0) || !(w > 0) || !(h > 0))
        return {};
    QPainterPath part;
    part.addRect(QRectF(x, y, w, h));
    return svgPathData(passOutline(QRectF(0, 0, width, height), radius, tearOf(edge, distance)).intersected(part));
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
