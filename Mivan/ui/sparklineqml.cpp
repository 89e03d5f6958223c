#include "ui/sparklineqml.h"

#include "ui/chartkitqml.h"
#include "ui/glasscharts.h"

#include <QPainter>
#include <QQuickWindow>

#include <cmath>

namespace mivel {

void SparklineGeometryQml::setTrend(const QVariant &trend)
{
    m_trendValue = trend;
    m_trend = trend.metaType() == QMetaType::fromType<Trend>() ? trend.value<Trend>() : ChartKitQml::trendFrom(trend);
    Q_EMIT trendChanged();
    relayout();
}

void SparklineGeometryQml::setMarks(const QVariant &marks)
{
    m_marksValue = marks;
    m_marks = ChartKitQml::marksFrom(marks);
    Q_EMIT marksChanged();
    relayout();
}

void SparklineGeometryQml::setDays(const QVariant &days)
{
    const std::optional<DayRange> range = ChartKitQml::daysFrom(days);
    m_daysValue = days;
    Q_EMIT daysChanged();
    if (range == m_days)
        return;
    m_days = range;
    relayout();
}

void SparklineGeometryQml::setSelected(const QVariant &selected)
{
    const std::optional<QDateTime> day = ChartKitQml::dateFrom(selected);
    if (day == m_selected)
        return;
    m_selectedValue = selected;
    m_selected = day;
    Q_EMIT selectedChanged();
    placeEmphasis();
}

void SparklineGeometryQml::setWidth(double width)
{
    if (width == m_size.width())
        return;
    m_size.setWidth(width);
    Q_EMIT sizeChanged();
    relayout();
}

void SparklineGeometryQml::setHeight(double height)
{
    if (height == m_size.height())
        return;
    m_size.setHeight(height);
    Q_EMIT sizeChanged();
    relayout();
}

void SparklineGeometryQml::setDotSize(double size)
{
    if (size == m_dotSize)
        return;
    m_dotSize = size;
    Q_EMIT sizeChanged();
    relayout();
}

void SparklineGeometryQml::relayout()
{
    const QSizeF size(std::max(m_size.width(), 0.0), std::max(m_size.height(), 0.0));
    m_geometry = SparklineGeometry::make(m_trend, m_marks, m_days, size, std::nullopt, QDateTime::currentDateTime());
    m_averagePath = GlassCharts::svgPath(m_geometry.average);
    m_markList.clear();
    for (const SparklineGeometry::Mark &m : std::as_const(m_geometry.marks))
        m_markList << QVariantMap{{QStringLiteral("x"), m.at.x()}, {QStringLiteral("y"), m.at.y()},
                                  {QStringLiteral("symbol"), m.symbol}, {QStringLiteral("lead"), m.lead}};
    Q_EMIT layersChanged();
    placeEmphasis();
}

void SparklineGeometryQml::placeEmphasis()
{
    std::optional<QPointF> at;
    bool picked = false;
    if (m_selected) {
        if (const std::optional<Trend::Point> p = m_trend.nearest(*m_selected)) {
            at = m_geometry.scale.position(ChartScale::seconds(p->day), p->value);
            picked = true;
        }
    } else if (!m_geometry.dots.isEmpty()) {
        at = m_geometry.dots.last();
    }
    if (at == m_emphasis && picked == m_picked)
        return;
    m_emphasis = at;
    m_picked = picked;
    Q_EMIT emphasisChanged();
}

QVariant SparklineGeometryQml::latest() const
{
    return m_trend.points.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(m_trend.points.last().value);
}

QVariant SparklineGeometryQml::lastDay() const
{
    return m_trend.points.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(m_trend.points.last().day);
}

QVariant SparklineGeometryQml::bandValues() const
{
    if (!m_trend.band)
        return QVariant::fromValue(nullptr);
    return QVariantMap{{QStringLiteral("low"), m_trend.band->low}, {QStringLiteral("high"), m_trend.band->high}};
}

QVariant SparklineGeometryQml::snap(double plotX) const
{
    const std::optional<double> seconds = m_geometry.scale.xValueAt(plotX);
    if (!seconds)
        return QVariant::fromValue(nullptr);
    const std::optional<Trend::Point> p = m_trend.nearest(QDateTime::fromMSecsSinceEpoch(qint64(std::llround(*seconds * 1000))));
    return p ? QVariant(p->day) : QVariant::fromValue(nullptr);
}

double SparklineGeometryQml::dayX(const QVariant &day) const
{
    const std::optional<QDateTime> d = ChartKitQml::dateFrom(day);
    return d ? m_geometry.scale.xPosition(ChartScale::seconds(*d)) : std::nan("");
}

QVariant SparklineGeometryQml::nearestPoint(const QVariant &day) const
{
    const std::optional<QDateTime> d = ChartKitQml::dateFrom(day);
    const std::optional<Trend::Point> p = d ? m_trend.nearest(*d) : std::nullopt;
    return p ? QVariant(ChartKitQml::pointValue(*p)) : QVariant::fromValue(nullptr);
}

SparklineDotsQml::SparklineDotsQml(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

void SparklineDotsQml::setGeometry(SparklineGeometryQml *geometry)
{
    if (geometry == m_geometry)
        return;
    disconnect(m_layers);
    m_geometry = geometry;
    if (geometry)
        m_layers = connect(geometry, &SparklineGeometryQml::layersChanged, this, [this] { update(); });
    Q_EMIT geometryChanged();
    update();
}

void SparklineDotsQml::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    m_dotKey = -1;
    Q_EMIT colorChanged();
    update();
}

void SparklineDotsQml::paint(QPainter *painter)
{
    if (!m_geometry || !(m_geometry->dotSize() > 0))
        return;
    const double size = m_geometry->dotSize();
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    if (m_dotKey != size * ratio) {
        const int pixels = int(std::ceil(size * ratio)) + 2;
        m_dot = QImage(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        m_dot.fill(Qt::transparent);
        QPainter p(&m_dot);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(QPointF(pixels / 2.0, pixels / 2.0), size * ratio / 2, size * ratio / 2);
        m_dot.setDevicePixelRatio(ratio);
        m_dotKey = size * ratio;
    }
    const double half = m_dot.width() / ratio / 2;
    for (QPointF at : m_geometry->dots())
        painter->drawImage(QPointF(at.x() - half, at.y() - half), m_dot);
}

} // namespace mivel
