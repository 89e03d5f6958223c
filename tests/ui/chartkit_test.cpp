// The chart kit's model and geometry as numbers: day ranges (a DST day included), trends with
// their rolling averages, usual bands, standings and domains, quantiles checked against
// Python's statistics module, the monotone line that never dips between its points, the
// nearest index, the bubble's placement and the sparkline's layers.
#include "ui/chartscale.h"
#include "ui/charttrend.h"

#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mivel;

namespace {

const QTimeZone kBerlin("Europe/Berlin");

QDateTime day(int month, int d, int hour = 0)
{
    return QDateTime(QDate(2026, month, d), QTime(hour, 0), kBerlin);
}

// `values` one a day, the last on `last`.
QList<Trend::Entry> daily(const QList<double> &values, const QDateTime &last = day(3, 31))
{
    QList<Trend::Entry> entries;
    for (qsizetype i = 0; i < values.size(); ++i)
        entries << Trend::Entry{addCalendarDays(last, int(i - values.size() + 1), kBerlin), values[i]};
    return entries;
}

// The rolling average as the definition reads, entry by entry.
double bruteAverage(const QList<Trend::Entry> &sorted, const Trend::Entry &e, int window)
{
    const QDateTime start = e.day.toTimeZone(kBerlin).date().addDays(-(window - 1)).startOfDay(kBerlin);
    double sum = 0;
    int count = 0;
    for (const Trend::Entry &o : sorted)
        if (o.day >= start && o.day <= e.day) {
            sum += o.value;
            ++count;
        }
    return sum / count;
}

} // namespace

TEST(ChartDays, ARangeEndsOnTheLastSecondOfTheDayAndStartsAtMidnightDaysBefore)
{
    // 29 March 2026 is 23 hours long in Berlin.
    const DayRange week = chartDays(ChartRange::Week, day(4, 2, 15), kBerlin);
    EXPECT_EQ(week.from, day(3, 27));
    EXPECT_EQ(week.to, QDateTime(QDate(2026, 4, 2), QTime(23, 59, 59), kBerlin));
    EXPECT_EQ(chartDays(ChartRange::Month, day(4, 2, 0), kBerlin).from, day(3, 4));
    EXPECT_EQ(chartDays(ChartRange::Quarter, day(4, 2, 23), kBerlin).from, QDate(2026, 1, 3).startOfDay(kBerlin));
    EXPECT_TRUE(week.contains(week.from) && week.contains(week.to));
    EXPECT_FALSE(week.contains(week.to.addSecs(1)));
    EXPECT_EQ(addCalendarDays(day(3, 29, 12), -1, kBerlin), day(3, 28, 12)) << "calendar days, not 24 hours";
}

TEST(TrendModel, BandMedianStandingAndDomain)
{
    const Trend empty = Trend::make({}, std::nullopt, true, 7, kBerlin);
    EXPECT_TRUE(empty.points.isEmpty());
    EXPECT_FALSE(empty.band);
    EXPECT_FALSE(empty.median);
    EXPECT_EQ(empty.standing, Trend::Standing::Usual);
    EXPECT_EQ(empty.domain, (ValueRange{-0.5, 1.5}));

    EXPECT_FALSE(Trend::make(daily({1, 2, 3, 4, 5, 6, 7}), std::nullopt, true, 7, kBerlin).band)
        << "seven days leave six for the baseline";
    EXPECT_TRUE(Trend::make(daily({1, 2, 3, 4, 5, 6, 7, 8}), std::nullopt, true, 7, kBerlin).band);

    const Trend flat = Trend::make(daily(QList<double>(8, 60)), std::nullopt, true, 7, kBerlin);
    EXPECT_EQ(flat.band, (ValueRange{60, 60}));
    EXPECT_EQ(flat.median, 60);
    EXPECT_EQ(flat.standing, Trend::Standing::Usual);
    EXPECT_NEAR(flat.domain.low, 58.2, 1e-12);
    EXPECT_NEAR(flat.domain.high, 61.8, 1e-12);

    const Trend ten = Trend::make(daily({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 5.5}), std::nullopt, std::nullopt, 7, kBerlin);
    EXPECT_EQ(ten.band, (ValueRange{3.25, 7.75}));
    EXPECT_EQ(ten.median, 5.5);

    // The last value against the band of the others, by direction; an end of the band is inside.
    struct Case {
        double last;
        std::optional<bool> higher;
        Trend::Standing standing;
    };
    using S = Trend::Standing;
    const QList<Case> cases{{11, false, S::Worse},       {11, std::nullopt, S::Above}, {11, true, S::Better},
                            {1, false, S::Better},       {1, true, S::Worse},          {1, std::nullopt, S::Below},
                            {7.75, true, S::Usual},      {3.25, false, S::Usual},      {5, true, S::Usual}};
    for (const Case &c : cases) {
        const Trend t = Trend::make(daily({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, c.last}), std::nullopt, c.higher, 7, kBerlin);
        EXPECT_EQ(t.standing, c.standing) << c.last;
    }

    // Entries more than 30 days before the latest never enter the baseline: 40 old days of 1000
    // would otherwise move the band.
    QList<Trend::Entry> old = daily(QList<double>(40, 1000), day(2, 1));
    old += daily({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 5});
    const Trend recent = Trend::make(old, std::nullopt, true, 7, kBerlin);
    EXPECT_EQ(recent.band, (ValueRange{3.25, 7.75}));

    // A range with no entries: no points, usual, but the band still sets the domain.
    const Trend outside = Trend::make(daily({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 5}), DayRange{day(5, 1), day(5, 7)}, true, 7,
                                      kBerlin);
    EXPECT_TRUE(outside.points.isEmpty());
    EXPECT_EQ(outside.standing, Trend::Standing::Usual);
    EXPECT_TRUE(outside.band);
    EXPECT_NEAR(outside.domain.low, 3.25 - 1.125, 1e-12);
    EXPECT_NEAR(outside.domain.high, 7.75 + 1.125, 1e-12);
}

TEST(TrendModel, RollingAveragesCountEntriesBeforeTheRangeAndMatchTheDefinition)
{
    // Entries before the range count in the first points' averages.
    const Trend week = Trend::make(daily({10, 10, 10, 10, 10, 10, 3}), DayRange{day(3, 31), day(3, 31, 23)}, true, 7,
                                   kBerlin);
    ASSERT_EQ(week.points.size(), 1);
    EXPECT_EQ(week.points[0].value, 3);
    EXPECT_EQ(week.points[0].average, 9);

    // Random series with gaps, two entries on a day and values out of order, over the DST change:
    // the sliding window against the definition, entry by entry.
    QRandomGenerator random(20260329);
    for (int round = 0; round < 40; ++round) {
        QList<Trend::Entry> series;
        const int count = random.bounded(1, 120);
        for (int i = 0; i < count; ++i)
            series << Trend::Entry{QDate(2026, 2, 1).addDays(random.bounded(90)).startOfDay(kBerlin),
                                   random.bounded(200.0) - 20};
        const int window = random.bounded(1, 15);
        const DayRange range = chartDays(ChartRange::Month, day(4, 15), kBerlin);
        const Trend t = Trend::make(series, range, true, window, kBerlin);
        QList<Trend::Entry> sorted = series;
        std::stable_sort(sorted.begin(), sorted.end(), [](auto &a, auto &b) { return a.day < b.day; });
        QList<Trend::Entry> inRange;
        for (const Trend::Entry &e : sorted)
            if (range.contains(e.day))
                inRange << e;
        ASSERT_EQ(t.points.size(), inRange.size());
        for (qsizetype i = 0; i < inRange.size(); ++i) {
            EXPECT_EQ(t.points[i].day, inRange[i].day);
            EXPECT_EQ(t.points[i].value, inRange[i].value) << "same-day entries keep their order";
            EXPECT_NEAR(t.points[i].average, bruteAverage(sorted, inRange[i], window), 1e-9);
        }
    }
}

TEST(TrendModel, QuantilesMatchPythonsInclusiveQuartiles)
{
    EXPECT_EQ(Trend::quantile({}, 0.5), 0);
    EXPECT_EQ(Trend::quantile({4}, 0.25), 4);
    EXPECT_EQ(Trend::quantile({3, 1, 2}, 1), 3);

    QRandomGenerator random(7);
    QString script = QStringLiteral("import statistics\n");
    QList<QList<double>> lists;
    for (int i = 0; i < 30; ++i) {
        QList<double> values;
        const int n = random.bounded(2, 40);
        for (int j = 0; j < n; ++j)
            values << std::round(random.bounded(1000.0)) / 10 - 20;
        lists << values;
        QStringList texts;
        for (double v : values)
            texts << QString::number(v, 'g', 17);
        script += QStringLiteral("print(*['%1' % q for q in statistics.quantiles([%2], n=4, method='inclusive')])\n")
                      .arg(QStringLiteral("%.17g"), texts.join(QLatin1Char(',')));
    }
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), lists.size());
    for (qsizetype i = 0; i < lists.size(); ++i) {
        const QStringList q = lines[i].split(QLatin1Char(' '));
        ASSERT_EQ(q.size(), 3);
        EXPECT_NEAR(Trend::quantile(lists[i], 0.25), q[0].toDouble(), 1e-9) << i;
        EXPECT_NEAR(Trend::quantile(lists[i], 0.5), q[1].toDouble(), 1e-9) << i;
        EXPECT_NEAR(Trend::quantile(lists[i], 0.75), q[2].toDouble(), 1e-9) << i;
    }
}

TEST(TrendModel, NearestPointTakesTheEarlierOnATie)
{
    const Trend t = Trend::make(daily({1, 2, 3}), std::nullopt, true, 7, kBerlin);
    EXPECT_EQ(t.nearest(day(3, 30, 12))->day, day(3, 30)) << "midway between the 30th and the 31st";
    EXPECT_EQ(t.nearest(day(3, 30, 13))->day, day(3, 31));
    EXPECT_EQ(t.nearest(day(1, 1))->day, day(3, 29));
    EXPECT_FALSE(Trend{}.nearest(day(3, 1)));
    EXPECT_EQ(Trend::compactLabel(Trend::Standing::Above), "Higher");
    EXPECT_EQ(Trend::symbol(Trend::Standing::Above), "arrow.up");
    EXPECT_EQ(Trend::label(Trend::Standing::Worse), "Worse than usual");
}

TEST(ChartGeometry, ScaleMapsBothWaysAndGivesNoValueOutsideThePlot)
{
    ChartScale s{QRectF(10, 5, 200, 50), {100, 300}, {0, 10}};
    EXPECT_EQ(s.xPosition(100), 10);
    EXPECT_EQ(s.xPosition(300), 210);
    EXPECT_EQ(s.yPosition(0), 55);
    EXPECT_EQ(s.yPosition(10), 5);
    EXPECT_EQ(s.xValueAt(50), 150);
    EXPECT_FALSE(s.xValueAt(-1));
    EXPECT_FALSE(s.xValueAt(200.5));
    EXPECT_FALSE(s.xValueAt(std::numeric_limits<double>::quiet_NaN()));
    const ChartScale single{QRectF(0, 0, 100, 20), {5, 5}, {1, 1}};
    EXPECT_EQ(single.position(5, 1), QPointF(50, 10)) << "a domain of one value sits in the middle";
}

TEST(ChartGeometry, TheMonotoneLinePassesThroughItsPointsAndNeverLeavesTheirSpan)
{
    QRandomGenerator random(11);
    for (int round = 0; round < 200; ++round) {
        QList<QPointF> points;
        const int n = random.bounded(1, 30);
        double x = 0;
        for (int i = 0; i < n; ++i) {
            x += random.bounded(1, 20);
            // Non-negative values with many zeros and sudden jumps: where an ordinary spline
            // swings below the baseline.
            const double v = random.bounded(3) == 0 ? 0 : random.bounded(100.0);
            points << QPointF(x, 100 - v);
        }
        const QPainterPath path = monotonePath(points);
        ASSERT_EQ(path.elementCount(), n == 1 ? 1 : n == 2 ? 2 : 1 + 3 * (n - 1));
        if (n < 3)
            continue;
        for (int i = 0; i + 1 < n; ++i) {
            const QPointF p0 = path.elementAt(3 * i).operator QPointF();
            const QPointF c0 = path.elementAt(3 * i + 1).operator QPointF();
            const QPointF c1 = path.elementAt(3 * i + 2).operator QPointF();
            const QPointF p1 = path.elementAt(3 * i + 3).operator QPointF();
            EXPECT_EQ(p0, points[i]);
            EXPECT_EQ(p1, points[i + 1]);
            const double low = std::min(p0.y(), p1.y()) - 1e-9;
            const double high = std::max(p0.y(), p1.y()) + 1e-9;
            for (int k = 0; k <= 50; ++k) {
                const double t = k / 50.0;
                const double u = 1 - t;
                const double y = u * u * u * p0.y() + 3 * u * u * t * c0.y() + 3 * u * t * t * c1.y() + t * t * t * p1.y();
                const double cx = u * u * u * p0.x() + 3 * u * u * t * c0.x() + 3 * u * t * t * c1.x() + t * t * t * p1.x();
                ASSERT_TRUE(y >= low && y <= high) << "round " << round << " segment " << i << " t " << t;
                ASSERT_TRUE(cx >= p0.x() - 1e-9 && cx <= p1.x() + 1e-9);
            }
        }
    }
}

TEST(ChartGeometry, NearestIndexAndBubblePlacement)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(nearestIndex({}, 2));
    EXPECT_EQ(nearestIndex({1, 3}, 2), 0);
    EXPECT_EQ(nearestIndex({5, 1, 1}, 1), 1);
    EXPECT_EQ(nearestIndex({4, nan, 4.5}, 5), 2) << "a NaN never wins";
    EXPECT_EQ(nearestIndex({nan, 9, 7}, 6), 2) << "not even as the first";

    EXPECT_EQ(bubbleLeft(290, 300, 150), 150) << "near the right edge";
    EXPECT_EQ(bubbleLeft(10, 300, 150), 0);
    EXPECT_EQ(bubbleLeft(150, 300, 150), 75);
    EXPECT_EQ(bubbleLeft(150, 100, 150), 0) << "wider than the chart: from the left edge";
    EXPECT_EQ(bubbleLeft(120, 300, 0), 120) << "before it is measured";
    EXPECT_EQ(bubbleLeft(nan, 300, 150), 0);
}

TEST(ChartGeometry, SparklineLayers)
{
    const Trend t = Trend::make(daily({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 5}), std::nullopt, true, 7, kBerlin);
    const DayRange days{day(3, 21), day(3, 31, 23)};
    const QList<LifeMark> marks{{day(3, 25), "fork.knife", "After late dinners"}};
    const SparklineGeometry g = SparklineGeometry::make(t, marks, days, QSizeF(200, 54), std::nullopt, day(4, 1));
    ASSERT_TRUE(g.band);
    EXPECT_EQ(g.band->left(), 0);
    EXPECT_EQ(g.band->right(), 200);
    EXPECT_NEAR(g.band->top(), g.scale.yPosition(7.75), 1e-9);
    EXPECT_NEAR(g.band->bottom(), g.scale.yPosition(3.25), 1e-9);
    EXPECT_NEAR(*g.medianY, g.scale.yPosition(5.5), 1e-9);
    EXPECT_EQ(g.dots.size(), 11);
    ASSERT_EQ(g.marks.size(), 1);
    EXPECT_NEAR(g.marks[0].at.y(), 0.06 * 54, 1e-9) << "6 % of the range below its top";
    EXPECT_EQ(g.emphasis, g.dots.last());
    EXPECT_FALSE(g.picked);

    const SparklineGeometry picked = SparklineGeometry::make(t, {}, days, QSizeF(200, 54), day(3, 25, 12), day(4, 1));
    EXPECT_TRUE(picked.picked);
    EXPECT_EQ(picked.emphasis, picked.dots[4]) << "the 25th, the earlier of two equally near";

    // Without days, one point spans from its day to its day.
    const Trend one = Trend::make(daily({4}), std::nullopt, true, 7, kBerlin);
    const SparklineGeometry single = SparklineGeometry::make(one, {}, std::nullopt, QSizeF(100, 26), std::nullopt, day(4, 1));
    EXPECT_EQ(single.scale.x.low, single.scale.x.high);
    EXPECT_EQ(single.dots, (QList<QPointF>{QPointF(50, 13)}));

    const SparklineGeometry none = SparklineGeometry::make(Trend{}, {}, std::nullopt, QSizeF(100, 26), std::nullopt, day(4, 1));
    EXPECT_TRUE(none.dots.isEmpty());
    EXPECT_FALSE(none.emphasis);
    EXPECT_FALSE(none.band);
    EXPECT_FALSE(none.medianY);
}

TEST(ChartLabels, DayMonthLabelFollowsTheLocaleAndTheZone)
{
    const QLocale british(QLocale::English, QLocale::UnitedKingdom);
    const QString fifth = dayMonthLabel(QDateTime(QDate(2025, 3, 5), QTime(12, 0), kBerlin), kBerlin, british);
    EXPECT_TRUE(fifth.startsWith("Wed") && fifth.endsWith("5 Mar")) << qPrintable(fifth);
    EXPECT_FALSE(fifth.contains("2025")) << "no year";
    EXPECT_EQ(dayMonthLabel(QDateTime(QDate(2025, 3, 5), QTime(0, 0), kBerlin), kBerlin, british), fifth);
    EXPECT_EQ(dayMonthLabel(QDateTime(QDate(2025, 3, 5), QTime(23, 59), kBerlin), kBerlin, british), fifth);
    // 23:30 UTC on the 4th is already the 5th in Berlin.
    const QDateTime lateUtc(QDate(2025, 3, 4), QTime(23, 30), QTimeZone::utc());
    EXPECT_EQ(dayMonthLabel(lateUtc, kBerlin, british), fifth);
    const QString fourth = dayMonthLabel(lateUtc, QTimeZone::utc(), british);
    EXPECT_TRUE(fourth.startsWith("Tue") && fourth.endsWith("4 Mar")) << qPrintable(fourth);
    const QString american = dayMonthLabel(lateUtc, kBerlin, QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_TRUE(american.startsWith("Wed") && american.endsWith("Mar 5")) << qPrintable(american);
}
