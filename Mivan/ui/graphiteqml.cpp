#include "ui/graphiteqml.h"

#include "app/colour.h"
#include "ui/svgpath.h"

#include <algorithm>

namespace mivel {

QVariantMap GraphiteQml::buttonStyle(bool prominent, int controlSize, bool hovered, bool pressed, bool enabled) const
{
    const auto size = ControlSize(std::clamp(controlSize, int(Mini), int(ExtraLarge)));
    const auto style = GraphiteButtonStyle::of(
        prominent ? GraphiteButtonStyle::Kind::Prominent : GraphiteButtonStyle::Kind::Plain,
        mivel::ControlSize(int(size)), {hovered, pressed, enabled});
    return {
        {QStringLiteral("cornerRadius"), style.cornerRadius},
        {QStringLiteral("fontSize"), style.fontSize},
        {QStringLiteral("height"), style.height},
        {QStringLiteral("horizontalPadding"), style.horizontalPadding},
        {QStringLiteral("semibold"), style.semibold},
        {QStringLiteral("foreground"), style.foreground},
        {QStringLiteral("fill"), style.fill},
        {QStringLiteral("border"), style.border},
        {QStringLiteral("opacity"), style.opacity},
    };
}

QVariantMap GraphiteQml::iconWell(const QVariant &tint) const
{
    const QColor colour = tint.isValid() && !tint.isNull() ? tint.value<QColor>() : QColor();
    const IconWellColours c = IconWellColours::of(colour.isValid() ? &colour : nullptr);
    return {{QStringLiteral("symbol"), c.symbol}, {QStringLiteral("fill"), c.fill}};
}

QColor GraphiteQml::fromHex(const QString &text) const
{
    return Color::fromHex(text);
}

QColor GraphiteQml::blend(const QColor &from, const QColor &to, double fraction) const
{
    return Graphite::blend(from, to, fraction);
}

QColor GraphiteQml::withOpacity(const QColor &colour, double opacity) const
{
    return Graphite::withOpacity(colour, opacity);
}

QVariantList GraphiteQml::markDots(double size) const
{
    QVariantList dots;
    for (const QRectF &r : mivelMarkDots(size))
        dots.append(QVariantMap{{QStringLiteral("x"), r.x()}, {QStringLiteral("y"), r.y()},
                                {QStringLiteral("width"), r.width()}, {QStringLiteral("height"), r.height()}});
    return dots;
}

QString GraphiteQml::markDotsPath(double size) const
{
    QPainterPath dots;
    for (const QRectF &r : mivelMarkDots(size))
        dots.addEllipse(r);
    return svgPathData(dots);
}

QString GraphiteQml::roundedRectPath(double width, double height, double radius) const
{
    QPainterPath rect;
    if (width > 0 && height > 0)
        rect.addRoundedRect(QRectF(0, 0, width, height), radius, radius);
    return svgPathData(rect);
}

QString GraphiteQml::ringPath(double width, double height, double radius, double lineWidth) const
{
    return svgPathData(roundedRing(QSizeF(width, height), radius, lineWidth));
}

} // namespace mivel
