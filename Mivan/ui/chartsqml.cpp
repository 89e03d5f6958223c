#include "ui/chartsqml.h"

#include "ui/chartscale.h"
#include "ui/glasscharts.h"

#include <cmath>

namespace mivel {

namespace {

QList<double> numbers(const QVariantList &values)
{
    QList<double> list;
    list.reserve(values.size());
    for (const QVariant &v : values) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        list.append(ok ? d : 0.0);
    }
    return list;
}

} // namespace

QVariantList ChartsQml::columnBars(const QVariantList &values, double top, double height, double width,
                                   bool fromTop) const
{
    QVariantList bars;
    const auto anchor = fromTop ? GlassCharts::Anchor::Top : GlassCharts::Anchor::Bottom;
    for (const GlassCharts::Bar &bar : GlassCharts::columnBars(numbers(values), top, height, width, anchor))
        bars.append(QVariantMap{{QStringLiteral("part"), bar.part},
                                {QStringLiteral("height"), bar.height},
                                {QStringLiteral("radius"), bar.radius}});
    return bars;
}

QVariantMap ChartsQml::dial(double fraction, bool on) const
{
    const GlassCharts::Dial d = GlassCharts::dial(fraction, on);
    return {{QStringLiteral("fraction"), d.fraction},     {QStringLiteral("hot"), d.hot},
            {QStringLiteral("trackStart"), d.trackStart}, {QStringLiteral("trackSweep"), d.trackSweep},
            {QStringLiteral("valueSweep"), d.valueSweep}, {QStringLiteral("needleAngle"), d.needleAngle}};
}

QString ChartsQml::dialArc(double diameter, double start, double sweep, double lineWidth) const
{
    return GlassCharts::svgPath(GlassCharts::dialArc(diameter, start, sweep, lineWidth));
}

QVariantMap ChartsQml::line(const QVariantList &values, double width, double height, double lineWidth) const
{
    const GlassCharts::Line l = GlassCharts::line(numbers(values), width, height);
    QVariantList points;
    for (const QPointF &p : l.points)
        points.append(QVariantMap{{QStringLiteral("x"), p.x()}, {QStringLiteral("y"), p.y()}});
    const QPainterPath path = GlassCharts::smoothPath(l.points);
    return {{QStringLiteral("points"), points},
            {QStringLiteral("plotHeight"), l.plotHeight},
            {QStringLiteral("linePath"), GlassCharts::svgPath(path)},
            {QStringLiteral("areaPath"), GlassCharts::svgPath(GlassCharts::areaPath(l.points, l.plotHeight))},
            {QStringLiteral("lineOutline"),
             l.points.size() < 2 ? QString() : GlassCharts::svgPath(GlassCharts::strokeOutline(path, lineWidth))}};
}

QString ChartsQml::monotoneLine(const QVariantList &points) const
{
    QList<QPointF> at;
    for (const QVariant &p : points) {
        const QVariantMap m = p.toMap();
        const QPointF point(m.value(QStringLiteral("x")).toDouble(), m.value(QStringLiteral("y")).toDouble());
        if (std::isfinite(point.x()) && std::isfinite(point.y()))
            at << point;
    }
    return GlassCharts::svgPath(monotonePath(at));
}

int ChartsQml::hoverIndex(double x, double width, int count) const
{
    return GlassCharts::hoverIndex(x, width, count).value_or(-1);
}

QPointF ChartsQml::labelCentre(const QVariantList &points, double labelWidth, double width) const
{
    QList<QPointF> at;
    for (const QVariant &p : points) {
        const QVariantMap m = p.toMap();
        const QPointF point(m.value(QStringLiteral("x")).toDouble(), m.value(QStringLiteral("y")).toDouble());
        if (std::isfinite(point.x()) && std::isfinite(point.y()))
            at << point;
    }
    return GlassCharts::labelCentre(at, labelWidth, width);
}

} // namespace mivel
