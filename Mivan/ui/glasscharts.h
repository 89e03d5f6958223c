#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QString>

#include <optional>

namespace mivel {

// The geometry of the glass charts: a column of stacked bars, a gauge dial and a glowing line.
// Views draw exactly these numbers; everything is computed in points of the chart's own frame.
struct GlassCharts {
    // --- Column ---
    struct Bar {
        int part = 0;       // index of the part in the caller's list
        double height = 0;  // points
        double radius = 0;  // corner radius
    };
    // The bars top to bottom as stacked: parts in their order when hanging from the top, in
    // reverse order when standing on the bottom, so the first part sits at the anchored end.
    // Parts not above 0 (or not finite) are left out. A bar is value * scale - 3 points high
    // (the 3-point gap), at least 2, with scale = height / max(top, 0.0001).
    enum class Anchor { Bottom, Top };
    [[nodiscard]] static QList<Bar> columnBars(const QList<double> &values, double top, double height,
                                               double width, Anchor anchor);

    // --- Dial ---
    struct Dial {
        double fraction = 0;     // limited to 0.005...1
        bool hot = false;        // above 0.7: the strong glow
        double trackStart = 0;   // degrees clockwise from 3 o'clock
        double trackSweep = 0;
        double valueSweep = 0;   // of the value arc, from trackStart
        double needleAngle = 0;  // degrees from straight up, clockwise
    };
    // The ring is open at the bottom: it runs from 133.2 degrees clockwise to 46.8 degrees.
    // `on` false draws the empty dial (value 0); the glow and `fraction` don't depend on it.
    [[nodiscard]] static Dial dial(double fraction, bool on);
    // The outline of an arc of the dial's circle (`diameter` across, centred in its square)
    // stroked `lineWidth` wide with round caps, from `start` degrees clockwise over `sweep`
    // degrees; empty for no sweep. Filled with a sweeping gradient it is the glowing arc.
    [[nodiscard]] static QPainterPath dialArc(double diameter, double start, double sweep, double lineWidth);

    // --- Glow line ---
    struct Line {
        QList<QPointF> points;
        double plotHeight = 0; // h: the baseline's y
    };
    // Points spread from x = 8 to width - 8 (one point sits at 8). The plot is the top 0.62 of
    // the height; the largest value sits at 0.2 h and the smallest (or 0, when no value is
    // below it) on the baseline, so negative values stay inside the chart too. Values that
    // are not finite count as 0.
    [[nodiscard]] static Line line(const QList<double> &values, double width, double height);
    // The smooth curve through the points (Catmull-Rom as cubic Béziers; a straight line for
    // two points; just a move for one).
    [[nodiscard]] static QPainterPath smoothPath(const QList<QPointF> &points);
    // The line's area: the curve closed down to the baseline.
    [[nodiscard]] static QPainterPath areaPath(const QList<QPointF> &points, double baseline);
    // The outline of the curve stroked `lineWidth` wide with round caps and joins: a shape
    // that can be filled with a gradient.
    [[nodiscard]] static QPainterPath strokeOutline(const QPainterPath &path, double lineWidth);
    // A path as SVG path data ("M x y C ... Z"), for a view's path element.
    [[nodiscard]] static QString svgPath(const QPainterPath &path);

    // The hovered point for the pointer at x: (n - 1) * x / max(width, 1), rounded half away
    // from zero and limited to the points; none for fewer than two points.
    [[nodiscard]] static std::optional<int> hoverIndex(double x, double width, int count);
    // Where the last point's label is centred: 60 points left of and 18 above the last point (or
    // above the line's highest stretch under the label), but never closer than 10 to the top,
    // and kept wholly inside the chart's width.
    [[nodiscard]] static QPointF labelCentre(const QList<QPointF> &points, double labelWidth, double width);
};

} // namespace mivel
