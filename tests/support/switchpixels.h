#pragma once

// How well an off switch reads, from the pixels its window drew: its track against the ground
// it sits on, and its knob against the track (WCAG contrast ratios; 3:1 is a control's least).
// Header only: for tests that draw QML (they link Qt Quick).

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace mivel::test {

inline double relativeLuminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

inline double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct SwitchContrast {
    double trackOnGround = 0;
    double knobOnTrack = 0;
};

// `control` is a Controls Switch that is off (knob at the start): the ground is read at the
// indicator's corner, outside its rounded track; the track at its far end; the knob at the
// middle of the indicator's first child.
inline SwitchContrast offSwitchContrast(QQuickWindow &window, QQuickItem &control)
{
    auto *indicator = control.property("indicator").value<QQuickItem *>();
    if (!indicator || indicator->childItems().isEmpty())
        return {};
    const QImage image = window.grabWindow();
    const qreal ratio = image.devicePixelRatio();
    auto at = [&](QQuickItem *item, QPointF point) {
        const QPointF p = item->mapToScene(point) * ratio;
        return image.pixelColor(int(std::lround(p.x())), int(std::lround(p.y())));
    };
    QQuickItem *knob = indicator->childItems().first();
    const QColor ground = at(indicator, {1, 1});
    const QColor track = at(indicator, {indicator->width() - 6, indicator->height() / 2});
    const QColor knobColour = at(knob, {knob->width() / 2, knob->height() / 2});
    return {contrastRatio(track, ground), contrastRatio(knobColour, track)};
}

} // namespace mivel::test
