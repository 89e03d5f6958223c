#pragma once

// Where the panel window goes, in Qt's screen coordinates (y grows downwards): 460 wide, its
// top 8 below the top of the screen's free area; under the status icon when the desktop says
// where it is and it sits in the right half of the screen (the icon's centre then falls at 55 %
// of the panel's width), centred otherwise; kept 8 from the sides. How tall the thread may grow
// follows the free area's height.
//
//   PanelPlacement::origin(QRectF(0, 25, 1440, 875), QRectF(1390, 2, 20, 20)) == QPointF(972, 33)

#include <QList>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>

#include <optional>

namespace mivel {

struct PanelPlacement {
    static constexpr double kWidth = 460;
    static constexpr double kMargin = 8;
    // Where the icon's centre falls, from the panel's left edge (0.55 × 460).
    static constexpr double kAnchorOffset = 253;

    // The thread's limit on a free area `visibleHeight` high: 300 less, at least 220, at most 560.
    [[nodiscard]] static double maxThreadHeight(double visibleHeight);

    // The tallest the panel may be on a free area `visibleHeight` high: the margin kept above and
    // below (the footer, with Quit in its menu, stays on screen).
    [[nodiscard]] static double maxPanelHeight(double visibleHeight);

    // The tallest the panel's own area may be when the window manager draws a frame around it
    // (`frame`: its title bar and borders): the frame stays inside the free area too.
    [[nodiscard]] static double maxPanelHeight(double visibleHeight, const QMarginsF &frame);

    // The panel's own area `panel`, inside its window manager's `frame`, moved up where its
    // frame would cross the bottom of the free area `visible` less the margin, and down where it
    // would cross the top; shortened only when it is taller than the free area holds.
    //   keptInside(QRectF(0, 700, 460, 400), QMarginsF(1, 24, 1, 1), QRectF(0, 0, 1440, 900))
    //       == QRectF(0, 491, 460, 400)
    [[nodiscard]] static QRectF keptInside(const QRectF &panel, const QMarginsF &frame, const QRectF &visible);

    // The top-left corner of the panel on a screen whose free area is `visible`.
    [[nodiscard]] static QPointF origin(const QRectF &visible, const std::optional<QRectF> &anchor);

    // Which of the screens (their full frames, in order) the panel opens on: the first one the
    // anchor touches; else the primary one (else the first).
    [[nodiscard]] static qsizetype screenFor(const QList<QRectF> &screens, const std::optional<QRectF> &anchor,
                                             qsizetype primary);

    // The height to give the window for a reported content height: rounded up to a whole
    // point; none when it is not positive or within half a point of the current height.
    [[nodiscard]] static std::optional<int> fittedHeight(double reported, double current);
};

} // namespace mivel
