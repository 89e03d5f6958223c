#pragma once

// SideChatLook for the views: the spectrum and its gradients, the rim's and borders' bands, the
// edge tab's shape and sizes, the orb's sparkles and the sweep's band (see sidechatlook.h), and
// the drawer's spring (response and damping, for the kit's Motion.spring()).

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class SideChatLookQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SideChatLook)
    QML_SINGLETON
    // The six colours.
    Q_PROPERTY(QVariantList spectrum READ spectrum CONSTANT)
    Q_PROPERTY(double rimLineWidth READ rimLineWidth CONSTANT)
    // Milliseconds for one turn of the rim.
    Q_PROPERTY(int rimPeriod READ rimPeriod CONSTANT)
    Q_PROPERTY(double sweepAngle READ sweepAngle CONSTANT)
    // The spring of every opening and closing of the drawer, for the kit's Motion.spring().
    Q_PROPERTY(double drawerResponse READ drawerResponse CONSTANT)
    Q_PROPERTY(double drawerDamping READ drawerDamping CONSTANT)

public:
    using QObject::QObject;

    [[nodiscard]] QVariantList spectrum() const;
    [[nodiscard]] double rimLineWidth() const;
    [[nodiscard]] int rimPeriod() const;
    [[nodiscard]] double sweepAngle() const;
    [[nodiscard]] double drawerResponse() const { return 0.5; }
    [[nodiscard]] double drawerDamping() const { return 0.84; }

    // {angle, stops: [{position, color}]} for a conical gradient (see SideChatLook::conic).
    Q_INVOKABLE QVariantMap conic(double startDegrees) const;
    // Only the angle of that gradient: what a turning gradient changes on every frame.
    Q_INVOKABLE double conicAngle(double startDegrees) const;
    // [{position, color}]: the first `count` colours of the spectrum (all six when count is 0 or
    // more than six) spaced evenly, at `opacity`.
    Q_INVOKABLE QVariantList linearStops(int count, double opacity) const;
    Q_INVOKABLE QString rimPath(double width, double height, double radius) const;
    Q_INVOKABLE QString innerBorderPath(double width, double height, double radius, double lineWidth) const;
    // {innerWidth, innerHeight, outerWidth, outerHeight, radius}
    Q_INVOKABLE QVariantMap edgeTab(bool expanded) const;
    Q_INVOKABLE QString edgeTabPath(double width, double height, double radius) const;
    Q_INVOKABLE QString edgeTabBorderPath(double width, double height, double radius, double lineWidth) const;
    // [{x, y, width, height}]
    Q_INVOKABLE QVariantList sparkles(double size) const;
    Q_INVOKABLE double haloOpacity(bool busy) const;
    // {x, y, width, height}
    Q_INVOKABLE QVariantMap sweepBand(double width, double height, bool swept) const;
};

} // namespace mivel
