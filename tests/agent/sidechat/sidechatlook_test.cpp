// The side chat's look: spectrum, gradients, the rim's and borders' bands, the edge tab, the
// orb's sparkles and the sweep.
#include "agent/sidechat/sidechatlook.h"

#include <QPainterPath>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace mivel {
namespace {

// The path an SVG path text of ours draws (M, L, C and Z commands only).
QPainterPath pathOf(const QString &svg)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    static const QRegularExpression token(QStringLiteral("[MLCZ]|-?[0-9.]+(?:e-?[0-9]+)?"));
    QStringList tokens;
    for (auto it = token.globalMatch(svg); it.hasNext();)
        tokens << it.next().captured();
    qsizetype i = 0;
    auto number = [&] { return tokens.at(i++).toDouble(); };
    while (i < tokens.size()) {
        const QString command = tokens.at(i++);
        if (command == QLatin1String("M")) {
            const double x = number();
            path.moveTo(x, number());
        } else if (command == QLatin1String("L")) {
            const double x = number();
            path.lineTo(x, number());
        } else if (command == QLatin1String("C")) {
            const double a = number(), b = number(), c = number(), d = number(), e = number();
            path.cubicTo(a, b, c, d, e, number());
        } else if (command == QLatin1String("Z")) {
            path.closeSubpath();
        }
    }
    return path;
}

TEST(SideChatLook, SpectrumClosesOnItsFirstColour)
{
    const QList<QColor> spectrum = SideChatLook::spectrum();
    ASSERT_EQ(spectrum.size(), 6);
    EXPECT_EQ(spectrum[0], QColor(0xF5, 0x9E, 0x0B));
    EXPECT_EQ(spectrum[1], QColor(0xEF, 0x44, 0x44));
    EXPECT_EQ(spectrum[2], QColor(0xEC, 0x48, 0x99));
    EXPECT_EQ(spectrum[3], QColor(0x0E, 0xA5, 0xE9));
    EXPECT_EQ(spectrum[4], QColor(0x10, 0xB9, 0x81));
    EXPECT_EQ(spectrum[5], spectrum[0]);
    const QList<SideChatLook::Stop> even = SideChatLook::evenStops(spectrum);
    EXPECT_DOUBLE_EQ(even[1].position, 0.2);
    EXPECT_DOUBLE_EQ(even[5].position, 1.0);
}

TEST(SideChatLook, ConicRunsClockwiseFromItsStart)
{
    // 210 degrees clockwise from 3 o'clock is 150 counter-clockwise; 0 stays 0.
    EXPECT_DOUBLE_EQ(SideChatLook::conic(210).angle, 150);
    EXPECT_DOUBLE_EQ(SideChatLook::conic(0).angle, 0);
    EXPECT_DOUBLE_EQ(SideChatLook::conicAngle(90 + 360), 270);
    EXPECT_DOUBLE_EQ(SideChatLook::conicAngle(-30), 30);
    const QList<SideChatLook::Stop> stops = SideChatLook::conic(210).stops;
    ASSERT_EQ(stops.size(), 6);
    // Counter-clockwise positions reversed: the second colour sits just clockwise of the start.
    EXPECT_EQ(stops[4].colour, SideChatLook::spectrum()[1]);
    EXPECT_DOUBLE_EQ(stops[4].position, 0.8);
    EXPECT_EQ(stops[0].colour, SideChatLook::spectrum()[0]);
    for (qsizetype i = 1; i < stops.size(); ++i)
        EXPECT_LT(stops[i - 1].position, stops[i].position);
}

TEST(SideChatLook, TheRimStaysInsideTheViewAtAnySize)
{
    for (const QSizeF size : {QSizeF(420, 640), QSizeF(420, 200), QSizeF(60, 50)}) {
        const QPainterPath band = pathOf(SideChatLook::rimPath(size, 22));
        const QRectF bounds = band.boundingRect();
        EXPECT_NEAR(bounds.left(), 0, 0.01);
        EXPECT_NEAR(bounds.top(), 0, 0.01);
        EXPECT_NEAR(bounds.right(), size.width(), 0.01);
        EXPECT_NEAR(bounds.bottom(), size.height(), 0.01);
        // The band covers the 1.3 points along each straight edge, not the inside.
        const double midX = size.width() / 2, midY = size.height() / 2;
        EXPECT_TRUE(band.contains(QPointF(midX, 0.65)));
        EXPECT_TRUE(band.contains(QPointF(size.width() - 0.65, midY)));
        EXPECT_FALSE(band.contains(QPointF(midX, 1.5)));
        EXPECT_FALSE(band.contains(QPointF(midX, midY)));
    }
}

TEST(SideChatLook, InnerBordersLieWithinTheEdge)
{
    const QPainterPath band = pathOf(SideChatLook::innerBorderPath({420, 600}, 22, 1));
    EXPECT_NEAR(band.boundingRect().left(), 0, 0.01);
    EXPECT_NEAR(band.boundingRect().bottom(), 600, 0.01);
    EXPECT_TRUE(band.contains(QPointF(200, 0.5)));
    EXPECT_FALSE(band.contains(QPointF(200, 1.2)));
    // The corner follows the radius: the very corner point is outside.
    EXPECT_FALSE(band.contains(QPointF(0.5, 0.5)));
}

TEST(SideChatLook, TheEdgeTabGrowsUnderThePointer)
{
    const SideChatLook::EdgeTab collapsed = SideChatLook::edgeTab(false);
    EXPECT_EQ(collapsed.inner, QSizeF(6, 160));
    EXPECT_EQ(collapsed.outer, QSizeF(16, 180));
    EXPECT_EQ(collapsed.radius, 4);
    const SideChatLook::EdgeTab expanded = SideChatLook::edgeTab(true);
    EXPECT_EQ(expanded.inner, QSizeF(38, 210));
    EXPECT_EQ(expanded.outer, QSizeF(46, 220));
    EXPECT_EQ(expanded.radius, 14);

    // Square on the leading side, rounded on the trailing one.
    const QPainterPath tab = pathOf(SideChatLook::edgeTabPath({38, 210}, 14));
    EXPECT_TRUE(tab.contains(QPointF(0.2, 0.2)));
    EXPECT_TRUE(tab.contains(QPointF(0.2, 209.8)));
    EXPECT_FALSE(tab.contains(QPointF(37.8, 0.2)));
    EXPECT_FALSE(tab.contains(QPointF(37.8, 209.8)));
    EXPECT_TRUE(tab.contains(QPointF(37.8, 105)));
    // A corner larger than half the width is held to it.
    const QPainterPath thin = pathOf(SideChatLook::edgeTabPath({6, 160}, 14));
    EXPECT_NEAR(thin.boundingRect().width(), 6, 0.01);
    const QPainterPath border = pathOf(SideChatLook::edgeTabBorderPath({38, 210}, 14, 1));
    EXPECT_TRUE(border.contains(QPointF(0.5, 105)));
    EXPECT_FALSE(border.contains(QPointF(19, 105)));
}

TEST(SideChatLook, SparklesSitOnTheGridAndScale)
{
    const QList<QRectF> at24 = SideChatLook::sparkles(24);
    ASSERT_EQ(at24.size(), 8);
    EXPECT_EQ(at24[0].center(), QPointF(8, 9));
    EXPECT_DOUBLE_EQ(at24[0].width(), 1.8);
    EXPECT_EQ(at24[3].center(), QPointF(10, 13));
    EXPECT_DOUBLE_EQ(at24[3].width(), 2.2);
    EXPECT_EQ(at24[7].center(), QPointF(17, 15));
    const QList<QRectF> at48 = SideChatLook::sparkles(48);
    for (qsizetype i = 0; i < at24.size(); ++i) {
        EXPECT_DOUBLE_EQ(at48[i].center().x(), 2 * at24[i].center().x());
        EXPECT_DOUBLE_EQ(at48[i].center().y(), 2 * at24[i].center().y());
        EXPECT_DOUBLE_EQ(at48[i].width(), 2 * at24[i].width());
    }
    EXPECT_DOUBLE_EQ(SideChatLook::haloOpacity(false), 0.45);
    EXPECT_DOUBLE_EQ(SideChatLook::haloOpacity(true), 0.8);
}

TEST(SideChatLook, TheSweepCrossesFromOutsideToBeyond)
{
    EXPECT_EQ(SideChatLook::sweepBand({420, 600}, false), QRectF(-260, -120, 170, 840));
    EXPECT_EQ(SideChatLook::sweepBand({420, 600}, true), QRectF(620, -120, 170, 840));
}

} // namespace
} // namespace mivel
