#include "agent/sidechat/qml/sidechatlookqml.h"

#include "agent/sidechat/sidechatlook.h"

namespace mivel {
namespace {

QVariantMap rectMap(const QRectF &r)
{
    return {{QStringLiteral("x"), r.x()},
            {QStringLiteral("y"), r.y()},
            {QStringLiteral("width"), r.width()},
            {QStringLiteral("height"), r.height()}};
}

QVariantList stopList(const QList<SideChatLook::Stop> &stops)
{
    QVariantList list;
    for (const SideChatLook::Stop &stop : stops)
        list << QVariantMap{{QStringLiteral("position"), stop.position}, {QStringLiteral("color"), stop.colour}};
    return list;
}

} // namespace

QVariantList SideChatLookQml::spectrum() const
{
    QVariantList colours;
    for (const QColor &colour : SideChatLook::spectrum())
        colours << colour;
    return colours;
}

double SideChatLookQml::rimLineWidth() const
{
    return SideChatLook::kRimLineWidth;
}

int SideChatLookQml::rimPeriod() const
{
    return int(SideChatLook::kRimPeriodSeconds * 1000);
}

double SideChatLookQml::sweepAngle() const
{
    return SideChatLook::kSweepAngle;
}

QVariantMap SideChatLookQml::conic(double startDegrees) const
{
    const SideChatLook::Conic c = SideChatLook::conic(startDegrees);
    return {{QStringLiteral("angle"), c.angle}, {QStringLiteral("stops"), stopList(c.stops)}};
}

double SideChatLookQml::conicAngle(double startDegrees) const
{
    return SideChatLook::conicAngle(startDegrees);
}

QVariantList SideChatLookQml::linearStops(int count, double opacity) const
{
    QList<QColor> colours = SideChatLook::spectrum();
    if (count > 0 && count < colours.size())
        colours = colours.first(count);
    for (QColor &colour : colours)
        colour.setAlphaF(float(opacity));
    return stopList(SideChatLook::evenStops(colours));
}

QString SideChatLookQml::rimPath(double width, double height, double radius) const
{
    return SideChatLook::rimPath({width, height}, radius);
}

QString SideChatLookQml::innerBorderPath(double width, double height, double radius, double lineWidth) const
{
    return SideChatLook::innerBorderPath({width, height}, radius, lineWidth);
}

QVariantMap SideChatLookQml::edgeTab(bool expanded) const
{
    const SideChatLook::EdgeTab tab = SideChatLook::edgeTab(expanded);
    return {{QStringLiteral("innerWidth"), tab.inner.width()},
            {QStringLiteral("innerHeight"), tab.inner.height()},
            {QStringLiteral("outerWidth"), tab.outer.width()},
            {QStringLiteral("outerHeight"), tab.outer.height()},
            {QStringLiteral("radius"), tab.radius}};
}

QString SideChatLookQml::edgeTabPath(double width, double height, double radius) const
{
    return SideChatLook::edgeTabPath({width, height}, radius);
}

QString SideChatLookQml::edgeTabBorderPath(double width, double height, double radius, double lineWidth) const
{
    return SideChatLook::edgeTabBorderPath({width, height}, radius, lineWidth);
}

QVariantList SideChatLookQml::sparkles(double size) const
{
    QVariantList dots;
    for (const QRectF &dot : SideChatLook::sparkles(size))
        dots << rectMap(dot);
    return dots;
}

double SideChatLookQml::haloOpacity(bool busy) const
{
    return SideChatLook::haloOpacity(busy);
}

QVariantMap SideChatLookQml::sweepBand(double width, double height, bool swept) const
{
    return rectMap(SideChatLook::sweepBand({width, height}, swept));
}

} // namespace mivel
