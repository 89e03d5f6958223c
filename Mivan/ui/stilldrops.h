#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace mivel {

// A still frame of rain: 30 soft drops at random places, placed anew on every redraw.
class StillDrops : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int dropCount READ dropCount CONSTANT)
public:
    explicit StillDrops(QQuickItem *parent = nullptr);

    [[nodiscard]] int dropCount() const;
    void paint(QPainter *painter) override;
};

} // namespace mivel
