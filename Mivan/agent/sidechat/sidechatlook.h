#pragma once

// The side chat's own look, as numbers and shapes the drawer's views draw: the six-colour
// spectrum and the gradients made from it, the turning rim's band, the 1-point inner borders,
// the edge tab's shape and sizes, the prism orb's sparkles and the answer sweep's band.
// Pure functions; the spectrum is made once.

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace mivel {

struct SideChatLook {
    // "#F59E0B", "#EF4444", "#EC4899", "#0EA5E9", "#10B981", "#F59E0B": the first repeated at the
    // end, so that a gradient once around a circle closes without a seam.
    [[nodiscard]] static const QList<QColor> &spectrum();

    // A gradient stop: where along the gradient (0...1) and which colour.
    struct Stop {
        double position = 0;
        QColor colour;
        bool operator==(const Stop &) const = default;
    };
    // The colours spaced evenly from 0 to 1.
    [[nodiscard]] static QList<Stop> evenStops(const QList<QColor> &colours);

    // An angular gradient of the spectrum about a centre whose first colour lies at
    // `startDegrees`, counted clockwise on screen from the trailing (3 o'clock) direction, the
    // colours following clockwise. Qt's conical gradient counts its angle and runs its colours
    // counter-clockwise: this gives its angle and the stops reversed to match.
    struct Conic {
        double angle = 0; // Qt's: degrees counter-clockwise from 3 o'clock, 0...360
        QList<Stop> stops;
    };
    [[nodiscard]] static Conic conic(double startDegrees);
    [[nodiscard]] static double conicAngle(double startDegrees);

    // ---- the turning rim ----
    static constexpr double kRimLineWidth = 1.3;
    static constexpr double kRimPeriodSeconds = 3;
    // The band a 1.3-point line covers along a rounded rectangle of corner radius `radius` whose
    // edges lie 0.65 points inside the bounds: the rim stays inside the view at any size. SVG
    // path data to fill even-odd.
    [[nodiscard]] static QString rimPath(const QSizeF &size, double radius);
    // The band of a line `lineWidth` wide drawn just inside the edge of a rounded rectangle of
    // the full bounds (a border "along the inside"), as SVG path data to fill even-odd.
    [[nodiscard]] static QString innerBorderPath(const QSizeF &size, double radius, double lineWidth);

    // ---- the edge tab ----
    struct EdgeTab {
        QSizeF inner; // the drawn tab
        QSizeF outer; // the click and hover area
        double radius = 0; // its trailing corners; the leading ones are square
    };
    // 38 x 210 in 46 x 220 with 14-point corners expanded; 6 x 160 in 16 x 180 with 4 collapsed.
    [[nodiscard]] static EdgeTab edgeTab(bool expanded);
    // The tab's shape: square on the leading side, rounded by `radius` on the trailing one.
    [[nodiscard]] static QString edgeTabPath(const QSizeF &size, double radius);
    // A line `lineWidth` wide just inside the edge of that shape, to fill even-odd.
    [[nodiscard]] static QString edgeTabBorderPath(const QSizeF &size, double radius, double lineWidth);

    // ---- the prism orb ----
    // The eight sparkles of an orb `size` wide: the dots of a 24-point grid, scaled.
    [[nodiscard]] static QList<QRectF> sparkles(double size);
    // The halo's opacity: 0.8 while busy, 0.45 otherwise.
    [[nodiscard]] static double haloOpacity(bool busy);

    // ---- the answer sweep ----
    // The band's frame (before its 16-degree turn about its centre) in a space `size` large:
    // 170 wide, 1.4 heights high, raised a fifth of the height, left of the space before the
    // sweep and past its trailing edge after it.
    [[nodiscard]] static QRectF sweepBand(const QSizeF &size, bool swept);
    static constexpr double kSweepAngle = 16;
};

} // namespace mivel
