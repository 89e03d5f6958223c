#pragma once

#include "ui/chartscale.h"

#include <QImage>
#include <QObject>
#include <QQuickPaintedItem>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace mivel {

// A sparkline's geometry for its view, kept between frames: the trend (a Trend as
// QVariant::fromValue gives it, or the map ChartKitQml::trendValue makes) is read once when it is
// set, the layers' paths are made again only when the trend, the marks, the days or the size
// change, and a new picked day moves only the emphasised point. Properties announce a change
// only when their value changed, so a view redraws no more than what moved.
class SparklineGeometryQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SparklineGeometry)
    Q_PROPERTY(QVariant trend READ trend WRITE setTrend NOTIFY trendChanged)
    Q_PROPERTY(QVariant marks READ marks WRITE setMarks NOTIFY marksChanged)
    Q_PROPERTY(QVariant days READ days WRITE setDays NOTIFY daysChanged)
    Q_PROPERTY(QVariant selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY sizeChanged)
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY sizeChanged)
    Q_PROPERTY(double dotSize READ dotSize WRITE setDotSize NOTIFY sizeChanged)
    // The layers.
    Q_PROPERTY(bool hasBand READ hasBand NOTIFY layersChanged)
    Q_PROPERTY(QRectF bandRect READ band NOTIFY layersChanged)
    Q_PROPERTY(bool hasMedian READ hasMedian NOTIFY layersChanged)
    Q_PROPERTY(double medianY READ medianY NOTIFY layersChanged)
    Q_PROPERTY(QString averagePath READ averagePath NOTIFY layersChanged)
    Q_PROPERTY(QVariantList markList READ markList NOTIFY layersChanged)
    Q_PROPERTY(bool hasEmphasis READ hasEmphasis NOTIFY emphasisChanged)
    Q_PROPERTY(QPointF emphasis READ emphasis NOTIFY emphasisChanged)
    Q_PROPERTY(bool picked READ picked NOTIFY emphasisChanged)
    // The trend's facts the view words.
    Q_PROPERTY(int count READ count NOTIFY trendChanged)
    Q_PROPERTY(QString standing READ standing NOTIFY trendChanged)
    Q_PROPERTY(QVariant latest READ latest NOTIFY trendChanged)
    Q_PROPERTY(QVariant lastDay READ lastDay NOTIFY trendChanged)
    Q_PROPERTY(QVariant band READ bandValues NOTIFY trendChanged)
public:
    using QObject::QObject;

    [[nodiscard]] QVariant trend() const { return m_trendValue; }
    void setTrend(const QVariant &trend);
    [[nodiscard]] QVariant marks() const { return m_marksValue; }
    void setMarks(const QVariant &marks);
    [[nodiscard]] QVariant days() const { return m_daysValue; }
    void setDays(const QVariant &days);
    [[nodiscard]] QVariant selected() const { return m_selectedValue; }
    void setSelected(const QVariant &selected);
    [[nodiscard]] double width() const { return m_size.width(); }
    void setWidth(double width);
    [[nodiscard]] double height() const { return m_size.height(); }
    void setHeight(double height);
    [[nodiscard]] double dotSize() const { return m_dotSize; }
    void setDotSize(double size);

    [[nodiscard]] bool hasBand() const { return m_geometry.band.has_value(); }
    [[nodiscard]] QRectF band() const { return m_geometry.band.value_or(QRectF()); }
    [[nodiscard]] bool hasMedian() const { return m_geometry.medianY.has_value(); }
    [[nodiscard]] double medianY() const { return m_geometry.medianY.value_or(0); }
    [[nodiscard]] const QList<QPointF> &dots() const { return m_geometry.dots; }
    [[nodiscard]] QString averagePath() const { return m_averagePath; }
    [[nodiscard]] QVariantList markList() const { return m_markList; }
    [[nodiscard]] bool hasEmphasis() const { return m_emphasis.has_value(); }
    [[nodiscard]] QPointF emphasis() const { return m_emphasis.value_or(QPointF()); }
    [[nodiscard]] bool picked() const { return m_picked; }
    [[nodiscard]] int count() const { return int(m_trend.points.size()); }
    [[nodiscard]] QString standing() const { return Trend::rawValue(m_trend.standing); }
    [[nodiscard]] QVariant latest() const;
    [[nodiscard]] QVariant lastDay() const;
    [[nodiscard]] QVariant bandValues() const;

    // The day of the point nearest to the x value at `plotX` (none outside the plot or without
    // points): what a hover picks.
    Q_INVOKABLE QVariant snap(double plotX) const;
    // The horizontal position of a day; NaN for no day.
    Q_INVOKABLE double dayX(const QVariant &day) const;
    // {day, value, average} of the point nearest to `day`, or null.
    Q_INVOKABLE QVariant nearestPoint(const QVariant &day) const;

Q_SIGNALS:
    void trendChanged();
    void marksChanged();
    void daysChanged();
    void selectedChanged();
    void sizeChanged();
    void layersChanged();
    void emphasisChanged();

private:
    void relayout();
    void placeEmphasis();

    QVariant m_trendValue;
    QVariant m_marksValue;
    QVariant m_daysValue;
    QVariant m_selectedValue;
    Trend m_trend;
    QList<LifeMark> m_marks;
    std::optional<DayRange> m_days;
    std::optional<QDateTime> m_selected;
    QSizeF m_size;
    double m_dotSize = 0;

    SparklineGeometry m_geometry;
    QString m_averagePath;
    QVariantList m_markList;
    std::optional<QPointF> m_emphasis;
    bool m_picked = false;
};

// Each day's value as a dot, `geometry.dotSize` across: one dot drawn once and copied to every
// point, which costs a fraction of filling a path of circles on the software renderer.
class SparklineDotsQml : public QQuickPaintedItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SparklineDots)
    Q_PROPERTY(mivel::SparklineGeometryQml *geometry READ geometry WRITE setGeometry NOTIFY geometryChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
    explicit SparklineDotsQml(QQuickItem *parent = nullptr);

    [[nodiscard]] SparklineGeometryQml *geometry() const { return m_geometry; }
    void setGeometry(SparklineGeometryQml *geometry);
    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void geometryChanged();
    void colorChanged();

private:
    QPointer<SparklineGeometryQml> m_geometry;
    QMetaObject::Connection m_layers;
    QColor m_color;
    QImage m_dot; // the dot at the device pixel ratio it was made for
    double m_dotKey = -1;
};

} // namespace mivel
