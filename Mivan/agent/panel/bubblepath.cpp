#include "agent/panel/bubblepath.h"

#include <algorithm>

namespace mivel {
namespace {

struct Radii {
    double tl, tr, br, bl;
};

Radii clamped(double w, double h, Radii r)
{
    const double most = std::max(0.0, std::min(w, h) / 2);
    auto cut = [most](double v) { return std::clamp(v, 0.0, most); };
    return {cut(r.tl), cut(r.tr), cut(r.br), cut(r.bl)};
}

// Quarter circles from one side to the next, clockwise; Qt measures angles anticlockwise from
// three o'clock.
void cornerTopRight(QPainterPath &p, double x1, double y0, double r)
{
    if (r > 0)
        p.arcTo(x1 - 2 * r, y0, 2 * r, 2 * r, 90, -90);
}
void cornerBottomRight(QPainterPath &p, double x1, double y1, double r)
{
    if (r > 0)
        p.arcTo(x1 - 2 * r, y1 - 2 * r, 2 * r, 2 * r, 0, -90);
}
void cornerBottomLeft(QPainterPath &p, double x0, double y1, double r)
{
    if (r > 0)
        p.arcTo(x0, y1 - 2 * r, 2 * r, 2 * r, 270, -90);
}
void cornerTopLeft(QPainterPath &p, double x0, double y0, double r)
{
    if (r > 0)
        p.arcTo(x0, y0, 2 * r, 2 * r, 180, -90);
}

} // namespace

QPainterPath BubblePath::rounded(double width, double height, double topLeft, double topRight, double bottomRight,
                                 double bottomLeft)
{
    const Radii r = clamped(width, height, {topLeft, topRight, bottomRight, bottomLeft});
    QPainterPath p;
    p.moveTo(r.tl, 0);
    p.lineTo(width - r.tr, 0);
    cornerTopRight(p, width, 0, r.tr);
    p.lineTo(width, height - r.br);
    cornerBottomRight(p, width, height, r.br);
    p.lineTo(r.bl, height);
    cornerBottomLeft(p, 0, height, r.bl);
    p.lineTo(0, r.tl);
    cornerTopLeft(p, 0, 0, r.tl);
    p.closeSubpath();
    return p;
}

QPainterPath BubblePath::outlined(double width, double height, double topLeft, double topRight, double bottomRight,
                                  double bottomLeft, bool openTop, bool openBottom)
{
    constexpr double inset = 0.5;
    const double x0 = inset;
    const double x1 = width - inset;
    const double y0 = openTop ? 0 : inset;
    const double y1 = openBottom ? height : height - inset;
    Radii r = clamped(x1 - x0, y1 - y0, {topLeft - inset, topRight - inset, bottomRight - inset, bottomLeft - inset});
    if (openTop)
        r.tl = r.tr = 0;
    if (openBottom)
        r.br = r.bl = 0;
    if (!openTop && !openBottom)
        return rounded(x1 - x0, y1 - y0, r.tl, r.tr, r.br, r.bl).translated(x0, y0);
    // Down the right side (from the top corner when the top is closed), along the bottom when
    // closed, up the left side; an open end splits the line in two.
    QPainterPath p;
    if (openTop) {
        p.moveTo(x1, y0);
    } else {
        p.moveTo(x0 + r.tl, y0);
        p.lineTo(x1 - r.tr, y0);
        cornerTopRight(p, x1, y0, r.tr);
    }
    p.lineTo(x1, y1 - r.br);
    if (openBottom) {
        p.moveTo(x0, y1);
    } else {
        cornerBottomRight(p, x1, y1, r.br);
        p.lineTo(x0 + r.bl, y1);
        cornerBottomLeft(p, x0, y1, r.bl);
    }
    p.lineTo(x0, y0 + r.tl);
    if (!openTop)
        cornerTopLeft(p, x0, y0, r.tl);
    return p;
}

} // namespace mivel
