#include "agent/panel/bubblepath.h"

#include <QStringList>

namespace mivel {
namespace {

QString n(double v)
{
    return QString::number(v, 'f', 2);
}

// A path around (x0, y0)-(x1, y1) with corner radii tl, tr, br, bl; `closed` false leaves out
// the top edge when tl and tr are 0 and `openTop`, and the bottom when `openBottom`.
QString outline(double x0, double y0, double x1, double y1, double tl, double tr, double br, double bl, bool openTop,
                bool openBottom)
{
    const double w = std::max(0.0, x1 - x0);
    const double h = std::max(0.0, y1 - y0);
    auto clampR = [&](double r) { return std::min(r, std::min(w, h) / 2); };
    tl = clampR(tl);
    tr = clampR(tr);
    br = clampR(br);
    bl = clampR(bl);
    QStringList p;
    if (!openTop && !openBottom) {
        p << QStringLiteral("M %1 %2").arg(n(x0 + tl), n(y0));
        p << QStringLiteral("L %1 %2").arg(n(x1 - tr), n(y0));
        if (tr > 0)
            p << QStringLiteral("A %1 %1 0 0 1 %2 %3").arg(n(tr), n(x1), n(y0 + tr));
        p << QStringLiteral("L %1 %2").arg(n(x1), n(y1 - br));
        if (br > 0)
            p << QStringLiteral("A %1 %1 0 0 1 %2 %3").arg(n(br), n(x1 - br), n(y1));
        p << QStringLiteral("L %1 %2").arg(n(x0 + bl), n(y1));
        if (bl > 0)
            p << QStringLiteral("A %1 %1 0 0 1 %2 %3").arg(n(bl), n(x0), n(y1 - bl));
        p << QStringLiteral("L %1 %2").arg(n(x0), n(y0 + tl));
        if (tl > 0)
            p << QStringLiteral("A %1 %1 0 0 1 %2 %3").arg(n(tl), n(x0 + tl), n(y0));
        p << QStringLiteral("Z");
        return p.join(u' ');
    }
    // An open outline: the right side down (from the top corner when the top is closed), the
    // bottom when closed, the left side up; drawn as one line or two.
    if (openTop) {
        p << QStringLiteral("M %1 %2").arg(n(x1), n(y0));
    } else {
        p << QStringLiteral("M %1 %2").arg(n(x0 + tl), n(y0));
        p << QStringLiteral("L %1 %2").arg(n(x1 - tr), n(y0));
        if (tr > 0)
            p << QStringLiteral("A %1 %1 0 0 1 %2 %3").arg(n(tr), n(x1), n(y0 + tr));
    }
    p << QStringLiteral("L %1 %2").arg(n(x1), n(y1 - (openBottom ? 0 : br)));
    if (openBottom) {
        p << QStringLiteral("M %1 %2").arg(n(x0), n(y1));
    } else {
        if (br > 0)
            p << QStringLiteral("A %1 %1 0 0 1 %2 %3").arg(n(br), n(x1 - br), n(y1));
        p << QStringLiteral("L %1 %2").arg(n(x0 + bl), n(y1));
        if (bl > 0)
            p << QStringLiteral("A %1 %1 0 0 1 %2 %3").arg(n(bl), n(x0), n(y1 - bl));
    }
    p << QStringLiteral("L %1 %2").arg(n(x0), n(y0 + (openTop ? 0 : tl)));
    if (!openTop && tl > 0)
        p << QStringLiteral("A %1 %1 0 0 1 %2 %3").arg(n(tl), n(x0 + tl), n(y0));
    return p.join(u' ');
}

} // namespace

QString BubblePath::rounded(double width, double height, double topLeft, double topRight, double bottomRight,
                           double bottomLeft)
{
    return outline(0, 0, width, height, topLeft, topRight, bottomRight, bottomLeft, false, false);
}

QString BubblePath::fill(double width, double height, bool first, bool last)
{
    return outline(0, 0, width, height, first ? kTopLeft : 0, first ? kOther : 0, last ? kOther : 0,
                   last ? kOther : 0, false, false);
}

QString BubblePath::edge(double width, double height, bool first, bool last, double inset)
{
    const double r = [&](double radius) { return std::max(0.0, radius - inset); }(kOther);
    const double tl = std::max(0.0, kTopLeft - inset);
    return outline(inset, first ? inset : 0, width - inset, last ? height - inset : height, first ? tl : 0,
                   first ? r : 0, last ? r : 0, last ? r : 0, !first, !last);
}

} // namespace mivel
