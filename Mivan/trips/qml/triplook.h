#pragma once

// The trip views' colours and their small geometry: a trip is coloured by its kind (flights
// pink, trains blue), the journey and the map sit on dark glass whatever the desktop's
// appearance, and the progress line and the drawn arc place their marks here.

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class TripLook : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor flight READ flight CONSTANT)        // #F472B6
    Q_PROPERTY(QColor flightLight READ flightLight CONSTANT) // #F9A8D4
    Q_PROPERTY(QColor train READ train CONSTANT)          // #60A5FA
    Q_PROPERTY(QColor trainCard READ trainCard CONSTANT)  // #3B82F6, the trip card's train
    Q_PROPERTY(QColor green READ green CONSTANT)          // #4ADE80
    Q_PROPERTY(QColor amber READ amber CONSTANT)          // #F59E0B
    Q_PROPERTY(QColor nearWhite READ nearWhite CONSTANT)  // #F4F4F5
    Q_PROPERTY(QColor muted READ muted CONSTANT)          // #A1A1AA
    Q_PROPERTY(QColor arcTop READ arcTop CONSTANT)        // #0F1424
    Q_PROPERTY(QColor arcBottom READ arcBottom CONSTANT)  // #0B0B10
    Q_PROPERTY(QColor headerFill READ headerFill CONSTANT) // #0B0B0E at 75 %
    Q_PROPERTY(QColor mapLand READ mapLand CONSTANT)      // the map's muted dark ground
public:
    using QObject::QObject;

    [[nodiscard]] static QColor flight() { return QColor(0xF4, 0x72, 0xB6); }
    [[nodiscard]] static QColor flightLight() { return QColor(0xF9, 0xA8, 0xD4); }
    [[nodiscard]] static QColor train() { return QColor(0x60, 0xA5, 0xFA); }
    [[nodiscard]] static QColor trainCard() { return QColor(0x3B, 0x82, 0xF6); }
    [[nodiscard]] static QColor green() { return QColor(0x4A, 0xDE, 0x80); }
    [[nodiscard]] static QColor amber() { return QColor(0xF5, 0x9E, 0x0B); }
    [[nodiscard]] static QColor nearWhite() { return QColor(0xF4, 0xF4, 0xF5); }
    [[nodiscard]] static QColor muted() { return QColor(0xA1, 0xA1, 0xAA); }
    [[nodiscard]] static QColor arcTop() { return QColor(0x0F, 0x14, 0x24); }
    [[nodiscard]] static QColor arcBottom() { return QColor(0x0B, 0x0B, 0x10); }
    [[nodiscard]] static QColor headerFill() { return QColor(0x0B, 0x0B, 0x0E, 191); }
    [[nodiscard]] static QColor mapLand() { return QColor(0x16, 0x1A, 0x26); }

    // `colour` at `opacity` (0 to 1) of its own alpha.
    Q_INVOKABLE [[nodiscard]] static QColor faded(const QColor &colour, double opacity);
    // White at `opacity`.
    Q_INVOKABLE [[nodiscard]] static QColor white(double opacity) { return faded(QColor(255, 255, 255), opacity); }

    // The progress line `width` wide: "symbolX", "aheadFrom", "aheadTo", "doneFrom", "doneTo",
    // "doneSolid".
    Q_INVOKABLE [[nodiscard]] static QVariantMap lineGeometry(double width, double progress);
    Q_INVOKABLE [[nodiscard]] static QString lineLabel(double progress);
    // The drawn arc's point at `t` in a space `width` by `height`.
    Q_INVOKABLE [[nodiscard]] static QPointF arcPoint(double width, double height, double t);
    // The dot grid's positions along a span (12, 30, 48, … below it).
    Q_INVOKABLE [[nodiscard]] static QVariantList dots(double span);
};

} // namespace mivel
