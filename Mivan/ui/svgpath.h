#pragma once

#include <QPainterPath>
#include <QSizeF>
#include <QString>

namespace mivel {

// A path as SVG path data ("M x y C ... Z") for a view's path element. A piece that ends with a
// line back to its start is written closed ("Z").
[[nodiscard]] QString svgPathData(const QPainterPath &path);

// The band a `lineWidth` stroke centred on the outline of a rounded rectangle covers, as a
// shape to fill (even-odd): what a gradient-coloured border is drawn with.
[[nodiscard]] QPainterPath roundedRing(const QSizeF &size, double radius, double lineWidth);

} // namespace mivel
