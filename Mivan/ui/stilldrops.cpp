#include "ui/stilldrops.h"

#include "ui/weatherlook.h"

#include <QPainter>
#include <QRadialGradient>
#include <QRandomGenerator>

namespace mivel {

StillDrops::StillDrops(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

int StillDrops::dropCount() const
{
    return WeatherLook::kStillDrops;
}

void StillDrops::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    for (const QRectF &drop : WeatherLook::stillDrops(size(), *QRandomGenerator::system())) {
        // s is the drop's scale: the rectangle is 6s wide.
        const double s = drop.width() / 6;
        QRadialGradient glow(drop.topLeft() + QPointF(2 * s, 3 * s), 6 * s);
        glow.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.8f));
        glow.setColorAt(1, Qt::transparent);
        painter->setBrush(glow);
        painter->drawEllipse(drop);
    }
}

} // namespace mivel
