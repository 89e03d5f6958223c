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
    Q_PROPERTY(QColor white READ white CONSTANT)
    Q_PROPERTY(QColor textBright READ textBright CONSTANT)
    Q_PROPERTY(QColor sheet READ sheet CONSTANT)
    Q_PROPERTY(QColor backdrop READ backdrop CONSTANT)
    Q_PROPERTY(QColor badge READ badge CONSTANT)
    Q_PROPERTY(QColor ink READ ink CONSTANT)
    Q_PROPERTY(QColor goodDeep READ goodDeep CONSTANT)
    Q_PROPERTY(QColor red READ red CONSTANT)
    Q_PROPERTY(QColor rose READ rose CONSTANT)
    Q_PROPERTY(QColor pink READ pink CONSTANT)
    Q_PROPERTY(QColor pinkPale READ pinkPale CONSTANT)
    Q_PROPERTY(QColor orange READ orange CONSTANT)
    Q_PROPERTY(QColor yellow READ yellow CONSTANT)
    Q_PROPERTY(QColor yellowPale READ yellowPale CONSTANT)
    Q_PROPERTY(QColor sunPale READ sunPale CONSTANT)
    Q_PROPERTY(QColor blue READ blue CONSTANT)
    Q_PROPERTY(QColor sky READ sky CONSTANT)
    Q_PROPERTY(QColor mint READ mint CONSTANT)
    Q_PROPERTY(QColor dusk READ dusk CONSTANT)
    Q_PROPERTY(QColor claude READ claude CONSTANT)
    Q_PROPERTY(QColor geminiBlue READ geminiBlue CONSTANT)
    Q_PROPERTY(QColor geminiViolet READ geminiViolet CONSTANT)
    Q_PROPERTY(QColor geminiRose READ geminiRose CONSTANT)
    Q_PROPERTY(QColor claudeTile READ claudeTile CONSTANT)
    Q_PROPERTY(QColor claudeTileDeep READ claudeTileDeep CONSTANT)
    Q_PROPERTY(QColor openaiTileDeep READ openaiTileDeep CONSTANT)
    Q_PROPERTY(QColor geminiTile READ geminiTile CONSTANT)
    Q_PROPERTY(QColor geminiTileDeep READ geminiTileDeep CONSTANT)
    Q_PROPERTY(QColor cursorTile READ cursorTile CONSTANT)
    Q_PROPERTY(QColor cursorTileDeep READ cursorTileDeep CONSTANT)
    Q_PROPERTY(QColor copilotTile READ copilotTile CONSTANT)
    Q_PROPERTY(QColor copilotTileDeep READ copilotTileDeep CONSTANT)
    Q_PROPERTY(QColor otherTile READ otherTile CONSTANT)
    Q_PROPERTY(QColor otherTileDeep READ otherTileDeep CONSTANT)
    Q_PROPERTY(QColor track READ track CONSTANT)
    Q_PROPERTY(QColor teal READ teal CONSTANT)
    Q_PROPERTY(QColor tealDeep READ tealDeep CONSTANT)
    Q_PROPERTY(QColor goodPale READ goodPale CONSTANT)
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
    [[nodiscard]] static QColor white() { return Graphite::white(); }
    [[nodiscard]] static QColor textBright() { return Graphite::textBright(); }
    [[nodiscard]] static QColor sheet() { return Graphite::sheet(); }
    [[nodiscard]] static QColor backdrop() { return Graphite::backdrop(); }
    [[nodiscard]] static QColor badge() { return Graphite::badge(); }
    [[nodiscard]] static QColor ink() { return Graphite::ink(); }
    [[nodiscard]] static QColor goodDeep() { return Graphite::goodDeep(); }
    [[nodiscard]] static QColor red() { return Graphite::red(); }
    [[nodiscard]] static QColor rose() { return Graphite::rose(); }
    [[nodiscard]] static QColor pink() { return Graphite::pink(); }
    [[nodiscard]] static QColor pinkPale() { return Graphite::pinkPale(); }
    [[nodiscard]] static QColor orange() { return Graphite::orange(); }
    [[nodiscard]] static QColor yellow() { return Graphite::yellow(); }
    [[nodiscard]] static QColor yellowPale() { return Graphite::yellowPale(); }
    [[nodiscard]] static QColor sunPale() { return Graphite::sunPale(); }
    [[nodiscard]] static QColor blue() { return Graphite::blue(); }
    [[nodiscard]] static QColor sky() { return Graphite::sky(); }
    [[nodiscard]] static QColor mint() { return Graphite::mint(); }
    [[nodiscard]] static QColor dusk() { return Graphite::dusk(); }
    [[nodiscard]] static QColor claude() { return Graphite::claude(); }
    [[nodiscard]] static QColor geminiBlue() { return Graphite::geminiBlue(); }
    [[nodiscard]] static QColor geminiViolet() { return Graphite::geminiViolet(); }
    [[nodiscard]] static QColor geminiRose() { return Graphite::geminiRose(); }
    [[nodiscard]] static QColor claudeTile() { return Graphite::claudeTile(); }
    [[nodiscard]] static QColor claudeTileDeep() { return Graphite::claudeTileDeep(); }
    [[nodiscard]] static QColor openaiTileDeep() { return Graphite::openaiTileDeep(); }
    [[nodiscard]] static QColor geminiTile() { return Graphite::geminiTile(); }
    [[nodiscard]] static QColor geminiTileDeep() { return Graphite::geminiTileDeep(); }
    [[nodiscard]] static QColor cursorTile() { return Graphite::cursorTile(); }
    [[nodiscard]] static QColor cursorTileDeep() { return Graphite::cursorTileDeep(); }
    [[nodiscard]] static QColor copilotTile() { return Graphite::copilotTile(); }
    [[nodiscard]] static QColor copilotTileDeep() { return Graphite::copilotTileDeep(); }
    [[nodiscard]] static QColor otherTile() { return Graphite::otherTile(); }
    [[nodiscard]] static QColor otherTileDeep() { return Graphite::otherTileDeep(); }
    [[nodiscard]] static QColor track() { return Graphite::track(); }
    [[nodiscard]] static QColor teal() { return Graphite::teal(); }
    [[nodiscard]] static QColor tealDeep() { return Graphite::tealDeep(); }
    [[nodiscard]] static QColor goodPale() { return Graphite::goodPale(); }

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
