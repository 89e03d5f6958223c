#include "agent/panel/qml/roundedpanel.h"

#include "agent/panel/bubblepath.h"

#include <QPainter>
#include <QPainterPath>

namespace mivel {

RoundedPanel::RoundedPanel(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &RoundedPanel::lookChanged, this, [this] { update(); });
}

template<class T>
void RoundedPanel::set(T &field, const T &value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT lookChanged();
}

void RoundedPanel::setFill(const QColor &colour) { set(m_fill, colour); }
void RoundedPanel::setEdge(const QColor &colour) { set(m_edge, colour); }
void RoundedPanel::setTopLeft(double radius) { set(m_topLeft, radius); }
void RoundedPanel::setTopRight(double radius) { set(m_topRight, radius); }
void RoundedPanel::setBottomRight(double radius) { set(m_bottomRight, radius); }
void RoundedPanel::setBottomLeft(double radius) { set(m_bottomLeft, radius); }
void RoundedPanel::setOpenTop(bool open) { set(m_openTop, open); }
void RoundedPanel::setOpenBottom(bool open) { set(m_openBottom, open); }

void RoundedPanel::paint(QPainter *painter)
{
    const double w = width();
    const double h = height();
    if (w <= 0 || h <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_fill.alpha() > 0) {
        painter->fillPath(BubblePath::rounded(w, h, m_topLeft, m_topRight, m_bottomRight, m_bottomLeft), m_fill);
    }
    if (m_edge.alpha() > 0) {
        painter->strokePath(
            BubblePath::outlined(w, h, m_topLeft, m_topRight, m_bottomRight, m_bottomLeft, m_openTop, m_openBottom),
            QPen(m_edge, 1));
    }
}

} // namespace mivel
