#include "trips/flightmapgeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mivel::flightmap {
namespace {

constexpr double kRadians = std::numbers::pi / 180.0;

} // namespace

QString placeLabel(const Trip::Place &place)
{
    return place.code.isEmpty() ? place.city : place.code;
}

QString routeName(const Trip::Place &place)
{
    return place.city.isEmpty() ? place.code : place.city;
}

QString distanceText(double km, const QLocale &locale)
{
    return locale.toString(qlonglong(std::trunc(km))) + QStringLiteral(" km");
}

QPointF mapPoint(double lat, double lon)
{
    // The poles are out of reach of the projection: clamp like the platforms do.
    const double phi = std::clamp(lat, -85.05112878, 85.05112878) * kRadians;
    const double x = (lon + 180.0) / 360.0 * kWorld;
    const double y = (0.5 - std::log(std::tan(std::numbers::pi / 4 + phi / 2)) / (2 * std::numbers::pi)) * kWorld;
    return {x, y};
}

QRectF cameraRect(QPointF a, QPointF b)
{
    QRectF rect(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()), std::abs(a.y() - b.y()));
    const double dx = rect.width() <= 200000 ? 70000 : 0.35 * rect.width();
    const double dy = rect.height() <= 200000 ? 120000 : 0.6 * rect.height();
    return rect.adjusted(-dx, -dy, dx, dy);
}

QList<QPointF> greatCircle(double lat1, double lon1, double lat2, double lon2, int count)
{
    count = std::max(1, count);
    const double p1 = lat1 * kRadians, l1 = lon1 * kRadians, p2 = lat2 * kRadians, l2 = lon2 * kRadians;
    const double ax = std::cos(p1) * std::cos(l1), ay = std::cos(p1) * std::sin(l1), az = std::sin(p1);
    const double bx = std::cos(p2) * std::cos(l2), by = std::cos(p2) * std::sin(l2), bz = std::sin(p2);
    const double angle = std::acos(std::clamp(ax * bx + ay * by + az * bz, -1.0, 1.0));
    QList<QPointF> points;
    points.reserve(count + 1);
    double previousLon = lon1;
    for (int i = 0; i <= count; ++i) {
        const double f = double(i) / count;
        double x, y, z;
        if (angle < 1e-9) {
            x = ax, y = ay, z = az;
        } else {
            const double s = std::sin(angle);
            const double wa = std::sin((1 - f) * angle) / s, wb = std::sin(f * angle) / s;
            x = wa * ax + wb * bx, y = wa * ay + wb * by, z = wa * az + wb * bz;
        }
        const double lat = std::atan2(z, std::hypot(x, y)) / kRadians;
        double lon = std::atan2(y, x) / kRadians;
        while (lon - previousLon > 180)
            lon -= 360;
        while (lon - previousLon < -180)
            lon += 360;
        previousLon = lon;
        points << QPointF(lat, lon);
    }
    return points;
}

QPointF arcPoint(double w, double h, double t)
{
    const QPointF p0(0.18 * w, 0.68 * h), c(0.5 * w, 0.08 * h), p2(0.82 * w, 0.62 * h);
    const double u = 1 - t;
    return u * u * p0 + 2 * u * t * c + t * t * p2;
}

double planeT(double progress)
{
    if (!(progress >= 0.02))
        return 0.02;
    return std::min(progress, 1.0);
}

QList<double> dotPositions(double span)
{
    QList<double> positions;
    for (int i = 0;; ++i) {
        const double at = 12.0 + 18.0 * i;
        if (at >= span)
            break;
        positions << at;
    }
    return positions;
}

} // namespace mivel::flightmap
