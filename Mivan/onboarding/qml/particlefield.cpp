#include "particlefield.h"

#include <QDateTime>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

namespace mivel {

namespace {

constexpr int kFrameMs = 16;
constexpr double kReferenceDate = 978307200.0; // 2001-01-01 00:00:00 UTC in Unix seconds

} // namespace

ParticleField::ParticleField(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kFrameMs);
    connect(&m_timer, &QTimer::timeout, this, &ParticleField::tick);
    connect(this, &QQuickItem::visibleChanged, this, &ParticleField::updateClock);
    m_drawer.setMaxThreadCount(1);
}

ParticleField::~ParticleField()
{
    // A frame still being drawn uses the renderer: it ends before the renderer goes. The reply it
    // posts is dropped with this object.
    m_drawer.waitForDone();
}

double ParticleField::now()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - kReferenceDate;
}

void ParticleField::setShape(int shape)
{
    if (shape < 0 || shape > int(ParticleShape::Torus))
        return;
    const auto wanted = ParticleShape(shape);
    if (wanted == m_wanted && m_shown)
        return;
    m_wanted = wanted;
    // Before the field is first shown, the shape is only remembered: showing starts the morph.
    if (m_shown)
        m_morph.shapeChanged(m_wanted, now());
    Q_EMIT shapeChanged();
    drawFrame();
}

void ParticleField::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    Q_EMIT countChanged();
    drawFrame();
}

void ParticleField::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    Q_EMIT pausedChanged();
    updateClock();
}

void ParticleField::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    Q_EMIT darkChanged();
    drawFrame();
}

void ParticleField::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemSceneChange) {
        if (m_windowShown)
            disconnect(m_windowShown);
        m_window = value.window;
        if (m_window)
            m_windowShown = connect(m_window, &QWindow::visibleChanged, this, &ParticleField::updateClock);
        updateClock();
    }
    QQuickItem::itemChange(change, value);
}

void ParticleField::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        drawFrame();
}

void ParticleField::updateClock()
{
    if (window() != m_window) {
        // Made with a parent already in a window (no scene change reached this class).
        if (m_windowShown)
            disconnect(m_windowShown);
        m_window = window();
        if (m_window)
            m_windowShown = connect(m_window, &QWindow::visibleChanged, this, &ParticleField::updateClock);
    }
    const bool onScreen = isVisible() && m_window && m_window->isVisible();
    if (onScreen && !m_shown) {
        // First showing: the watcher runs once, puffing the cloud out and back.
        m_shown = true;
        m_morph.shapeChanged(m_wanted, now());
    }
    const bool run = onScreen && !m_paused;
    if (run == m_timer.isActive())
        return;
    if (run)
        m_timer.start();
    else
        m_timer.stop();
    Q_EMIT runningChanged();
    if (run)
        tick();
}

void ParticleField::tick()
{
    drawFrame();
    ++m_frames;
    Q_EMIT framesChanged();
}

void ParticleField::drawFrame()
{
    QQuickWindow *shownIn = window();
    if (!shownIn || width() <= 0 || height() <= 0)
        return;
    m_frameWanted = true;
    startFrame();
}

void ParticleField::startFrame()
{
    QQuickWindow *shownIn = window();
    if (m_drawing || !m_frameWanted || !shownIn || width() <= 0 || height() <= 0)
        return;
    m_frameWanted = false;
    m_drawing = true;
    const ParticleMorph morph = m_morph;
    const int count = m_count;
    const double t = now();
    const QSize size(qCeil(width()), qCeil(height()));
    const double ratio = shownIn->effectiveDevicePixelRatio();
    const bool dark = m_dark;
    m_drawer.start([this, morph, count, t, size, ratio, dark] {
        QImage frame = m_renderer.render(morph, count, t, size, ratio, dark);
        QMetaObject::invokeMethod(
            this, [this, frame = std::move(frame)]() mutable { frameDrawn(std::move(frame)); }, Qt::QueuedConnection);
    });
}

void ParticleField::frameDrawn(QImage frame)
{
    m_drawing = false;
    m_frame = std::move(frame);
    m_imageChanged = true;
    update();
    startFrame(); // one asked for while this one was drawn
}

QSGNode *ParticleField::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    if (width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    if (m_imageChanged && !m_frame.isNull()) {
        // A new frame: a new node owning the frame's texture; the old node takes its texture along.
        delete node;
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        node->setTexture(window()->createTextureFromImage(m_frame, QQuickWindow::TextureHasAlphaChannel));
        m_imageChanged = false;
        // The texture keeps the pixels it needs: letting the frame go leaves the renderer the only
        // holder of its image, which it then draws the next frame into instead of a copy.
        m_frame = QImage();
    }
    if (!node) {
        // The scene graph let the node go (its window's graph was released) and no new frame
        // is on its way: one is drawn for it.
        if (!m_drawing)
            QMetaObject::invokeMethod(this, &ParticleField::drawFrame, Qt::QueuedConnection);
        return nullptr;
    }
    node->setRect(QRectF(0, 0, qCeil(width()), qCeil(height())));
    return node;
}

} // namespace mivel
