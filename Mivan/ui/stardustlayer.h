#pragma once

#include <QList>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace mivel {

// The dots of a stardust figure at one point of their flight. `prepare` samples the text into
// dot targets; `progress` (the eased 0...1 of the flight) places them.
class StardustLayer : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(int dotCount READ dotCount NOTIFY dotCountChanged)
    // Where the text's top-left corner sits in the layer, and the width the hues spread over.
    Q_PROPERTY(QPointF origin READ origin WRITE setOrigin NOTIFY originChanged)
    Q_PROPERTY(double hueWidth READ hueWidth WRITE setHueWidth NOTIFY hueWidthChanged)
public:
    explicit StardustLayer(QQuickItem *parent = nullptr);

    // Renders `text` at `fontSize` offscreen and samples it; false when no bitmap could be made
    // (empty text), and then there are no dots.
    Q_INVOKABLE bool prepare(const QString &text, double fontSize);

    [[nodiscard]] double progress() const { return m_progress; }
    void setProgress(double progress);
    [[nodiscard]] int dotCount() const { return int(m_dots.size()); }
    [[nodiscard]] QPointF origin() const { return m_origin; }
    void setOrigin(QPointF origin);
    [[nodiscard]] double hueWidth() const { return m_hueWidth; }
    void setHueWidth(double width);
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void progressChanged();
    void dotCountChanged();
    void originChanged();
    void hueWidthChanged();

private:
    QList<QPointF> m_dots;
    double m_progress = 0;
    QPointF m_origin;
    double m_hueWidth = 0;
};

} // namespace mivel
