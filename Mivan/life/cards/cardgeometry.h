#pragma once

// The numbers the money cards draw: the ring's arcs, the week's bars, the spend line's points and
// curve, the calendar's tiles and the safe-to-spend figures. Views draw exactly these; everything
// is in points of the chart's own frame.

#include "life/cards/lifenumbers.h"
#include "money/moneywatch.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QStringList>

#include <optional>

namespace mivel::LifeCharts {

// --- Ring ---
// The slices the ring shows: all of five or fewer; else the five largest, with the rest folded
// into the "other" slice among them, or appended as a sixth "other" slice.
[[nodiscard]] QList<LifeSlice> ringShown(const QList<LifeSlice> &categories);
// The monthly budgets turned into a budget for a range of `days` days, in tens:
// round(days × Σ budget ÷ 30.44 ÷ 10) × 10.
[[nodiscard]] double periodBudget(int days, const QList<BudgetRow> &budgets);
// Each slice's share of the turn: spent ÷ max(total, 1).
[[nodiscard]] QList<double> ringShares(const QList<LifeSlice> &shown);
// Where each slice starts: the sum of the shares before it.
[[nodiscard]] QList<double> ringStarts(const QList<double> &shares);
struct RingArc {
    double start = 0; // fraction of a turn, 0 at twelve o'clock, clockwise
    double end = 0;
    bool operator==(const RingArc &) const = default;
};
// The arcs in a W × H box for a ring `lineWidth` thick: r = min(W, H) / 2 − lineWidth / 2, a gap of
// 4 points of arc (4 ÷ (max(r, 1) × 2π)) after each, and every arc at least 0.002 of a turn.
[[nodiscard]] double ringRadius(double width, double height, double lineWidth);
[[nodiscard]] QList<RingArc> ringArcs(const QList<double> &shares, double radius);
// The middle line of an arc of the ring centred in a W × H box, as a path to stroke.
[[nodiscard]] QPainterPath ringArcPath(const RingArc &arc, double width, double height, double lineWidth);

// --- Week ---
struct WeekDay {
    QDate date;
    double value = 0;
    double barHeight = 0; // in a 176-point column
};
struct WeekView {
    QList<WeekDay> days; // the common prefix of the dates and the series; the last is today
    double total = 0;    // of the whole series
    double scale = 1;
    int selected = -1;   // the hovered day, else the last; -1 without days
};
// The series of the last seven days: all categories, or one (seven zeros when it had none).
[[nodiscard]] WeekView weekView(const LifeNumbers &numbers, std::optional<ExpenseCategory> category,
                                std::optional<int> hover);
// v ÷ scale × 150 + 20 for v above 0, else 0.
[[nodiscard]] double weekBarHeight(double value, double scale);

// --- Spend line ---
struct SpendLine {
    QList<QPointF> current;  // running totals of the period up to today
    QList<QPointF> previous; // running totals of the whole period before
    QList<double> totals;    // the current running totals
    double top = 1.04;       // the scale's top amount
    double steps = 2;
    double plotWidth = 0;    // W − 34
    double width = 0;
    double height = 0;
};
[[nodiscard]] SpendLine spendLine(const LifeNumbers &numbers, double width, double height);
[[nodiscard]] double spendX(const SpendLine &line, double index);
[[nodiscard]] double spendY(const SpendLine &line, double amount);
// Cubic segments through the points, control points at the x half-way between neighbours.
[[nodiscard]] QPainterPath spendCurve(const QList<QPointF> &points);
// The curve closed down to the bottom edge.
[[nodiscard]] QPainterPath spendArea(const QList<QPointF> &points, double height);
// The day under the pointer at x: steps × (x − 2) ÷ max(P, 1), halves away from zero, held to the
// current points; -1 when there are none.
[[nodiscard]] int spendPick(const SpendLine &line, double x);
// Where the hover label is centred for the point: x kept 100 points from either edge, y 22 above
// the point but at least 12 from the top.
[[nodiscard]] QPointF spendLabelCentre(const SpendLine &line, QPointF point);

// --- Spending calendar ---
struct CalendarTile {
    int day = 1;       // of the month
    double amount = 0;
    bool future = false;
    bool today = false;
    QColor fill;       // violet to amber by the amount's share of the peak
};
struct CalendarView {
    QDate monthStart;
    int lead = 0;        // blank cells before the 1st
    double peak = 1;
    int todayIndex = 0;
    QStringList weekdays; // the seven column labels, from the first day of the week
    QList<CalendarTile> tiles;
};
[[nodiscard]] CalendarView spendingCalendar(const QList<double> &days, QDate today, Qt::DayOfWeek firstDay,
                                            const QLocale &locale = QLocale());

// --- Safe to spend ---
struct SafeFigures {
    double budget = 0;
    double spent = 0; // this month over every account: budgets ignore the account
    double bills = 0; // payments still due this month in the figures' currency (by ISO code)
    int daysLeft = 1; // today included
    double perDay = 0;
    bool operator==(const SafeFigures &) const = default;
};
// None while the budgets add up to nothing.
[[nodiscard]] std::optional<SafeFigures> safeToSpend(const LifeNumbers &numbers,
                                                     const QList<MoneyWatch::Outgoing> &outgoing,
                                                     const QDateTime &now, const QString &region = QString());

// --- Spent card ---
struct Comparison {
    long long percent = 0; // absolute, whole
    bool fell = true;      // spending didn't rise (equal counts as fell)
    double difference = 0; // |spent − before|
};
// None when there is nothing before to compare with.
[[nodiscard]] std::optional<Comparison> comparison(double spent, double before);

// --- Rows and budgets ---
// How much of a share bar is filled: 0 for none, a negative share or one that isn't a number;
// at most 1.
[[nodiscard]] double shareFill(std::optional<double> share);
// spent ÷ max(budget, 1), at most 1.
[[nodiscard]] double budgetFill(double spent, double budget);

} // namespace mivel::LifeCharts
