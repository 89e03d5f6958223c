#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>

namespace mivel {

// The swarm of dots a large figure assembles itself from: the text's own glyphs sampled into
// dot targets, and where each dot is, how big and how bright, at a point of the flight.
struct Stardust {
    static constexpr double kFlightSeconds = 1.6;
    static constexpr int kStep = 3;        // sample every third pixel in both directions
    static constexpr int kAlphaAbove = 120; // a pixel at least this opaque becomes a dot

    // The font the figure is drawn in: the system font at `size` pixels, semibold, letters
    // 1.2 pixels closer together.
    [[nodiscard]] static QFont font(double size);
    // The text drawn white on clear at scale 1 in that font; a null image for empty text.
    [[nodiscard]] static QImage render(const QString &text, const QFont &font);
    // Dot targets: every third pixel of every third row whose alpha is above 120.
    [[nodiscard]] static QList<QPointF> sample(const QImage &image);

    // The flight's eased progress for a linear progress t in 0...1: 1 - (1 - t)^3.
    [[nodiscard]] static double ease(double t);

    struct Dot {
        QPointF centre;
        double radius = 0;
        QColor colour; // with its opacity
    };
    // Dot `index` with target `target` at eased progress `e` on a canvas `width` wide: it
    // starts on a spiral around its target (the phase repeats every 97 dots) and moves
    // straight in; its radius shrinks from 2.08 to 1.6 while its opacity grows from 0.4 to
    // 1; its hue runs from pink to red across the width.
    [[nodiscard]] static Dot dot(qsizetype index, QPointF target, double e, double width);
};

} // namespace mivel
