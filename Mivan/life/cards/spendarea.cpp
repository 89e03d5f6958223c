#include "life/cards/spendarea.h"

#include "life/cards/cardgeometry.h"
#include "life/cards/lifebento.h"
#include "life/cards/lifelook.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>

#include <cmath>

namespace mivel {

SpendAreaItem::SpendAreaItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void SpendAreaItem::setBento(LifeBento *bento)
{
    if (bento == m_bento)
        return;
    disconnect(m_changed);
    m_bento = bento;
    if (m_bento)
        m_changed = connect(m_bento, &LifeBento::numbersChanged, this, [this] { update(); });
    Q_EMIT bentoChanged();
    update();
}

void SpendAreaItem::paint(QPainter *painter)
{
    if (!m_bento || !m_bento->numbers() || width() < 1 || height() < 1)
        return;
    const LifeCharts::SpendLine line = LifeCharts::spendLine(*m_bento->numbers(), width(), height());
    if (line.current.isEmpty())
        return;
    const QPainterPath area = LifeCharts::spendArea(line.current, height());
    const qreal scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    QImage layer(QSize(int(std::ceil(width() * scale)), int(std::ceil(height() * scale))), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(scale);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient down(0, 0, 0, height());
        down.setColorAt(0, LifeLook::at(LifeLook::amber(), 0.42));
        down.setColorAt(1, LifeLook::at(LifeLook::amber(), 0));
        p.fillPath(area, down);
        // Faded in from the leading edge: 15 % there, whole at the trailing edge.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient across(0, 0, width(), 0);
        across.setColorAt(0, LifeLook::blackAt(0.15));
        across.setColorAt(1, LifeLook::blackAt(1));
        p.fillRect(QRectF(0, 0, width(), height()), across);
    }
    painter->drawImage(QPointF(0, 0), layer);
}

} // namespace mivel
