#include "trips/passshape.h"

namespace mivel {

QPainterPath passOutline(const QRectF &rect, double radius, std::optional<PassTear> tear)
{
    QPainterPath base;
    base.setFillRule(Qt::WindingFill);
    base.addRoundedRect(rect, radius, radius);
    if (!tear)
        return base;
    constexpr double kBite = 11;
    QPointF first;
    QPointF second;
    if (tear->edge == PassTear::Edge::Top) {
        first = QPointF(rect.left(), rect.top() + tear->distance);
        second = QPointF(rect.right(), rect.top() + tear->distance);
    } else {
        first = QPointF(rect.right() - tear->distance, rect.top());
        second = QPointF(rect.right() - tear->distance, rect.bottom());
    }
    QPainterPath bites;
    bites.setFillRule(Qt::WindingFill);
    bites.addEllipse(first, kBite, kBite);
    bites.addEllipse(second, kBite, kBite);
    QPainterPath outline = base.subtracted(bites);
    outline.setFillRule(Qt::WindingFill);
    return outline;
}

} // namespace mivel
