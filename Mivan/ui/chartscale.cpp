#include "ui/chartscale.h"

#include <algorithm>
#include <cmath>

namespace mivel {

double ChartScale::xPosition(double value) const
{
    const double span = x.high - x.low;
    if (!(std::abs(span) > 0))
        return plot.left() + plot.width() / 2;
    return plot.left() + (value - x.low) / span * plot.width();
}

double ChartScale::yPosition(double value) const
{
    const double span = y.high - y.low;
    if (!(std::abs(span) > 0))
        return plot.top() + plot.height() / 2;
    return plot.bottom() - (value - y.low) / span * plot.height();
}

std::optional<double> ChartScale::xValueAt(double plotX) const
{
    if (!std::isfinite(plotX) || plotX < 0 || plotX > plot.width() || !(plot.width() > 0))
        return std::nullopt;
    return x.low + plotX / plot.width() * (x.high - x.low);
}

QPainterPath monotonePath(const QList<QPointF> &points)
{
    QPainterPath path;
    const qsizetype n = points.size();
    if (n == 0)
        return path;
    path.moveTo(points[0]);
    if (n == 1)
        return path;
    if (n == 2) {
        path.lineTo(points[1]);
        return path;
    }
    // Secant slopes, then Fritsch–Carlson tangents: zero at a local extreme, the harmonic-like
    // mean of the neighbouring secants elsewhere, and limited so that each segment is monotone.
    QList<double> h(n - 1), s(n - 1);
    for (qsizetype i = 0; i + 1 < n; ++i) {
        h[i] = points[i + 1].x() - points[i].x();
        s[i] = h[i] > 0 ? (points[i + 1].y() - points[i].y()) / h[i] : 0;
    }
    QList<double> t(n, 0);
    for (qsizetype i = 1; i + 1 < n; ++i) {
        if (s[i - 1] * s[i] <= 0)
            continue;
        const double p = (s[i - 1] * h[i] + s[i] * h[i - 1]) / (h[i - 1] + h[i]);
        const double sign = s[i] > 0 ? 1 : -1;
        t[i] = sign * std::min({std::abs(s[i - 1]), std::abs(s[i]), 0.5 * std::abs(p)}) * 2;
    }
    t[0] = s[0] == 0 || s[0] * (3 * s[0] - t[1]) <= 0 ? 0 : (3 * s[0] - t[1]) / 2;
    t[n - 1] = s[n - 2] == 0 || s[n - 2] * (3 * s[n - 2] - t[n - 2]) <= 0 ? 0 : (3 * s[n - 2] - t[n - 2]) / 2;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        double t0 = t[i];
        double t1 = t[i + 1];
        if (s[i] == 0) {
            t0 = 0;
            t1 = 0;
        } else {
            // Tangents beyond the circle of radius 3 (in secants) would overshoot.
            const double a = t0 / s[i];
            const double b = t1 / s[i];
            const double r = a * a + b * b;
            if (r > 9) {
                const double k = 3 / std::sqrt(r);
                t0 = k * a * s[i];
                t1 = k * b * s[i];
            }
        }
        const QPointF &p0 = points[i];
        const QPointF &p1 = points[i + 1];
        const double d = h[i] / 3;
        path.cubicTo(QPointF(p0.x() + d, p0.y() + d * t0), QPointF(p1.x() - d, p1.y() - d * t1), p1);
    }
    return path;
}

std::optional<qsizetype> nearestIndex(const QList<double> &values, double target)
{
    std::optional<qsizetype> best;
    double bestDistance = 0;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const double distance = std::abs(values[i] - target);
        if (!best) {
            best = i;
            bestDistance = distance;
        } else if (distance < bestDistance || (std::isnan(bestDistance) && !std::isnan(distance))) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

double bubbleLeft(double x, double width, double bubbleWidth)
{
    const auto finite = [](double v) { return std::isnan(v) ? 0.0 : v; };
    return std::min(std::max(0.0, finite(width - bubbleWidth)), std::max(0.0, finite(x - bubbleWidth * 0.5)));
}

SparklineGeometry SparklineGeometry::make(const Trend &trend, const QList<LifeMark> &marks,
                                          const std::optional<DayRange> &days, QSizeF size,
                                          const std::optional<QDateTime> &selected, const QDateTime &now)
{
    SparklineGeometry g;
    QDateTime from;
    QDateTime to;
    if (days) {
        from = days->from;
        to = days->to;
    } else {
        from = trend.points.isEmpty() ? now : trend.points.first().day;
        to = trend.points.isEmpty() ? now : trend.points.last().day;
    }
    g.scale.plot = QRectF(QPointF(0, 0), size);
    g.scale.x = {ChartScale::seconds(from), ChartScale::seconds(to)};
    g.scale.y = trend.domain;

    if (trend.band && (days || !trend.points.isEmpty())) {
        const double left = g.scale.xPosition(ChartScale::seconds(from));
        const double right = g.scale.xPosition(ChartScale::seconds(to));
        const double top = g.scale.yPosition(trend.band->high);
        const double bottom = g.scale.yPosition(trend.band->low);
        g.band = QRectF(QPointF(std::min(left, right), std::min(top, bottom)),
                        QPointF(std::max(left, right), std::max(top, bottom)));
    }
    if (trend.median)
        g.medianY = g.scale.yPosition(*trend.median);

    QList<QPointF> averages;
    for (const Trend::Point &p : trend.points) {
        const double x = g.scale.xPosition(ChartScale::seconds(p.day));
        g.dots << QPointF(x, g.scale.yPosition(p.value));
        averages << QPointF(x, g.scale.yPosition(p.average));
    }
    g.average = monotonePath(averages);

    const double markValue = trend.domain.high - 0.06 * (trend.domain.high - trend.domain.low);
    for (const LifeMark &m : marks)
        g.marks << Mark{g.scale.position(ChartScale::seconds(m.day), markValue), m.symbol, m.lead};

    if (selected) {
        if (const std::optional<Trend::Point> p = trend.nearest(*selected)) {
            g.emphasis = g.scale.position(ChartScale::seconds(p->day), p->value);
            g.picked = true;
        }
    } else if (!trend.points.isEmpty()) {
        g.emphasis = g.dots.last();
    }
    return g;
}

} // namespace mivel
