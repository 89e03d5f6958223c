#pragma once

// The outline of rounded panels with their own radius at each corner: answer bubbles (5 at the
// top left, 16 elsewhere) and the request bubble (5 at the bottom right). A long answer is drawn
// in stretches, one under the other; a stretch rounds only the corners at the bubble's own top
// (the first) or bottom (the last), and its edge line leaves out the joins, so the stretches
// read as one bubble.

#include <QPainterPath>

namespace mivel {

struct BubblePath {
    static constexpr double kTopLeft = 5;
    static constexpr double kOther = 16;

    // The filled area of a `width` × `height` panel; radii larger than half the shorter side are
    // cut to it.
    [[nodiscard]] static QPainterPath rounded(double width, double height, double topLeft, double topRight,
                                              double bottomRight, double bottomLeft);
    // Its edge line, half a point inside the area (for a line one point wide); without the top
    // side when `openTop`, without the bottom side when `openBottom` (their corners then square).
    [[nodiscard]] static QPainterPath outlined(double width, double height, double topLeft, double topRight,
                                               double bottomRight, double bottomLeft, bool openTop, bool openBottom);
};

} // namespace mivel
