#pragma once

// What the house-bills card and its months chart draw from a summary: the flagged lines and
// their texts, the rows' tooltips, the count sentence and the chart's columns, legend and hover
// label. Pure functions; percentages are r × 100 rounded half away from zero.

#include "life/page/housebills.h"

#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>

namespace mivel::housebills {

// N(r): r × 100 rounded half away from zero.
[[nodiscard]] long long percent(double ratio);
// The lines flagged, in order: not accepted (fine key unknown) and risen by 25 % or more, or
// creeping.
[[nodiscard]] QList<Line> flaggedLines(const Summary &summary, const QSet<QString> &fine);
// "Electricity was €120, 32% above last March." or "Fastweb has gone up 10% since March. Worth
// asking for a better price."
[[nodiscard]] QString flagText(const Line &line, const QString &currency, const QLocale &locale = QLocale());
// A row's tooltip: "+32% vs last March. Right-click if this isn't a house bill.", "Same as usual.
// …", or without a comparison "Right-click if this isn't a house bill".
[[nodiscard]] QString helpText(const Line &line);
// The months whose total (rent included) is above 0.
[[nodiscard]] int activeMonths(const Summary &summary);
// "2 months of bills so far. The picture fills in from three."
[[nodiscard]] QString countSentence(int months);
// A row's second line: the payee, ", " and the day with the abbreviated month ("Mar 3").
[[nodiscard]] QString rowDetail(const Line &line, const QLocale &locale = QLocale());

struct ChartColumn {
    QDateTime start;
    double utility = 0;   // the month's total without rent
    double fraction = 0;  // utility / scale: the share of the bar area's height
    QList<Kind> parts;    // the utility kinds with an entry, bottom up
    QString letter;       // the narrow month name
    bool bright = false;  // the current month
};
struct Chart {
    double scale = 1.05; // 1.05 × max(1, the largest utility total)
    QList<ChartColumn> columns;
    QList<Kind> legend;  // the utility kinds that occur, in order
};
[[nodiscard]] Chart chart(const Summary &summary, const QLocale &locale = QLocale());
// A column's height in a bar area `height` high: at least 3 points.
[[nodiscard]] double columnHeight(const ChartColumn &column, double height);
// "March: €142.50" for the month starting at `start`; empty when no month starts then.
[[nodiscard]] QString hoverLabel(const Summary &summary, const QDateTime &start, const QLocale &locale = QLocale());

} // namespace mivel::housebills
