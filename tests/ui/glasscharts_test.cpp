#include "ui/glasscharts.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace mivel {
namespace {

using Anchor = GlassCharts::Anchor;

QList<int> partsOf(const QList<GlassCharts::Bar> &bars)
{
    QList<int> parts;
    for (const auto &b : bars)
        parts.append(b.part);
    return parts;
}

TEST(GlassColumn, StackOrderFollowsTheAnchor)
{
    const QList<double> values{2, 3, 4};
    // Standing: the first part at the bottom, so top to bottom C, B, A.
    EXPECT_EQ(partsOf(GlassCharts::columnBars(values, 9, 180, 14, Anchor::Bottom)), (QList<int>{2, 1, 0}));
    // Hanging: A at the top.
    EXPECT_EQ(partsOf(GlassCharts::columnBars(values, 9, 180, 14, Anchor::Top)), (QList<int>{0, 1, 2}));
}

TEST(GlassColumn, BarHeightsAndCorners)
{
    // scale = 180 / 9 = 20 points per unit; each bar gives 3 points to the gap.
    const auto bars = GlassCharts::columnBars({2, 0.1, 4.5}, 9, 180, 14, Anchor::Top);
    ASSERT_EQ(bars.size(), 3);
    EXPECT_DOUBLE_EQ(bars[0].height, 37);
    EXPECT_DOUBLE_EQ(bars[0].radius, 7); // half the width
    EXPECT_DOUBLE_EQ(bars[1].height, 2); // 2 - 3 is under 5: drawn 2 high
    EXPECT_DOUBLE_EQ(bars[1].radius, 1);
    // Parts adding up to `top` fill the column up to 3 points short of its end.
    double total = 0;
    for (const auto &b : bars)
        total += b.height;
    total += 3 * (bars.size() - 1);
    EXPECT_DOUBLE_EQ(total, 2 + 87 + 37 + 6);
}

TEST(GlassColumn, LeavesOutPartsThatAreNotPositive)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(GlassCharts::columnBars({0, -3, nan}, 5, 100, 10, Anchor::Bottom).isEmpty());
    EXPECT_EQ(partsOf(GlassCharts::columnBars({0, 1, -1, 2}, 5, 100, 10, Anchor::Top)), (QList<int>{1, 3}));
    // A top of 0 counts as 0.0001: no division by zero.
    const auto huge = GlassCharts::columnBars({1}, 0, 100, 10, Anchor::Top);
    ASSERT_EQ(huge.size(), 1);
    EXPECT_TRUE(std::isfinite(huge[0].height));
}

TEST(GlassDial, ArcNeedleAndGlow)
{
    const auto empty = GlassCharts::dial(0, true);
    EXPECT_DOUBLE_EQ(empty.fraction, 0.005); // still a short arc
    EXPECT_NEAR(empty.trackStart, 133.2, 1e-9);
    EXPECT_NEAR(empty.trackSweep, 273.6, 1e-9);
    EXPECT_NEAR(empty.valueSweep, 273.6 * 0.005, 1e-9);
    EXPECT_TRUE(GlassCharts::dial(0.8, true).hot);
    EXPECT_FALSE(GlassCharts::dial(0.7, true).hot);
    EXPECT_NEAR(GlassCharts::dial(1, true).needleAngle, 137, 1e-9);
    EXPECT_NEAR(GlassCharts::dial(0.5, true).needleAngle, 0, 1e-9);
    // Before the entrance: an empty arc and the needle 137 degrees to the left.
    const auto before = GlassCharts::dial(0.8, false);
    EXPECT_EQ(before.valueSweep, 0);
    EXPECT_NEAR(before.needleAngle, -137, 1e-9);
    EXPECT_TRUE(before.hot);
    EXPECT_DOUBLE_EQ(GlassCharts::dial(7, true).fraction, 1);
    EXPECT_TRUE(GlassCharts::dialArc(100, 133.2, 0, 8).isEmpty());
    // The arc stays on its circle: within the line's half width of the square.
    const QRectF bounds = GlassCharts::dialArc(100, 133.2, 273.6, 8).boundingRect();
    EXPECT_GE(bounds.left(), -4.01);
    EXPECT_LE(bounds.right(), 104.01);
    EXPECT_LT(bounds.bottom(), 100); // open at the bottom
}

TEST(GlowLine, PointsSpreadAndScale)
{
    const auto line = GlassCharts::line({0, 10, 5}, 216, 100);
    EXPECT_DOUBLE_EQ(line.plotHeight, 62);
    ASSERT_EQ(line.points.size(), 3);
    EXPECT_EQ(line.points[0], QPointF(8, 62));        // 0 on the baseline
    EXPECT_EQ(line.points[2].x(), 208);                // 8 ... width - 8
    EXPECT_NEAR(line.points[1].y(), 0.2 * 62, 1e-9);   // the largest value at 0.2 h
    EXPECT_NEAR(line.points[2].y(), 62 - 0.4 * 62, 1e-9);
}

TEST(GlowLine, EveryValueStaysInsideTheChart)
{
    struct Case {
        const char *why;
        QList<double> values;
    } cases[] = {
        {"one value", {5}},
        {"negative values", {-4, 3, -8, 6, 2}},
        {"all negative", {-4, -1, -8}},
        {"all zero", {0, 0, 0}},
        {"not finite", {1, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}},
        {"huge", {1e300, -1e300}},
    };
    for (const Case &c : cases) {
        const auto line = GlassCharts::line(c.values, 300, 140);
        for (const QPointF &p : line.points) {
            EXPECT_TRUE(std::isfinite(p.y())) << c.why;
            EXPECT_GE(p.x(), 0) << c.why;
            EXPECT_LE(p.x(), 300) << c.why;
            EXPECT_GE(p.y(), 0.2 * line.plotHeight - 1e-6) << c.why;
            EXPECT_LE(p.y(), line.plotHeight + 1e-6) << c.why;
        }
    }
    // The lowest negative value sits on the baseline, the highest at 0.2 h.
    const auto mixed = GlassCharts::line({-4, 3, -8, 6, 2}, 300, 100);
    EXPECT_NEAR(mixed.points[2].y(), 62, 1e-9);
    EXPECT_NEAR(mixed.points[3].y(), 0.2 * 62, 1e-9);
    // All zero: every point on the baseline; one value: one point at x = 8.
    for (const QPointF &p : GlassCharts::line({0, 0, 0}, 300, 100).points)
        EXPECT_DOUBLE_EQ(p.y(), 62);
    EXPECT_EQ(GlassCharts::line({5}, 300, 100).points.first().x(), 8);
    EXPECT_TRUE(GlassCharts::line({}, 300, 100).points.isEmpty());
}

TEST(GlowLine, SmoothPathThroughThePoints)
{
    EXPECT_TRUE(GlassCharts::smoothPath({}).isEmpty());
    EXPECT_EQ(GlassCharts::svgPath(GlassCharts::smoothPath({QPointF(8, 10)})), QStringLiteral("M8 10"));
    EXPECT_EQ(GlassCharts::svgPath(GlassCharts::smoothPath({QPointF(8, 10), QPointF(20, 4)})), QStringLiteral("M8 10 L20 4"));
    // Catmull-Rom: P(k) + (P(k+1) - P(k-1)) / 6, indices clamped at the ends.
    const QList<QPointF> p{QPointF(0, 0), QPointF(6, 6), QPointF(12, 0)};
    EXPECT_EQ(GlassCharts::svgPath(GlassCharts::smoothPath(p)), QStringLiteral("M0 0 C1 1 4 6 6 6 C8 6 11 1 12 0"));
    // The area closes down to the baseline.
    EXPECT_EQ(GlassCharts::svgPath(GlassCharts::areaPath({QPointF(8, 10), QPointF(20, 4)}, 62)),
              QStringLiteral("M8 10 L20 4 L20 62 L8 62 Z"));
}

TEST(GlowLine, HoveredPointAcrossTheFullWidth)
{
    EXPECT_EQ(GlassCharts::hoverIndex(150, 300, 5), 2); // the middle
    EXPECT_EQ(GlassCharts::hoverIndex(300, 300, 5), 4); // the right edge
    EXPECT_EQ(GlassCharts::hoverIndex(0, 300, 5), 0);
    EXPECT_EQ(GlassCharts::hoverIndex(400, 300, 5), 4);
    EXPECT_EQ(GlassCharts::hoverIndex(-20, 300, 5), 0);
    EXPECT_EQ(GlassCharts::hoverIndex(50, 100, 2), 1); // halves round away from zero
    EXPECT_FALSE(GlassCharts::hoverIndex(50, 100, 1));
    EXPECT_FALSE(GlassCharts::hoverIndex(50, 100, 0));
}

TEST(GlowLine, LabelStaysInsideTheChart)
{
    // Usually 60 left of and 18 above the last point.
    EXPECT_EQ(GlassCharts::labelCentre({QPointF(400, 80)}, 50, 500), QPointF(340, 62));
    EXPECT_EQ(GlassCharts::labelCentre({QPointF(400, 20)}, 50, 500), QPointF(340, 10));
    // A single value sits at x = 8: the label no longer hangs off the left edge.
    EXPECT_EQ(GlassCharts::labelCentre({QPointF(8, 40)}, 50, 300), QPointF(25, 22));
    // A chart narrower than its label centres it.
    EXPECT_EQ(GlassCharts::labelCentre({QPointF(30, 40)}, 80, 40), QPointF(20, 22));
}

// A week far above this one: the line climbs under the label, which goes above it.
TEST(GlowLine, LabelStaysOffTheLine)
{
    const GlassCharts::Line line = GlassCharts::line({2, 3, 9, 1}, 400, 210);
    const QPointF centre = GlassCharts::labelCentre(line.points, 90, 400);
    const double halfWidth = 45, halfHeight = 8;
    const QRectF label(centre.x() - halfWidth, centre.y() - halfHeight, 2 * halfWidth, 2 * halfHeight);
    const QPainterPath outline = GlassCharts::strokeOutline(GlassCharts::smoothPath(line.points), 3.5);
    EXPECT_FALSE(outline.intersects(label)) << centre.x() << "," << centre.y();
    EXPECT_GE(centre.y(), 10);
}

} // namespace
} // namespace mivel
