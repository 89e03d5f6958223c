#pragma once

// The trip views' colours and the pass outline as path data. The passes sit on the dashboard's
// dark glass whatever the desktop's appearance, so their colours don't follow light or dark.

#include <QColor>
#include <QObject>
#include <QString>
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
    Q_PROPERTY(QColor flapEdge READ flapEdge CONSTANT)         // white at 10 %
    Q_PROPERTY(QColor flapShadow READ flapShadow CONSTANT)     // black at 35 %
    Q_PROPERTY(QColor track READ track CONSTANT)               // white at 10 %
    Q_PROPERTY(QString emptyTint READ emptyTint CONSTANT)      // "#EC4899", as the empty card takes it
public:
    using QObject::QObject;

    [[nodiscard]] static QColor strong();
    [[nodiscard]] static QColor text();
    [[nodiscard]] static QColor muted();
    [[nodiscard]] static QColor faint();
    [[nodiscard]] static QColor tear();
    [[nodiscard]] static QColor glassTop();
    [[nodiscard]] static QColor glassBottom();
    [[nodiscard]] static QColor glassEdge();
    [[nodiscard]] static QColor boardHeading();
    [[nodiscard]] static QColor boardDigit();
    [[nodiscard]] static QColor flap();
    [[nodiscard]] static QColor flapSplit();
    [[nodiscard]] static QColor flapEdge();
    [[nodiscard]] static QColor flapShadow();
    [[nodiscard]] static QColor track();
    [[nodiscard]] static QString emptyTint();

    // The pass outline in a width × height card as SVG path data; `edge` "top" or "trailing"
    // with the tear's distance, anything else: no bites.
    Q_INVOKABLE QString outline(double width, double height, double radius, const QString &edge, double distance) const;
    // The part of that outline inside the rectangle (x, y, w, h): a fill that keeps the bites.
    Q_INVOKABLE QString outlinePart(double width, double height, double radius, const QString &edge, double distance,
                                    double x, double y, double w, double h) const;
};

} // namespace mivel
