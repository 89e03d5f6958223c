#pragma once

// The trip views' colours and their small geometry. The trips sit on the dashboard's and the
// journey's dark glass whatever the desktop's appearance, so their colours don't follow light or
// dark; a trip is coloured by its kind (flights pink, trains blue). The pass outline comes as
// path data, and the progress line and the drawn arc place their marks here.

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class TripLook : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor strong READ strong CONSTANT)      // #F4F4F5
    Q_PROPERTY(QColor text READ text CONSTANT)          // #D4D4D8
    Q_PROPERTY(QColor muted READ muted CONSTANT)        // #A1A1AA
    Q_PROPERTY(QColor faint READ faint CONSTANT)        // #8E8E96
    Q_PROPERTY(QColor tear READ tear CONSTANT)          // white at 12 %
    Q_PROPERTY(QColor glassTop READ glassTop CONSTANT)  // white at 7.5 %
    Q_PROPERTY(QColor glassBottom READ glassBottom CONSTANT) // white at 3.5 %
    Q_PROPERTY(QColor glassEdge READ glassEdge CONSTANT) // white at 9 %
    Q_PROPERTY(QColor boardHeading READ boardHeading CONSTANT) // #F9A8D4
    Q_PROPERTY(QColor boardDigit READ boardDigit CONSTANT)     // #FDE68A
    Q_PROPERTY(QColor flap READ flap CONSTANT)                 // #111018
    Q_PROPERTY(QColor flapSplit READ flapSplit CONSTANT)       // black at 55 %
    Q_PROPERTY(QColor flapShadow READ flapShadow CONSTANT)     // black at 35 %
    Q_PROPERTY(QColor track READ track CONSTANT)               // white at 10 %
    Q_PROPERTY(QString emptyTint READ emptyTint CONSTANT)      // "#EC4899", as the empty card takes it
    Q_PROPERTY(QColor flight READ flight CONSTANT)        // #F472B6
    Q_PROPERTY(QColor routeStart READ routeStart CONSTANT) // #F9A8D4, where the map's route line starts
    Q_PROPERTY(QColor train READ train CONSTANT)          // #60A5FA
    Q_PROPERTY(QColor trainCard READ trainCard CONSTANT)  // #3B82F6, the trip card's train
    Q_PROPERTY(QColor green READ green CONSTANT)          // #4ADE80
    Q_PROPERTY(QColor amber READ amber CONSTANT)          // #F59E0B
    Q_PROPERTY(QColor arcTop READ arcTop CONSTANT)        // #0F1424
    Q_PROPERTY(QColor arcBottom READ arcBottom CONSTANT)  // #0B0B10
    Q_PROPERTY(QColor headerFill READ headerFill CONSTANT) // #0B0B0E at 75 %
    Q_PROPERTY(QColor mapLand READ mapLand CONSTANT)      // the map's muted dark ground
    Q_PROPERTY(QColor mapSea READ mapSea CONSTANT)        // the map's darker water
    // The entry tile's drawn documents: the passport's cover and the visa's paper, band, ink and stamp.
    Q_PROPERTY(QColor passportTop READ passportTop CONSTANT)   // #FB923C, also the tile's glow
    Q_PROPERTY(QColor passportBottom READ passportBottom CONSTANT) // #C2410C
    Q_PROPERTY(QColor visaTop READ visaTop CONSTANT)           // #FFF7ED
    Q_PROPERTY(QColor visaBottom READ visaBottom CONSTANT)     // #FED7AA
    Q_PROPERTY(QColor visaBand READ visaBand CONSTANT)         // #FCA5A5
    Q_PROPERTY(QColor visaInk READ visaInk CONSTANT)           // #9A3412
    Q_PROPERTY(QColor visaStamp READ visaStamp CONSTANT)       // #DC2626
public:
    using QObject::QObject;

    [[nodiscard]] static QColor strong() { return QColor(0xF4, 0xF4, 0xF5); }
    [[nodiscard]] static QColor text() { return QColor(0xD4, 0xD4, 0xD8); }
    [[nodiscard]] static QColor muted() { return QColor(0xA1, 0xA1, 0xAA); }
    [[nodiscard]] static QColor faint() { return QColor(0x8E, 0x8E, 0x96); }
    [[nodiscard]] static QColor tear() { return white(0.12); }
    [[nodiscard]] static QColor glassTop() { return white(0.075); }
    [[nodiscard]] static QColor glassBottom() { return white(0.035); }
    [[nodiscard]] static QColor glassEdge() { return white(0.09); }
    [[nodiscard]] static QColor boardHeading() { return QColor(0xF9, 0xA8, 0xD4); }
    [[nodiscard]] static QColor boardDigit() { return QColor(0xFD, 0xE6, 0x8A); }
    [[nodiscard]] static QColor flap() { return QColor(0x11, 0x10, 0x18); }
    [[nodiscard]] static QColor flapSplit() { return faded(QColor(0, 0, 0), 0.55); }
    [[nodiscard]] static QColor flapShadow() { return faded(QColor(0, 0, 0), 0.35); }
    [[nodiscard]] static QColor track() { return white(0.10); }
    [[nodiscard]] static QString emptyTint() { return QStringLiteral("#EC4899"); }
    [[nodiscard]] static QColor flight() { return QColor(0xF4, 0x72, 0xB6); }
    [[nodiscard]] static QColor routeStart() { return QColor(0xF9, 0xA8, 0xD4); }
    [[nodiscard]] static QColor train() { return QColor(0x60, 0xA5, 0xFA); }
    [[nodiscard]] static QColor trainCard() { return QColor(0x3B, 0x82, 0xF6); }
    [[nodiscard]] static QColor green() { return QColor(0x4A, 0xDE, 0x80); }
    [[nodiscard]] static QColor amber() { return QColor(0xF5, 0x9E, 0x0B); }
    [[nodiscard]] static QColor arcTop() { return QColor(0x0F, 0x14, 0x24); }
    [[nodiscard]] static QColor arcBottom() { return QColor(0x0B, 0x0B, 0x10); }
    [[nodiscard]] static QColor headerFill() { return QColor(0x0B, 0x0B, 0x0E, 191); }
    [[nodiscard]] static QColor mapLand() { return QColor(0x23, 0x28, 0x36); }
    [[nodiscard]] static QColor mapSea() { return QColor(0x0A, 0x0D, 0x16); }
    [[nodiscard]] static QColor passportTop() { return QColor(0xFB, 0x92, 0x3C); }
    [[nodiscard]] static QColor passportBottom() { return QColor(0xC2, 0x41, 0x0C); }
    [[nodiscard]] static QColor visaTop() { return QColor(0xFF, 0xF7, 0xED); }
    [[nodiscard]] static QColor visaBottom() { return QColor(0xFE, 0xD7, 0xAA); }
    [[nodiscard]] static QColor visaBand() { return QColor(0xFC, 0xA5, 0xA5); }
    [[nodiscard]] static QColor visaInk() { return QColor(0x9A, 0x34, 0x12); }
    [[nodiscard]] static QColor visaStamp() { return QColor(0xDC, 0x26, 0x26); }

    // `colour` at `opacity` (0 to 1) of its own alpha.
    Q_INVOKABLE [[nodiscard]] static QColor faded(const QColor &colour, double opacity);
    // White at `opacity`.
    Q_INVOKABLE [[nodiscard]] static QColor white(double opacity) { return faded(QColor(255, 255, 255), opacity); }

    // The pass outline in a width × height card as SVG path data; `edge` "top" or "trailing"
    // with the tear's distance, anything else: no bites.
    Q_INVOKABLE QString outline(double width, double height, double radius, const QString &edge, double distance) const;
    // The part of that outline inside the rectangle (x, y, w, h): a fill that keeps the bites.
    Q_INVOKABLE QString outlinePart(double width, double height, double radius, const QString &edge, double distance,
                                    double x, double y, double w, double h) const;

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
