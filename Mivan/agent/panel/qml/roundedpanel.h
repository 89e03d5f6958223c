#pragma once

// A filled rounded rectangle with its own radius at each corner and an optional edge line
// that can leave out its top or bottom (so stretches of one bubble read as one). Painted, not a
// Shape: Qt Quick's software renderer clips painted items to a scrolling area, but not shapes.
//
//   RoundedPanel { fill: Theme.softFill; topLeft: 5; topRight: 16; bottomRight: 16; bottomLeft: 16 }

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class RoundedPanel : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor fill MEMBER m_fill WRITE setFill NOTIFY lookChanged)
    Q_PROPERTY(QColor edge MEMBER m_edge WRITE setEdge NOTIFY lookChanged)
    Q_PROPERTY(double topLeft MEMBER m_topLeft WRITE setTopLeft NOTIFY lookChanged)
    Q_PROPERTY(double topRight MEMBER m_topRight WRITE setTopRight NOTIFY lookChanged)
    Q_PROPERTY(double bottomRight MEMBER m_bottomRight WRITE setBottomRight NOTIFY lookChanged)
    Q_PROPERTY(double bottomLeft MEMBER m_bottomLeft WRITE setBottomLeft NOTIFY lookChanged)
    // The edge line leaves out the top or the bottom side.
    Q_PROPERTY(bool openTop MEMBER m_openTop WRITE setOpenTop NOTIFY lookChanged)
    Q_PROPERTY(bool openBottom MEMBER m_openBottom WRITE setOpenBottom NOTIFY lookChanged)

public:
    explicit RoundedPanel(QQuickItem *parent = nullptr);

    void setFill(const QColor &colour);
    void setEdge(const QColor &colour);
    void setTopLeft(double radius);
    void setTopRight(double radius);
    void setBottomRight(double radius);
    void setBottomLeft(double radius);
    void setOpenTop(bool open);
    void setOpenBottom(bool open);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void lookChanged();

private:
    template<class T>
    void set(T &field, const T &value);

    QColor m_fill = Qt::transparent;
    QColor m_edge = Qt::transparent;
    double m_topLeft = 0;
    double m_topRight = 0;
    double m_bottomRight = 0;
    double m_bottomLeft = 0;
    bool m_openTop = false;
    bool m_openBottom = false;
};

} // namespace mivel
