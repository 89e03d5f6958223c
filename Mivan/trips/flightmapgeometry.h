#pragma once

// The geometry of a trip's flight map: the labels and the route header, the map's projected
// points (spherical Web Mercator, the world 2^28 points wide) and the camera rectangle framed on
// the two airports, the great circle between them, and the drawn arc used when an airport
// isn't known.

#include "trips/trip.h"

#include <QList>
#include <QLocale>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

namespace mivel::flightmap {

// The map's world: 2^28 points across, y downwards from the north.
inline constexpr double kWorld = 268435456.0;

// The label on the map and the arc: the code, else the city (which may be empty).
[[nodiscard]] QString placeLabel(const Trip::Place &place);
// The name in the header: the city, else the code.
[[nodiscard]] QString routeName(const Trip::Place &place);
// "1,234 km": the distance truncated to whole kilometres in the locale's grouping.
[[nodiscard]] QString distanceText(double km, const QLocale &locale = QLocale());

// A coordinate in degrees as a projected map point.
[[nodiscard]] QPointF mapPoint(double lat, double lon);
// The rectangle spanned by the two points, grown by 70,000 and 120,000 points (up to 200,000
// wide or high), else by 35 % of its width and 60 % of its height on each side.
[[nodiscard]] QRectF cameraRect(QPointF a, QPointF b);
// `count` + 1 points of the great circle from (lat1, lon1) to (lat2, lon2), in degrees, the
// longitudes kept continuous (no jump at the date line).
[[nodiscard]] QList<QPointF> greatCircle(double lat1, double lon1, double lat2, double lon2, int count);

// The arc in a space w by h: start (0.18 w, 0.68 h), end (0.82 w, 0.62 h), control (0.5 w, 0.08 h).
[[nodiscard]] QPointF arcPoint(double w, double h, double t);
// Where the plane stands on the arc: the progress within [0.02, 1] (not a number counts as 0).
[[nodiscard]] double planeT(double progress);
// The dots' x (or y) positions in a span: 12, 30, 48, … below `span`.
[[nodiscard]] QList<double> dotPositions(double span);

} // namespace mivel::flightmap
