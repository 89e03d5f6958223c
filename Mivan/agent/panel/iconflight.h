#pragma once

// The arc in which trashed files' icons fly from their rows to the Trash: at most 12 icons,
// leaving 60 ms apart, each 0.72 s on a quadratic curve that rises 140 above the higher of its
// two ends, shrinking to 0.35, turning by a random angle and fading at the end; the overlay
// that shows them spans every screen and is removed 0.1 s after the last lands. Qt's screen
// coordinates (y grows downwards).

#include <QList>
#include <QPointF>
#include <QRectF>

namespace mivel {

struct IconFlight {
    static constexpr int kMostIcons = 12;
    static constexpr double kStagger = 0.06;   // seconds between two icons' starts
    static constexpr double kDuration = 0.72;  // seconds in the air
    static constexpr double kSlack = 0.1;      // seconds before the overlay goes
    static constexpr double kRise = 140;       // above the higher end
    static constexpr double kEndScale = 0.35;
    static constexpr double kMostTurn = 0.9;   // radians either way

    // The curve's control point: 35 % of the way across, 140 above the higher end.
    [[nodiscard]] static QPointF controlPoint(const QPointF &start, const QPointF &end);
    // When the icon with this index leaves, in seconds after the first.
    [[nodiscard]] static double delay(int index) { return kStagger * index; }
    // When the overlay of a flight of `count` icons is taken down, in seconds.
    [[nodiscard]] static double cleanup(int count) { return count * kStagger + kDuration + kSlack; }
    // The area the overlay covers: every screen (the one holding the target first).
    [[nodiscard]] static QRectF overlayArea(const QList<QRectF> &screens);
    // A turn drawn anew for each icon, from -0.9 to 0.9 radians.
    [[nodiscard]] static double randomTurn();
};

} // namespace mivel
