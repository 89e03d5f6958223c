#include "agent/sidechat/sidechatlook.h"

#include "app/colour.h"
#include "ui/svgpath.h"

#include <QPainterPath>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace mivel {

const QList<QColor> &SideChatLook::spectrum()
{
    static const QList<QColor> colours = [] {
        QList<QColor> list;
        for (const char *hex : {"#F59E0B", "#EF4444", "#EC4899", "#0EA5E9", "#10B981", "#F59E0B"})
            list << Color::fromHex(QLatin1String(hex));
        return list;
    }();
    return colours;
}

QList<SideChatLook::Stop> SideChatLook::evenStops(const QList<QColor> &colours)
{
    QList<Stop> stops;
    const qsizetype n = colours.size();
    for (qsizetype i = 0; i < n; ++i)
        stops << Stop{n == 1 ? 0.0 : double(i) / double(n - 1), colours[i]};
    return stops;
}

double SideChatLook::conicAngle(double startDegrees)
{
    // Clockwise on screen from 3 o'clock is counter-clockwise by the negative angle.
    double angle = std::fmod(-startDegrees, 360.0);
    if (angle < 0)
        angle += 360.0;
    return angle == 0 ? 0.0 : angle; // no -0
}

SideChatLook::Conic SideChatLook::conic(double startDegrees)
{
    Conic result{conicAngle(startDegrees), {}};
    const QList<Stop> even = evenStops(spectrum());
    // Qt runs counter-clockwise: position p of ours sits at 1 - p of Qt's.
    for (auto it = even.crbegin(); it != even.crend(); ++it)
        result.stops << Stop{1.0 - it->position, it->colour};
    return result;
}

namespace {

QPainterPath ringAt(const QSizeF &size, double inset, double radius, double lineWidth)
{
    const QSizeF inner(std::max(size.width() - 2 * inset, 0.0), std::max(size.height() - 2 * inset, 0.0));
    return roundedRing(inner, std::min(radius, std::min(inner.width(), inner.height()) / 2), lineWidth)
        .translated(inset, inset);
}

} // namespace

QString SideChatLook::rimPath(const QSizeF &size, double radius)
{
    return svgPathData(ringAt(size, kRimLineWidth / 2, radius, kRimLineWidth));
}

QString SideChatLook::innerBorderPath(const QSizeF &size, double radius, double lineWidth)
{
    return svgPathData(ringAt(size, lineWidth / 2, std::max(radius - lineWidth / 2, 0.0), lineWidth));
}

SideChatLook::EdgeTab SideChatLook::edgeTab(bool expanded)
{
    return expanded ? EdgeTab{{38, 210}, {46, 220}, 14} : EdgeTab{{6, 160}, {16, 180}, 4};
}

namespace {

QPainterPath tabShape(const QRectF &r, double radius)
{
    const double c = std::clamp(radius, 0.0, std::min(r.width(), r.height() / 2));
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - c, r.top());
    path.arcTo(QRectF(r.right() - 2 * c, r.top(), 2 * c, 2 * c), 90, -90);
    path.lineTo(r.right(), r.bottom() - c);
    path.arcTo(QRectF(r.right() - 2 * c, r.bottom() - 2 * c, 2 * c, 2 * c), 0, -90);
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    return path;
}

} // namespace

QString SideChatLook::edgeTabPath(const QSizeF &size, double radius)
{
    return svgPathData(tabShape(QRectF(QPointF(0, 0), size), radius));
}

QString SideChatLook::edgeTabBorderPath(const QSizeF &size, double radius, double lineWidth)
{
    QPainterPath band;
    band.setFillRule(Qt::OddEvenFill);
    const QRectF outer(QPointF(0, 0), size);
    band.addPath(tabShape(outer, radius));
    const QRectF inner = outer.adjusted(lineWidth, lineWidth, -lineWidth, -lineWidth);
    if (inner.isValid())
        band.addPath(tabShape(inner, std::max(radius - lineWidth, 0.0)));
    return svgPathData(band);
}

QList<QRectF> SideChatLook::sparkles(double size)
{
    struct Dot {
        double x, y, r;
    };
    static constexpr Dot kDots[] = {{8, 9, 0.9},      {12.5, 6.5, 1.0}, {16, 9.5, 0.8}, {10, 13, 1.1},
                                    {14.5, 13.5, 0.9}, {8.5, 16.5, 0.8}, {13, 17.5, 0.9}, {17, 15, 0.7}};
    const double s = size / 24.0;
    QList<QRectF> rects;
    for (const Dot &dot : kDots)
        rects << QRectF((dot.x - dot.r) * s, (dot.y - dot.r) * s, 2 * dot.r * s, 2 * dot.r * s);
    return rects;
}

double SideChatLook::haloOpacity(bool busy)
{
    return busy ? 0.8 : 0.45;
}

QRectF SideChatLook::sweepBand(const QSizeF &size, bool swept)
{
    const double h = size.height();
    return {swept ? size.width() + 200 : -260, -0.2 * h, 170, 1.4 * h};
}

} // namespace mivel
