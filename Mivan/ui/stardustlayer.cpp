#include "ui/stardustlayer.h"

#include "ui/stardust.h"

#include <QPainter>

namespace mivel {

StardustLayer::StardustLayer(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

bool StardustLayer::prepare(const QString &text, double fontSize)
{
    const QImage image = Stardust::render(text, Stardust::font(fontSize));
    const qsizetype before = m_dots.size();
    m_dots = image.isNull() ? QList<QPointF>() : Stardust::sample(image);
    if (m_dots.size() != before)
        Q_EMIT dotCountChanged();
    update();
    return !image.isNull();
}

void StardustLayer::setProgress(double progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
    update();
}

void StardustLayer::setOrigin(QPointF origin)
{
    if (origin == m_origin)
        return;
    m_origin = origin;
    Q_EMIT originChanged();
    update();
}

void StardustLayer::setHueWidth(double width)
{
    if (width == m_hueWidth)
        return;
    m_hueWidth = width;
    Q_EMIT hueWidthChanged();
    update();
}

void StardustLayer::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->translate(m_origin);
    for (qsizetype i = 0; i < m_dots.size(); ++i) {
        const Stardust::Dot dot = Stardust::dot(i, m_dots[i], m_progress, m_hueWidth);
        painter->setBrush(dot.colour);
        painter->drawEllipse(dot.centre, dot.radius, dot.radius);
    }
}

} // namespace mivel
