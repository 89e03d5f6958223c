#pragma once

// The chart kit's headless scale and the sparkline's geometry. A scale maps a chart's x and y
// domains onto its plot frame (values up, time rightwards) and back; views draw exactly the
// numbers it gives, in points of the chart's own frame, with Qt Quick Shapes. Lines through the
// points use monotone cubic interpolation, so a curve never leaves the span of the two values
// it joins (no dip below zero between two non-negative values). Pure; safe on any thread.

#include "ui/charttrend.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <optional>

namespace mivel {

struct ChartScale {
    QRectF plot;         // the plot frame in the chart's coordinates
    ValueRange x{0, 1};  // the x domain (times as seconds since 1970)
    ValueRange y{0, 1};  // the y domain

    // Horizontal position in the chart; a domain of one value sits in the middle of the plot.
    [[nodiscard]] double xPosition(double value) const;
    // Vertical position in the chart: the domain's low end at the plot's bottom.
    [[nodiscard]] double yPosition(double value) const;
    [[nodiscard]] QPointF position(double xValue, double yValue) const
    {
        return {xPosition(xValue), yPosition(yValue)};
    }
    // The x value at a horizontal position inside the plot, counted from the plot's left edge;
    // none outside the plot (or for a position that isn't finite).
    [[nodiscard]] std::optional<double> xValueAt(double plotX) const;

    [[nodiscard]] static double seconds(const QDateTime &moment) { return double(moment.toMSecsSinceEpoch()) / 1000.0; }
};

// The curve through points of increasing x as cubic Béziers with monotone (Fritsch–Carlson)
// tangents: between two points it stays within their two y values. A straight line for two
// points, a move alone for one, empty for none.
[[nodiscard]] QPainterPath monotonePath(const QList<QPointF> &points);

// The index of the value closest to `target`, the first on a tie; an element at a distance that
// isn't a number never wins. None for no values.
[[nodiscard]] std::optional<qsizetype> nearestIndex(const QList<double> &values, double target);

// Where a bubble `bubbleWidth` wide over a chart `width` wide starts: centred on `x`, never left
// of 0, never past the right edge while it fits (a bubble wider than the chart starts at 0).
[[nodiscard]] double bubbleLeft(double x, double width, double bubbleWidth);

// What a sparkline draws, in points of its frame (`size`).
struct SparklineGeometry {
    struct Mark {
        QPointF at;
        QString symbol;
        QString lead;
    };
    ChartScale scale;
    std::optional<QRectF> band;      // the usual band's rectangle
    std::optional<double> medianY;   // the median's rule, across the whole chart
    QList<QPointF> dots;             // each day's value
    QPainterPath average;            // the rolling average's line
    QList<Mark> marks;               // life marks at 6 % of the value range below its top
    std::optional<QPointF> emphasis; // the picked day's point, else the last point
    bool picked = false;             // emphasis is the picked day's (else today's dot)

    // `days` none: from the first to the last point's day (`now` standing in for a missing
    // end). `selected`: the picked day, whose nearest point is emphasised.
    [[nodiscard]] static SparklineGeometry make(const Trend &trend, const QList<LifeMark> &marks,
                                                const std::optional<DayRange> &days, QSizeF size,
                                                const std::optional<QDateTime> &selected, const QDateTime &now);
};

} // namespace mivel
