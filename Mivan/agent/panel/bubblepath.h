#pragma once

// The outline of an answer bubble as SVG path text: a rounded rectangle whose corners are
// 5 (top left) and 16 (the others). A long answer is drawn in stretches, one under the other;
// a stretch rounds only the corners at the bubble's own top (the first) or bottom (the last),
// and its edge leaves out the joins, so the stretches read as one bubble.

#include <QString>

namespace mivel {

struct BubblePath {
    static constexpr double kTopLeft = 5;
    static constexpr double kOther = 16;

    // A rounded rectangle with its own radius at each corner (top left, top right, bottom
    // right, bottom left).
    [[nodiscard]] static QString rounded(double width, double height, double topLeft, double topRight,
                                         double bottomRight, double bottomLeft);
    // The filled area.
    [[nodiscard]] static QString fill(double width, double height, bool first, bool last);
    // The edge line, `inset` inside the area (half the line's width): the sides, and the top or
    // bottom only where the stretch begins or ends the bubble.
    [[nodiscard]] static QString edge(double width, double height, bool first, bool last, double inset = 0.5);
};

} // namespace mivel
