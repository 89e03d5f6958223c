#pragma once

#include "ui/charttrend.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace mivel {

// The chart kit for the views: a trend as the value the views take (`trendValue`; a
// sparkline's geometry is SparklineGeometry's), the nearest index, the bubble's placement, the standing
// texts, the sleep stages, the short date label, and the kit's colours.
//
// A trend value is {points: [{day, value, average}], band: {low, high} or null, median (number or
// null), standing ("usual", "better", ...), domain: {low, high}}.
class ChartKitQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ChartKit)
    QML_SINGLETON
    Q_PROPERTY(QColor bubbleFill READ bubbleFill CONSTANT)
    Q_PROPERTY(QColor bubbleEdge READ bubbleEdge CONSTANT)
    Q_PROPERTY(QColor bubbleTitle READ bubbleTitle CONSTANT)
    Q_PROPERTY(QColor bubbleLabel READ bubbleLabel CONSTANT)
    Q_PROPERTY(QColor bubbleValue READ bubbleValue CONSTANT)
    Q_PROPERTY(QColor legendLabel READ legendLabel CONSTANT)
    Q_PROPERTY(QColor ringFill READ ringFill CONSTANT)
    Q_PROPERTY(QColor ringEdge READ ringEdge CONSTANT)
    Q_PROPERTY(QColor rule READ rule CONSTANT)
    Q_PROPERTY(QColor good READ good CONSTANT)
    Q_PROPERTY(QColor caution READ caution CONSTANT)
    Q_PROPERTY(QColor grid READ grid CONSTANT)
    Q_PROPERTY(QVariantList sleepStages READ sleepStages CONSTANT)
public:
    using QObject::QObject;

    [[nodiscard]] static QVariantMap trendValue(const Trend &trend);
    [[nodiscard]] static Trend trendFrom(const QVariant &value);
    // {from, to} dates, or none; a date, or none; [{day, symbol, lead}].
    [[nodiscard]] static std::optional<DayRange> daysFrom(const QVariant &value);
    [[nodiscard]] static std::optional<QDateTime> dateFrom(const QVariant &value);
    [[nodiscard]] static QList<LifeMark> marksFrom(const QVariant &value);
    [[nodiscard]] static QVariantMap pointValue(const Trend::Point &point);

    // -1 for no values.
    Q_INVOKABLE int nearestIndex(const QVariantList &values, double target) const;
    Q_INVOKABLE double bubbleLeft(double x, double width, double bubbleWidth) const;
    // The standing's words, short words and symbol.
    Q_INVOKABLE QString standingLabel(const QString &standing) const;
    Q_INVOKABLE QString standingCompact(const QString &standing) const;
    Q_INVOKABLE QString standingSymbol(const QString &standing) const;
    // The standing's colour: good, caution, or `neutral` for the others.
    Q_INVOKABLE QColor standingColour(const QString &standing, const QColor &neutral) const;
    // Abbreviated weekday, day and abbreviated month in the user's locale and zone ("Wed 5 Mar").
    Q_INVOKABLE QString dayMonthLabel(const QVariant &date) const;
    // The stage rows from `stages` ("deep", "light", "rem", "awake") two to a row:
    // [[{stage, title, detail, colour}, ...], ...].
    Q_INVOKABLE QVariantList sleepLegendRows(const QStringList &stages) const;

    [[nodiscard]] static QColor bubbleFill();
    [[nodiscard]] static QColor bubbleEdge();
    [[nodiscard]] static QColor bubbleTitle();
    [[nodiscard]] static QColor bubbleLabel();
    [[nodiscard]] static QColor bubbleValue();
    [[nodiscard]] static QColor legendLabel() { return bubbleTitle(); }
    [[nodiscard]] static QColor ringFill();
    [[nodiscard]] static QColor ringEdge();
    [[nodiscard]] static QColor rule();
    [[nodiscard]] static QColor good();
    [[nodiscard]] static QColor caution();
    [[nodiscard]] static QColor grid();
    // [{stage, title, hex, detail, colour}] in the order deep, light, rem, awake.
    [[nodiscard]] static QVariantList sleepStages();
};

} // namespace mivel
