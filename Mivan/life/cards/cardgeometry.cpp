#include "life/cards/cardgeometry.h"

#include "life/cards/cardhelpers.h"
#include "money/moneytext.h"
#include "ui/graphite.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mivel::LifeCharts {

QList<LifeSlice> ringShown(const QList<LifeSlice> &categories)
{
    if (categories.size() <= 5)
        return categories;
    QList<LifeSlice> shown = categories.mid(0, 5);
    double rest = 0;
    for (qsizetype i = 5; i < categories.size(); ++i)
        rest += categories[i].spent;
    if (!(rest > 0))
        return shown;
    for (LifeSlice &slice : shown) {
        if (slice.category == ExpenseCategory::Other) {
            slice.spent += rest;
            return shown;
        }
    }
    shown << LifeSlice{ExpenseCategory::Other, rest};
    return shown;
}

double periodBudget(int days, const QList<BudgetRow> &budgets)
{
    double sum = 0;
    for (const BudgetRow &row : budgets)
        sum += row.budget;
    // A month, a quarter or a year is that many months' budgets, as the budgets card and safe to
    // spend count them; a week is its share of a month, to the nearest ten.
    if (days >= 28)
        return sum * double(std::max<long long>(1, std::llround(days / 30.44)));
    return double(roundedWhole(days * sum / 30.44 / 10)) * 10;
}

QList<double> ringShares(const QList<LifeSlice> &shown)
{
    double total = 0;
    for (const LifeSlice &slice : shown)
        total += slice.spent;
    QList<double> shares;
    for (const LifeSlice &slice : shown)
        shares << slice.spent / std::max(total, 1.0);
    return shares;
}

QList<double> ringStarts(const QList<double> &shares)
{
    QList<double> starts;
    double sum = 0;
    for (double share : shares) {
        starts << sum;
        sum += share;
    }
    return starts;
}

double ringRadius(double width, double height, double lineWidth)
{
    return std::min(width, height) / 2 - lineWidth / 2;
}

QList<RingArc> ringArcs(const QList<double> &shares, double radius)
{
    const double gap = 4 / (std::max(radius, 1.0) * 2 * std::numbers::pi);
    QList<RingArc> arcs;
    const QList<double> starts = ringStarts(shares);
    for (qsizetype i = 0; i < shares.size(); ++i) {
        const double start = starts[i];
        arcs << RingArc{start, std::max(start + shares[i] - gap, start + 0.002)};
    }
    return arcs;
}

QPainterPath ringArcPath(const RingArc &arc, double width, double height, double lineWidth)
{
    const double r = ringRadius(width, height, lineWidth);
    QPainterPath path;
    if (!(r > 0))
        return path;
    const QRectF box(width / 2 - r, height / 2 - r, 2 * r, 2 * r);
    // Fraction 0 at twelve o'clock, running clockwise (Qt's angles run anticlockwise from three).
    const double startAngle = 90 - 360 * arc.start;
    path.arcMoveTo(box, startAngle);
    path.arcTo(box, startAngle, -360 * (arc.end - arc.start));
    return path;
}

double weekBarHeight(double value, double scale)
{
    return value > 0 ? value / scale * 150 + 20 : 0;
}

WeekView weekView(const LifeNumbers &numbers, std::optional<ExpenseCategory> category, std::optional<int> hover)
{
    QList<double> series = numbers.week;
    if (category) {
        const auto found = numbers.weekBy.find(*category);
        series = found == numbers.weekBy.end() ? QList<double>(7, 0.0) : found->second;
    }
    WeekView view;
    double largest = 0;
    for (double v : series) {
        view.total += v;
        largest = std::max(largest, v);
    }
    view.scale = std::max(largest, 1.0);
    const qsizetype count = std::min(numbers.weekDays.size(), series.size());
    for (qsizetype i = 0; i < count; ++i)
        view.days << WeekDay{numbers.weekDays[i], series[i], weekBarHeight(series[i], view.scale)};
    if (hover && *hover >= 0 && *hover < count)
        view.selected = *hover;
    else
        view.selected = int(count) - 1;
    return view;
}

SpendLine spendLine(const LifeNumbers &numbers, double width, double height)
{
    SpendLine line;
    line.width = width;
    line.height = height;
    line.totals = runningTotals(numbers.daily.mid(0, std::clamp<qsizetype>(numbers.elapsed, 0, numbers.daily.size())));
    const QList<double> before = runningTotals(numbers.dailyBefore);
    const double last = line.totals.isEmpty() ? 0 : line.totals.last();
    const double lastBefore = before.isEmpty() ? 0 : before.last();
    line.top = std::max({1.0, last, lastBefore}) * 1.04;
    line.steps = std::max(2.0, double(std::max(before.size(), numbers.daily.size()) - 1));
    line.plotWidth = width - 34;
    for (qsizetype i = 0; i < line.totals.size(); ++i)
        line.current << QPointF(spendX(line, double(i)), spendY(line, line.totals[i]));
    for (qsizetype i = 0; i < before.size(); ++i)
        line.previous << QPointF(spendX(line, double(i)), spendY(line, before[i]));
    return line;
}

double spendX(const SpendLine &line, double index)
{
    return index * line.plotWidth / line.steps + 2;
}

double spendY(const SpendLine &line, double amount)
{
    return (line.height - 2) - (line.height - 26) * amount / line.top;
}

QPainterPath spendCurve(const QList<QPointF> &points)
{
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    for (qsizetype i = 1; i < points.size(); ++i) {
        const QPointF p = points[i - 1], q = points[i];
        const double m = (p.x() + q.x()) / 2;
        path.cubicTo(QPointF(m, p.y()), QPointF(m, q.y()), q);
    }
    return path;
}

QPainterPath spendArea(const QList<QPointF> &points, double height)
{
    QPainterPath path = spendCurve(points);
    if (points.isEmpty())
        return path;
    path.lineTo(points.last().x(), height);
    path.lineTo(points.first().x(), height);
    path.closeSubpath();
    return path;
}

int spendPick(const SpendLine &line, double x)
{
    const int count = int(line.totals.size());
    if (count == 0)
        return -1;
    const long long i = roundedWhole(line.steps * (x - 2) / std::max(line.plotWidth, 1.0));
    return int(std::clamp<long long>(i, 0, count - 1));
}

QPointF spendLabelCentre(const SpendLine &line, QPointF point)
{
    return {std::min(std::max(100.0, point.x()), line.width - 100), std::max(12.0, point.y() - 22)};
}

CalendarView spendingCalendar(const QList<double> &days, QDate today, Qt::DayOfWeek firstDay, const QLocale &locale)
{
    CalendarView view;
    view.monthStart = today.isValid() ? QDate(today.year(), today.month(), 1) : today;
    view.lead = view.monthStart.isValid() ? (view.monthStart.dayOfWeek() - int(firstDay) + 7) % 7 : 0;
    double peak = 0;
    for (double v : days)
        peak = std::max(peak, v);
    view.peak = days.isEmpty() ? 1 : std::max(peak, 1.0);
    view.todayIndex = today.isValid() ? today.day() - 1 : 0;
    for (int i = 0; i < 7; ++i)
        view.weekdays << locale.standaloneDayName((int(firstDay) - 1 + i) % 7 + 1, QLocale::NarrowFormat);
    const QColor violet = QColor::fromString(QStringLiteral("#7C3AED"));
    const QColor amber = QColor::fromString(QStringLiteral("#F59E0B"));
    for (qsizetype i = 0; i < days.size(); ++i) {
        CalendarTile tile;
        tile.day = int(i) + 1;
        tile.amount = days[i];
        tile.future = i > view.todayIndex;
        tile.today = i == view.todayIndex;
        if (tile.future) {
            tile.fill = Graphite::withOpacity(Qt::white, 0.02);
        } else if (tile.amount != 0) {
            const double t = tile.amount / view.peak;
            tile.fill = Graphite::withOpacity(Graphite::blend(violet, amber, t), 0.25 + 0.6 * t);
        } else {
            tile.fill = Graphite::withOpacity(Qt::white, 0.05);
        }
        view.tiles << tile;
    }
    return view;
}

std::optional<SafeFigures> safeToSpend(const LifeNumbers &numbers, const QList<MoneyWatch::Outgoing> &outgoing,
                                       const QDateTime &now, const QString &region)
{
    SafeFigures f;
    for (const BudgetRow &row : numbers.budgets)
        f.budget += row.budget;
    if (!(f.budget > 0))
        return std::nullopt;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDate today = now.toTimeZone(zone).date();
    const QDate monthEnd = today.isValid() ? QDate(today.year(), today.month(), 1).addMonths(1) : today;
    const qint64 from = today.startOfDay(zone).toMSecsSinceEpoch();
    const qint64 to = monthEnd.isValid() ? monthEnd.startOfDay(zone).toMSecsSinceEpoch() : now.toMSecsSinceEpoch();
    f.spent = numbers.monthAllAccounts;
    // Payments count by ISO code: a bill in yen or francs is never part of figures in euros.
    const std::optional<QString> code = currencyCode(numbers.currency, region);
    for (const MoneyWatch::Outgoing &p : outgoing) {
        const qint64 at = p.date.toMSecsSinceEpoch();
        if (!p.date.isValid() || at < from || at >= to || !code)
            continue;
        if (currencyCode(p.currency, region) != code)
            continue;
        if (p.amount && std::isfinite(*p.amount))
            f.bills += *p.amount;
    }
    const qint64 days = today.isValid() && monthEnd.isValid() ? today.daysTo(monthEnd) : 0;
    f.daysLeft = days < 2 ? 1 : int(days);
    f.perDay = (f.budget - f.spent - f.bills) / f.daysLeft;
    return f;
}

std::optional<Comparison> comparison(double spent, double before)
{
    if (!(before > 0))
        return std::nullopt;
    Comparison c;
    c.fell = before >= spent;
    c.percent = std::llabs(roundedWhole((spent - before) / before * 100));
    c.difference = std::fabs(spent - before);
    return c;
}

double shareFill(std::optional<double> share)
{
    if (!share || !(*share > 0))
        return 0;
    return std::min(*share, 1.0);
}

double budgetFill(double spent, double budget)
{
    const double fill = spent / std::max(budget, 1.0);
    return std::isfinite(fill) ? std::clamp(fill, 0.0, 1.0) : 0;
}

} // namespace mivel::LifeCharts
