// The intake cards' motion: the reveal of found rows, the flight's geometry, the landing glow.
#include "intake/intakemotion.h"

#include "support/wait.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

namespace mivel::intake {
namespace {

TEST(FlyToCard, ShrinksMovesBlursAndFadesWithProgress)
{
    EXPECT_EQ(flyToCard(0), (Flight{1, 0, 0, 0, 1}));
    EXPECT_EQ(flyToCard(1), (Flight{0.6, 140, -70, 14, 0}));
    const Flight half = flyToCard(0.5);
    EXPECT_DOUBLE_EQ(half.scale, 0.8);
    EXPECT_DOUBLE_EQ(half.dx, 70);
    EXPECT_DOUBLE_EQ(half.dy, -35);
    EXPECT_DOUBLE_EQ(half.blur, 7);
    EXPECT_DOUBLE_EQ(half.opacity, 0.5);
    // A spring overshooting either end never makes a negative opacity or a mirrored card.
    EXPECT_EQ(flyToCard(-0.2), flyToCard(0));
    EXPECT_EQ(flyToCard(1.3), flyToCard(1));
    EXPECT_EQ(flyToCard(std::nan("")), flyToCard(0));
}

TEST(RowReveal, ShowsRowsOneAfterAnother)
{
    RowReveal reveal;
    QList<std::pair<int, qint64>> steps;
    QElapsedTimer clock;
    QObject::connect(&reveal, &RowReveal::revealedChanged, [&] { steps.append({reveal.revealed(), clock.elapsed()}); });
    clock.start();
    reveal.setTotal(4);
    EXPECT_EQ(reveal.revealed(), 0);
    ASSERT_TRUE(test::waitUntil([&] { return reveal.revealed() == 4; }, std::chrono::seconds(5)));
    ASSERT_EQ(steps.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(steps[i].first, i + 1);
        // Each row no sooner than its delay (the clock started a moment before the first wait).
        EXPECT_GE(steps[i].second, revealDelay(i).count() - 1) << i;
    }
    // More rows arriving go on from where the card is.
    reveal.setTotal(6);
    EXPECT_EQ(reveal.revealed(), 4);
    ASSERT_TRUE(test::waitUntil([&] { return reveal.revealed() == 6; }, std::chrono::seconds(5)));
    // A new reading with no rows starts over.
    reveal.setTotal(0);
    EXPECT_EQ(reveal.revealed(), 0);
}

TEST(RowReveal, AStillViewShowsEveryRowAtOnce)
{
    RowReveal reveal;
    reveal.setStill(true);
    reveal.setTotal(14);
    EXPECT_EQ(reveal.revealed(), 14);

    RowReveal moving;
    moving.setTotal(14);
    EXPECT_EQ(moving.revealed(), 0);
    moving.setStill(true);
    EXPECT_EQ(moving.revealed(), 14);
}

TEST(LandingGlow, GlowsOnEachChangeAfterItShows)
{
    LandingGlowState glow;
    glow.setDuration(std::chrono::milliseconds(40));
    const QDateTime landed(QDate(2026, 3, 5), QTime(9, 41), Qt::UTC);
    glow.setClock([&] { return landed; });
    QSignalSpy glows(&glow, &LandingGlowState::glow);
    // The count the card is made with is no landing.
    glow.setToken(3);
    glow.appeared();
    EXPECT_EQ(glows.size(), 0);
    EXPECT_FALSE(glow.glowing());
    EXPECT_FALSE(glow.landedAt().isValid());

    glow.setToken(4);
    EXPECT_EQ(glows.size(), 1);
    EXPECT_TRUE(glow.glowing());
    EXPECT_EQ(glow.landedAt(), landed);
    ASSERT_TRUE(test::waitUntil([&] { return !glow.glowing(); }, std::chrono::seconds(5)));
    glow.setToken(4);
    EXPECT_EQ(glows.size(), 1);
    glow.setToken(5);
    EXPECT_EQ(glows.size(), 2);
    // Shown again (a page scrolled back) is no landing either.
    glow.appeared();
    EXPECT_EQ(glows.size(), 2);
}

TEST(LandingGlow, GlowsOnceOnFirstShowingWhenAsked)
{
    LandingGlowState glow;
    glow.setOnAppear(true);
    QSignalSpy glows(&glow, &LandingGlowState::glow);
    glow.setToken(1);
    EXPECT_EQ(glows.size(), 0);
    glow.appeared();
    EXPECT_EQ(glows.size(), 1);
    EXPECT_TRUE(glow.landedAt().isValid());
    glow.appeared();
    EXPECT_EQ(glows.size(), 1);
}

// Asked to glow on appear with nothing landed yet (token 0), a card stays still when it shows,
// and glows at the first landing after.
TEST(LandingGlow, NothingLandedGivesNoGlowOnAppear)
{
    LandingGlowState glow;
    glow.setOnAppear(true);
    QSignalSpy glows(&glow, &LandingGlowState::glow);
    glow.appeared();
    EXPECT_EQ(glows.size(), 0);
    EXPECT_FALSE(glow.glowing());
    EXPECT_FALSE(glow.landedAt().isValid());
    glow.setToken(1);
    EXPECT_EQ(glows.size(), 1);
}

} // namespace
} // namespace mivel::intake
