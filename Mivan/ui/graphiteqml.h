#pragma once

#include "ui/graphite.h"

#include <QColor>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace mivel {

// The graphite palette and the metrics of graphite buttons, icon wells and the product mark,
// for the views: Graphite.text, Graphite.buttonStyle(...), Graphite.Small ...
class GraphiteQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Graphite)
    QML_SINGLETON
    Q_PROPERTY(QColor canvas READ canvas CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor raised READ raised CONSTANT)
    Q_PROPERTY(QColor control READ control CONSTANT)
    Q_PROPERTY(QColor controlHigh READ controlHigh CONSTANT)
    Q_PROPERTY(QColor edge READ edge CONSTANT)
    Q_PROPERTY(QColor hairline READ hairline CONSTANT)
    Q_PROPERTY(QColor text READ text CONSTANT)
    Q_PROPERTY(QColor textSecondary READ textSecondary CONSTANT)
    Q_PROPERTY(QColor textTertiary READ textTertiary CONSTANT)
    Q_PROPERTY(QColor textMuted READ textMuted CONSTANT)
    Q_PROPERTY(QColor textFaint READ textFaint CONSTANT)
    Q_PROPERTY(QColor good READ good CONSTANT)
    Q_PROPERTY(QColor bad READ bad CONSTANT)
    Q_PROPERTY(QColor warn READ warn CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor accentSoft READ accentSoft CONSTANT)
    Q_PROPERTY(QColor accentPale READ accentPale CONSTANT)
    Q_PROPERTY(QColor glassSecondary READ glassSecondary CONSTANT)
    Q_PROPERTY(QColor glassTertiary READ glassTertiary CONSTANT)
    Q_PROPERTY(QColor amber READ amber CONSTANT)
public:
    enum ControlSize { Mini, Small, Regular, Large, ExtraLarge };
    Q_ENUM(ControlSize)

    using QObject::QObject;

    [[nodiscard]] static QColor canvas() { return Graphite::canvas(); }
    [[nodiscard]] static QColor surface() { return Graphite::surface(); }
    [[nodiscard]] static QColor raised() { return Graphite::raised(); }
    [[nodiscard]] static QColor control() { return Graphite::control(); }
    [[nodiscard]] static QColor controlHigh() { return Graphite::controlHigh(); }
    [[nodiscard]] static QColor edge() { return Graphite::edge(); }
    [[nodiscard]] static QColor hairline() { return Graphite::hairline(); }
    [[nodiscard]] static QColor text() { return Graphite::text(); }
    [[nodiscard]] static QColor textSecondary() { return Graphite::textSecondary(); }
    [[nodiscard]] static QColor textTertiary() { return Graphite::textTertiary(); }
    [[nodiscard]] static QColor textMuted() { return Graphite::textMuted(); }
    [[nodiscard]] static QColor textFaint() { return Graphite::textFaint(); }
    [[nodiscard]] static QColor good() { return Graphite::good(); }
    [[nodiscard]] static QColor bad() { return Graphite::bad(); }
    [[nodiscard]] static QColor warn() { return Graphite::warn(); }
    [[nodiscard]] static QColor accent() { return Graphite::accent(); }
    [[nodiscard]] static QColor accentSoft() { return Graphite::accentSoft(); }
    [[nodiscard]] static QColor accentPale() { return Graphite::accentPale(); }
    [[nodiscard]] static QColor glassSecondary() { return Graphite::glassSecondary(); }
    [[nodiscard]] static QColor glassTertiary() { return Graphite::glassTertiary(); }
    [[nodiscard]] static QColor amber() { return Graphite::amber(); }

    // {cornerRadius, fontSize, height, horizontalPadding, semibold, foreground, fill, border,
    // opacity} of a button.
    Q_INVOKABLE QVariantMap buttonStyle(bool prominent, int controlSize, bool hovered, bool pressed, bool enabled) const;
    // {symbol, fill} of an icon well; `tint` undefined or null for the untinted well.
    Q_INVOKABLE QVariantMap iconWell(const QVariant &tint) const;
    // A colour from hex text, read as Color::fromHex reads it (black when it isn't hex).
    Q_INVOKABLE QColor fromHex(const QString &text) const;
    // Color.blend: `fraction` of the way from one colour to another.
    Q_INVOKABLE QColor blend(const QColor &from, const QColor &to, double fraction) const;
    // A colour at an opacity.
    Q_INVOKABLE QColor withOpacity(const QColor &colour, double opacity) const;
    // The mark's dots for a mark `size` wide: a list of {x, y, width, height}.
    Q_INVOKABLE QVariantList markDots(double size) const;
    // The same dots as one path (SVG path data) to fill.
    Q_INVOKABLE QString markDotsPath(double size) const;
    // The band of a 1-point-style border of a rounded rectangle, as SVG path data to fill
    // (even-odd) with a gradient.
    // A rounded rectangle of the given size as SVG path data, for a shape with its own fill.
    Q_INVOKABLE QString roundedRectPath(double width, double height, double radius) const;
    Q_INVOKABLE QString ringPath(double width, double height, double radius, double lineWidth) const;
};

} // namespace mivel
