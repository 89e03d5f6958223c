#include "triplook.h"

#include "app/colour.h"
#include "trips/passshape.h"
#include "ui/svgpath.h"

namespace mivel {
namespace {

QColor at(const char *hex, double opacity)
{
    QColor colour = Color::fromHex(QString::fromLatin1(hex));
    colour.setAlphaF(float(opacity));
    return colour;
}

std::optional<PassTear> tearOf(const QString &edge, double distance)
{
    if (edge == QLatin1String("top"))
        return PassTear{PassTear::Edge::Top, distance};
    if (edge == QLatin1String("trailing"))
        return PassTear{PassTear::Edge::Trailing, distance};
    return std::nullopt;
}

} // namespace

QColor TripLook::strong() { return at("#F4F4F5", 1); }
QColor TripLook::text() { return at("#D4D4D8", 1); }
QColor TripLook::muted() { return at("#A1A1AA", 1); }
QColor TripLook::faint() { return at("#8E8E96", 1); }
QColor TripLook::tear() { return at("#FFFFFF", 0.12); }
QColor TripLook::glassTop() { return at("#FFFFFF", 0.075); }
QColor TripLook::glassBottom() { return at("#FFFFFF", 0.035); }
QColor TripLook::glassEdge() { return at("#FFFFFF", 0.09); }
QColor TripLook::boardHeading() { return at("#F9A8D4", 1); }
QColor TripLook::boardDigit() { return at("#FDE68A", 1); }
QColor TripLook::flap() { return at("#111018", 1); }
QColor TripLook::flapSplit() { return at("#000000", 0.55); }
QColor TripLook::flapEdge() { return at("#FFFFFF", 0.10); }
QColor TripLook::flapShadow() { return at("#000000", 0.35); }
QColor TripLook::track() { return at("#FFFFFF", 0.10); }
QString TripLook::emptyTint() { return QStringLiteral("#EC4899"); }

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

} // namespace mivel
