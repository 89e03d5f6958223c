#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace mivel::work {

// The work page's own named colours: the three rings of "Your AI today" and their figures' dots
// (the five-hour window blue, the busy violet, the waited amber) and the rings' track, and the
// gold coins of the money stacks (their light top, deep foot and brown edge), and the light top of
// the leak pool's drops (their foot is the theme's ember).
class WorkThemeQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(WorkTheme)
    QML_SINGLETON
    Q_PROPERTY(QColor ringWindow READ ringWindow CONSTANT)
    Q_PROPERTY(QColor ringBusy READ ringBusy CONSTANT)
    Q_PROPERTY(QColor ringWaited READ ringWaited CONSTANT)
    Q_PROPERTY(QColor ringTrack READ ringTrack CONSTANT)
    Q_PROPERTY(QColor muncherLight READ muncherLight CONSTANT)
    Q_PROPERTY(QColor coinLight READ coinLight CONSTANT)
    Q_PROPERTY(QColor coinDeep READ coinDeep CONSTANT)
    Q_PROPERTY(QColor coinEdge READ coinEdge CONSTANT)
    Q_PROPERTY(QColor leakLight READ leakLight CONSTANT)
public:
    using QObject::QObject;

    [[nodiscard]] static QColor ringWindow();
    [[nodiscard]] static QColor ringBusy();
    [[nodiscard]] static QColor ringWaited();
    [[nodiscard]] static QColor ringTrack();
    [[nodiscard]] static QColor muncherLight();
    [[nodiscard]] static QColor coinLight();
    [[nodiscard]] static QColor coinDeep();
    [[nodiscard]] static QColor coinEdge();
    [[nodiscard]] static QColor leakLight();

    // A coding agent's maker from its kind ("claude", "openai", "gemini", "cursor", "copilot",
    // "other"), the maker's title, and a model id's short label.
    Q_INVOKABLE static QString brand(const QString &kind);
    Q_INVOKABLE static QString brandTitle(const QString &brand);
    // The maker's colour, behind an agent card's header: claude #E07A52, openai #E5E7EB, gemini
    // #6E8BF5, cursor #A1A1AA, copilot #8B949E, any other #A78BFA.
    Q_INVOKABLE static QColor brandColour(const QString &brand);
    Q_INVOKABLE static QString shortModel(const QString &model);
    // Where connection i of n sits in the constellation of a w × h picture.
    Q_INVOKABLE static QPointF constellationPoint(int i, int n, double w, double h);
    // The work loader's muncher at loop phase φ, now: {eaten, nearEnd, label}.
    Q_INVOKABLE static QVariantMap loaderMuncher(double phase);
    // SVG path data of a band `width` wide along the circle of radius r about (cx, cy), with
    // round ends, clockwise through `sweep` degrees from `from` degrees (0 at the top); a whole
    // ring from 360 on. A stroke takes no gradient in a Shape, a filled band does.
    Q_INVOKABLE static QString band(double cx, double cy, double r, double width, double from, double sweep);
};

} // namespace mivel::work
