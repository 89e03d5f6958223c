#include "agent/panel/panelplacement.h"

#include <cmath>

namespace mivel {

double PanelPlacement::maxThreadHeight(double visibleHeight)
{
    return std::min(std::max(visibleHeight - 300, 220.0), 560.0);
}

double PanelPlacement::maxPanelHeight(double visibleHeight)
{
    return std::max(visibleHeight - 2 * kMargin, 0.0);
}

double PanelPlacement::maxPanelHeight(double visibleHeight, const QMarginsF &frame)
{
    return maxPanelHeight(visibleHeight - frame.top() - frame.bottom());
}

QRectF PanelPlacement::keptInside(const QRectF &panel, const QMarginsF &frame, const QRectF &visible)
{
    QRectF kept = panel;
    kept.setHeight(std::min(panel.height(), maxPanelHeight(visible.height(), frame)));
    const double lowest = visible.bottom() - kMargin - frame.bottom() - kept.height();
    const double highest = visible.top() + kMargin + frame.top();
    kept.moveTop(std::max(std::min(kept.top(), lowest), highest));
    return kept;
}

QPointF PanelPlacement::origin(const QRectF &visible, const std::optional<QRectF> &anchor)
{
    double x = visible.center().x() - kWidth / 2;
    if (anchor) {
        const double ax = anchor->center().x();
        // An icon above the free area (in the top bar), or over it: one off to the side and
        // below the top leaves the panel centred.
        const bool above = anchor->bottom() <= visible.top();
        const bool over = ax >= visible.left() && ax < visible.right() && visible.height() > 1;
        if (ax > visible.center().x() && (over || above))
            x = ax - kAnchorOffset;
    }
    x = std::max(x, visible.left() + kMargin);
    x = std::min(x, visible.right() - kWidth - kMargin); // wins on a free area narrower than 476
    return {x, visible.top() + kMargin};
}

qsizetype PanelPlacement::screenFor(const QList<QRectF> &screens, const std::optional<QRectF> &anchor,
                                    qsizetype primary)
{
    if (anchor)
        for (qsizetype i = 0; i < screens.size(); ++i)
            if (screens[i].intersects(*anchor) || screens[i].contains(anchor->topLeft()))
                return i;
    return primary >= 0 && primary < screens.size() ? primary : 0;
}

std::optional<int> PanelPlacement::fittedHeight(double reported, double current)
{
    const double h = std::ceil(reported);
    if (h <= 0 || std::abs(h - current) <= 0.5)
        return std::nullopt;
    return int(h);
}

} // namespace mivel
