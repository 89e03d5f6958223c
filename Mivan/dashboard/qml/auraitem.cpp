#include "auraitem.h"

#include "dashboard/aura.h"

#include <QDateTime>
#include <QPainter>

namespace mivel {

namespace {

// The grain's tile, made once: two pixels per point, one tile covers 96 × 96 points.
const QPixmap &grainTile()
{
    static const QPixmap tile = [] {
        const QImage grey = Aura::grain().convertToFormat(QImage::Format_RGB32);
        return QPixmap::fromImage(grey.scaled(96, 96, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }();
    return tile;
}

} // namespace

AuraItem::AuraItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setOpaquePainting(true);
    setAntialiasing(false);
    m_time = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    m_timer.setInterval(kTickMs);
    // A coarse timer may fire early; at most four redraws a second means not earlier.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &AuraItem::tick);
    rebuild();
    updateTimer();
}

void AuraItem::setPages(const QStringList &pages)
{
    if (pages == m_pages)
        return;
    m_pages = pages;
    Q_EMIT pagesChanged();
    rebuild();
}

void AuraItem::setPosition(double position)
{
    if (position == m_position)
        return;
    m_position = position;
    Q_EMIT positionChanged();
    rebuild();
}

void AuraItem::setHour(int hour)
{
    if (hour == m_hour)
        return;
    m_hour = hour;
    Q_EMIT hourChanged();
    rebuild();
}

void AuraItem::setLively(bool lively)
{
    if (lively == m_lively)
        return;
    m_lively = lively;
    updateTimer();
}

void AuraItem::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    updateTimer();
}

void AuraItem::setReduceMotion(bool reduce)
{
    if (reduce == m_reduceMotion)
        return;
    m_reduceMotion = reduce;
    updateTimer();
}

void AuraItem::setFlat(bool flat)
{
    if (flat == m_flat)
        return;
    m_flat = flat;
    updateTimer();
}

bool AuraItem::running() const
{
    return m_lively && m_active && !m_reduceMotion && !m_flat;
}

void AuraItem::updateTimer()
{
    const bool run = running();
    if (run == m_timer.isActive())
        return;
    if (run) {
        // The drift resumes at the current time.
        m_time = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
        rebuild();
        m_timer.start();
    } else {
        m_timer.stop();
    }
    Q_EMIT runningChanged();
}

void AuraItem::tick()
{
    m_time = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    rebuild();
    ++m_ticks;
    Q_EMIT ticked();
}

void AuraItem::rebuild()
{
    QList<DashboardSection> sections;
    for (const QString &name : m_pages)
        if (const std::optional<DashboardSection> s = dashboardSectionNamed(name))
            sections.append(*s);
    const Aura::Palette palette = Aura::shownPalette(sections, m_position, m_hour);
    m_field = Aura::field(palette, m_time, kFieldWidth, kFieldHeight);
    update();
}

void AuraItem::paint(QPainter *painter)
{
    const QRectF area = boundingRect();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(area, m_field);
    drawGrain(painter, area);
}

void AuraItem::drawGrain(QPainter *painter, const QRectF &area)
{
    // An overlay at 3%: light grain lightens, dark grain darkens, and black and white stay.
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_Overlay);
    painter->setOpacity(kGrainOpacity);
    painter->drawTiledPixmap(area, grainTile());
    painter->restore();
}

} // namespace mivel
