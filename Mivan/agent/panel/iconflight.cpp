#include "agent/panel/iconflight.h"

#include <QRandomGenerator>

namespace mivel {

QPointF IconFlight::controlPoint(const QPointF &start, const QPointF &end)
{
    return {start.x() + 0.35 * (end.x() - start.x()), std::min(start.y(), end.y()) - kRise};
}

QRectF IconFlight::overlayArea(const QList<QRectF> &screens)
{
    QRectF area;
    for (const QRectF &screen : screens)
        area = area.isNull() ? screen : area.united(screen);
    return area;
}

double IconFlight::randomTurn()
{
    return -kMostTurn + QRandomGenerator::global()->bounded(2 * kMostTurn);
}

} // namespace mivel
