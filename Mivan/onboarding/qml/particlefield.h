#pragma once

// The particle cloud as a scene-graph item: one texture node showing frames the
// ParticleRenderer draws on a thread of the item's own (a frame costs milliseconds, which the
// main thread spends answering instead), one frame at a time: a tick while a frame is drawn asks
// for the next one after it. Its clock runs only while the item is visible in a window that is on
// screen and it is not paused: a hidden window costs nothing. A change of `shape` morphs the
// cloud from the previous target shape over 1.6 s.

#include "onboarding/particlerenderer.h"

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QWindow>
#include <QThreadPool>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace mivel {

class ParticleField : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int shape READ shape WRITE setShape NOTIFY shapeChanged)
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    // The clock runs (for tests and the idle check).
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(int frames READ frames NOTIFY framesChanged)

public:
    explicit ParticleField(QQuickItem *parent = nullptr);
    ~ParticleField() override;

    [[nodiscard]] int shape() const { return int(m_wanted); }
    void setShape(int shape);
    [[nodiscard]] int count() const { return m_count; }
    void setCount(int count);
    [[nodiscard]] bool paused() const { return m_paused; }
    void setPaused(bool paused);
    [[nodiscard]] bool dark() const { return m_dark; }
    void setDark(bool dark);
    [[nodiscard]] bool running() const { return m_timer.isActive(); }
    [[nodiscard]] int frames() const { return m_frames; }
    [[nodiscard]] const ParticleMorph &morph() const { return m_morph; }

    // Seconds since 2001-01-01 00:00:00 UTC, the cloud's clock.
    [[nodiscard]] static double now();

Q_SIGNALS:
    void shapeChanged();
    void countChanged();
    void pausedChanged();
    void darkChanged();
    void runningChanged();
    void framesChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *data) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void updateClock();
    void tick();
    void drawFrame();
    void startFrame();
    void frameDrawn(QImage frame);

    ParticleShape m_wanted = ParticleShape::Sphere;
    ParticleMorph m_morph;
    bool m_shown = false;
    int m_count = 2400;
    bool m_paused = false;
    bool m_dark = true;
    int m_frames = 0;
    bool m_imageChanged = false;
    bool m_drawing = false;   // a frame is being drawn on m_drawer
    bool m_frameWanted = false; // and another is wanted after it
    QImage m_frame;           // the last frame drawn, until the scene graph has made its texture
    ParticleRenderer m_renderer; // used on m_drawer only
    QThreadPool m_drawer;     // one thread; waited for when the item goes
    QTimer m_timer;
    // As a QWindow: the window says it is hidden from ~QWindow, when it is no QQuickWindow any more.
    QPointer<QWindow> m_window;
    QMetaObject::Connection m_windowShown;
};

} // namespace mivel
