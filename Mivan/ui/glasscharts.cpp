#include "ui/glasscharts.h"

#include "ui/svgpath.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace mivel {

namespace {

double finiteOrZero(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

} // namespace

QList<GlassCharts::Bar> GlassCharts::columnBars(const QList<double> &values, double top, double height,
                                                double width, Anchor anchor)
{
    const double scale = height / std::max(top, 0.0001);
    QList<Bar> bars;
    for (int i = 0; i < values.size(); ++i) {
        const double v = values[i];
        if (!std::isfinite(v) || v <= 0)
            continue;
        const double b = std::max(v * scale - 3, 2.0);
        bars.append({i, b, std::min(b / 2, width / 2)});
    }
    if (anchor == Anchor::Bottom)
        std::reverse(bars.begin(), bars.end());
    return bars;
}

GlassCharts::Dial GlassCharts::dial(double fraction, bool on)
{
    Dial d;
    d.fraction = std::clamp(finiteOrZero(fraction), 0.005, 1.0);
    d.hot = d.fraction > 0.7;
    const double v = on ? d.fraction : 0.0;
    // A circle starts at 3 o'clock; trimmed to 0.12...0.88 of its length and turned a
    // quarter clockwise it leaves its gap at the bottom.
    d.trackStart = 0.12 * 360 + 90;
    d.trackSweep = 0.76 * 360;
    d.valueSweep = 0.76 * 360 * v;
    d.needleAngle = 274 * v - 137;
    return d;
}

QPainterPath GlassCharts::dialArc(double diameter, double start, double sweep, double lineWidth)
{
    if (!(sweep > 0) || !(diameter > 0))
        return {};
    const QRectF circle(0, 0, diameter, diameter);
    QPainterPath arc;
    // QPainterPath counts angles counter-clockwise; the dial counts them clockwise.
    arc.arcMoveTo(circle, -start);
    arc.arcTo(circle, -start, -sweep);
    return strokeOutline(arc, lineWidth);
}

GlassCharts::Line GlassCharts::line(const QList<double> &values, double width, double height)
{
    Line result;
    const double h = 0.62 * height;
    result.plotHeight = h;
    const qsizetype n = values.size();
    if (n == 0)
        return result;
    double hi = -std::numeric_limits<double>::infinity();
    double lo = 0;
    for (double v : values) {
        hi = std::max(hi, finiteOrZero(v));
        lo = std::min(lo, finiteOrZero(v));
    }
    // With no negative values lo is 0 and this is the plain scale: value / (1.15 max) * 0.92 h.
    const double range = std::max(hi, 0.0001) - lo;
    const double d = n == 1 ? 1.0 : double(n - 1);
    for (qsizetype i = 0; i < n; ++i) {
        const double x = 8 + double(i) * (width - 16) / d;
        const double y = h - (finiteOrZero(values[i]) - lo) / (1.15 * range) * 0.92 * h;
        result.points.append(QPointF(x, y));
    }
    return result;
}

QPainterPath GlassCharts::smoothPath(const QList<QPointF> &points)
{
    QPainterPath path;
    const qsizetype n = points.size();
    if (n == 0)
        return path;
    path.moveTo(points[0]);
    if (n == 2) {
        path.lineTo(points[1]);
        return path;
    }
    const auto at = [&](qsizetype i) { return points[std::clamp<qsizetype>(i, 0, n - 1)]; };
    for (qsizetype k = 0; k + 1 < n; ++k) {
        const QPointF c1 = at(k) + (at(k + 1) - at(k - 1)) / 6;
        const QPointF c2 = at(k + 1) - (at(k + 2) - at(k)) / 6;
        path.cubicTo(c1, c2, at(k + 1));
    }
    return path;
}

QPainterPath GlassCharts::areaPath(const QList<QPointF> &points, double baseline)
{
    QPainterPath area = smoothPath(points);
    if (points.isEmpty())
        return area;
    area.lineTo(points.last().x(), baseline);
    area.lineTo(points.first().x(), baseline);
    area.closeSubpath();
    return area;
}

QPainterPath GlassCharts::strokeOutline(const QPainterPath &path, double lineWidth)
{
    QPainterPathStroker stroker;
    stroker.setWidth(lineWidth);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // Filled with the winding rule, the overlapping pieces of the outline read as one shape.
    QPainterPath outline = stroker.createStroke(path);
    outline.setFillRule(Qt::WindingFill);
    return outline;
}

QString GlassCharts::svgPath(const QPainterPath &path)
{
    return svgPathData(path);
}

std::optional<int> GlassCharts::hoverIndex(double x, double width, int count)
{
    if (count < 2 || !std::isfinite(x))
        return std::nullopt;
    const double raw = double(count - 1) * x / std::max(width, 1.0);
    const double rounded = std::round(raw); // halves away from zero
    return int(std::clamp(rounded, 0.0, double(count - 1)));
}

QPointF GlassCharts::labelCentre(const QList<QPointF> &points, double labelWidth, double width)
{
    if (points.isEmpty())
        return {};
    const QPointF last = points.last();
    const double half = std::max(labelWidth, 0.0) / 2;
    double x = last.x() - 60;
    if (width <= 2 * half)
        x = width / 2;
    else
        x = std::clamp(x, half, width - half);
    // 18 above the last point, or above the highest stretch of the line under the label when
    // the line climbs there, so the label never sits on the line.
    double top = last.y();
    const double from = x - half, to = x + half;
    for (const QPolygonF &piece : smoothPath(points).toSubpathPolygons()) {
        for (qsizetype i = 0; i + 1 < piece.size(); ++i) {
            QPointF a = piece[i], b = piece[i + 1];
            if (a.x() > b.x())
                std::swap(a, b);
            if (b.x() < from || a.x() > to)
                continue;
            const auto yAt = [&](double at) {
                return b.x() == a.x() ? std::min(a.y(), b.y()) : a.y() + (b.y() - a.y()) * (at - a.x()) / (b.x() - a.x());
            };
            top = std::min({top, yAt(std::max(a.x(), from)), yAt(std::min(b.x(), to))});
        }
    }
    return {x, std::max(top - 18, 10.0)};
}

} // namespace mivel
