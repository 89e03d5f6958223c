#pragma once

#include <QPointF>
#include <QVariantList>
#include <QVariantMap>

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace mivel {

// The glass charts' geometry for the chart views.
class ChartsQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Charts)
    QML_SINGLETON
public:
    using QObject::QObject;
    // [{part, height, radius}], top to bottom as stacked.
    Q_INVOKABLE QVariantList columnBars(const QVariantList &values, double top, double height, double width,
                                        bool fromTop) const;
    // {fraction, hot, trackStart, trackSweep, valueSweep, needleAngle}
    Q_INVOKABLE QVariantMap dial(double fraction, bool on) const;
    // The arc's outline as SVG path data (see GlassCharts::dialArc).
    Q_INVOKABLE QString dialArc(double diameter, double start, double sweep, double lineWidth) const;
    // {points: [{x, y}], plotHeight, linePath, areaPath, lineOutline}, paths as SVG path data.
    Q_INVOKABLE QVariantMap line(const QVariantList &values, double width, double height, double lineWidth) const;
    // The monotone curve through [{x, y}] points of increasing x (chartscale.h: monotonePath) as
    // SVG path data.
    Q_INVOKABLE QString monotoneLine(const QVariantList &points) const;
    // The hovered point, or -1 for none.
    Q_INVOKABLE int hoverIndex(double x, double width, int count) const;
    Q_INVOKABLE QPointF labelCentre(const QVariantList &points, double labelWidth, double width) const;
};

} // namespace mivel
