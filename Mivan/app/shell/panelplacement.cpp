#include "app/shell/panelplacement.h"

#include <algorithm>

namespace mivel {
namespace {

constexpr int kMargin = 8; // from the screen's edges
constexpr int kGap = 6;    // between the icon and the panel

} // namespace

QRect panelFrame(const std::optional<QRect> &anchor, QSize size, const QRect &area)
{
    const int w = std::min(size.width(), area.width() - 2 * kMargin);
    const int h = std::min(size.height(), area.height() - 2 * kMargin);
    const int minX = area.left() + kMargin;
    const int maxX = std::max(minX, area.right() + 1 - kMargin - w);
    const int minY = area.top() + kMargin;
    const int maxY = std::max(minY, area.bottom() + 1 - kMargin - h);
    if (!anchor)
        return {maxX, minY, w, h};
    const QPoint c = anchor->center();
    const int x = std::clamp(c.x() - w / 2, minX, maxX);
    const bool below = c.y() <= area.center().y();
    const int y = below ? anchor->bottom() + 1 + kGap : anchor->top() - kGap - h;
    return {x, std::clamp(y, minY, maxY), w, h};
}

} // namespace mivel
