// The backdrop item: drifts at most four times a second, and only while lively in an active
// window without reduced motion or a flat render; a slide redraws it in the new colours.
#include "auraitem.h"
#include "dashboard/aura.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace mivel {
namespace {

TEST(AuraItem, RunsOnlyWhenNothingStopsIt)
{
    struct Case {
        const char *name;
        bool lively, active, reduce, flat, running;
    };
    const QList<Case> cases{
        {"lively in an active window", true, true, false, false, true},
        {"calm", false, true, false, false, false},
        {"inactive window", true, false, false, false, false},
        {"reduced motion", true, true, true, false, false},
        {"flat render", true, true, false, true, false},
    };
    for (const Case &c : cases) {
        AuraItem aura;
        aura.setLively(c.lively);
        aura.setActive(c.active);
        aura.setReduceMotion(c.reduce);
        aura.setFlat(c.flat);
        EXPECT_EQ(aura.running(), c.running) << c.name;
    }
}

TEST(AuraItem, TicksAtMostFourTimesASecondAndNoneWhileCalm)
{
    AuraItem aura;
    aura.setPages({"today", "life"});
    QSignalSpy ticks(&aura, &AuraItem::ticked);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.count() >= 3; }, 10000));
    // Three ticks take at least three intervals, however loaded the machine.
    EXPECT_GE(clock.elapsed(), 3 * AuraItem::kTickMs - 20);
    aura.setLively(false);
    const int stopped = ticks.count();
    const QImage frozen = aura.fieldImage();
    QTest::qWait(3 * AuraItem::kTickMs);
    EXPECT_EQ(ticks.count(), stopped);
    EXPECT_EQ(aura.fieldImage(), frozen); // keeps its last frame
}

TEST(AuraItem, SlidingRedrawsInTheNextPagesColours)
{
    AuraItem aura;
    aura.setLively(false);
    aura.setPages({"today", "life"});
    aura.setHour(12);
    const QImage first = aura.fieldImage();
    aura.setPosition(1);
    EXPECT_NE(aura.fieldImage(), first);
    // Position 1 over [today, life] is life's palette.
    aura.setPages({"life"});
    aura.setPosition(0);
    const QImage lifeOnly = aura.fieldImage();
    aura.setPages({"today", "life"});
    aura.setPosition(1);
    EXPECT_EQ(aura.fieldImage(), lifeOnly);
}

// The grain is an overlay at 3%: over black and white it leaves them as they are; over a middle
// grey it shows, a little lighter in places and a little darker in others, never far.
TEST(AuraItem, TheGrainOverlaysTheFieldAndLeavesBlackAndWhite)
{
    struct Case {
        const char *name;
        int field;
        int lowest, highest; // the picture's range of grey after the grain
    };
    const Case cases[] = {
        {"black", 0, 0, 0},
        {"white", 255, 255, 255},
        {"middle grey", 128, 124, 132}, // 3 % of the way to black or white at most
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage picture(200, 120, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(c.field, c.field, c.field));
        {
            QPainter painter(&picture);
            AuraItem::drawGrain(&painter, QRectF(picture.rect()));
        }
        int lowest = 255, highest = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb p = picture.pixel(x, y);
                lowest = std::min({lowest, qRed(p), qGreen(p), qBlue(p)});
                highest = std::max({highest, qRed(p), qGreen(p), qBlue(p)});
            }
        EXPECT_GE(lowest, c.lowest);
        EXPECT_LE(highest, c.highest);
        if (c.field == 128) {
            EXPECT_LT(lowest, 128) << "dark grain darkens";
            EXPECT_GT(highest, 128) << "light grain lightens";
        }
    }
}

} // namespace
} // namespace mivel
