#pragma once

// A coarse outline of the world's land, drawn under a trip's flight map so that it reads as land
// and sea at the card's size. Each outline is a closed ring of (longitude, latitude) points in
// degrees; a ring may run past 180° east to stay whole across the date line.

#include <QList>
#include <QPointF>
#include <QPolygonF>

namespace mivel::flightmap {

// The land outlines, continents first, then the larger islands. x is the longitude, y the latitude.
[[nodiscard]] const QList<QPolygonF> &landOutlines();
// The inland seas drawn as water over the land: the Caspian.
[[nodiscard]] const QList<QPolygonF> &lakeOutlines();

} // namespace mivel::flightmap
