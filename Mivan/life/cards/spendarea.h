#pragma once

// The spend line's area, painted: the running total's curve closed down to the bottom edge,
// filled amber fading downwards and faded in from the leading edge (a mask Qt Quick's software
// renderer has no shader for, so the two fades are painted together here).

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class LifeBento;

class SpendAreaItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SpendArea)
    Q_PROPERTY(mivel::LifeBento *bento READ bento WRITE setBento NOTIFY bentoChanged)

public:
    explicit SpendAreaItem(QQuickItem *parent = nullptr);

    [[nodiscard]] LifeBento *bento() const { return m_bento; }
    void setBento(LifeBento *bento);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void bentoChanged();

private:
    QPointer<LifeBento> m_bento;
    QMetaObject::Connection m_changed;
};

} // namespace mivel
