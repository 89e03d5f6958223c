// The presence tests: the screen lock from the session watch and the user's activity from the
// lock and the idle time, as a table, and against the session watch and idle doubles.
#include "platform/fakeidletime.h"
#include "platform/fakesessionwatch.h"
#include "proactive/presence.h"
#include "support/coro.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mivel;

TEST(Presence, ActiveRule)
{
    struct Case {
        bool locked;
        std::optional<double> idle;
        bool active;
    };
    const Case cases[] = {
        {false, 0.0, true},
        {false, 119.9, true},
        {false, 120.0, false}, // from 120 seconds on the user is away
        {false, 3600.0, false},
        {true, 0.0, false}, // a locked screen: away even right after a key press
        {true, std::nullopt, false},
        {false, std::nullopt, true}, // the desktop doesn't say: taken as here
        {false, std::numeric_limits<double>::quiet_NaN(), true},
        {false, std::numeric_limits<double>::infinity(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Presence::active(c.locked, c.idle), c.active)
            << "locked " << c.locked << " idle " << (c.idle ? *c.idle : -1);
}

TEST(Presence, AsksTheSessionAndTheIdleTimeEachTime)
{
    FakeSessionWatch session;
    FakeIdleTime idle;
    const Presence presence(&session, &idle);

    idle.seconds = 5;
    EXPECT_FALSE(presence.screenIsLocked());
    EXPECT_TRUE(test::await(presence.userIsActive()));

    session.lock(true);
    EXPECT_TRUE(presence.screenIsLocked());
    const int asked = idle.asked;
    EXPECT_FALSE(test::await(presence.userIsActive()));
    EXPECT_EQ(idle.asked, asked) << "a locked screen needs no idle time";

    session.lock(false);
    idle.seconds = 300;
    EXPECT_FALSE(test::await(presence.userIsActive()));
}

TEST(Presence, WithoutASessionWatchOnlyTheIdleTimeCounts)
{
    FakeIdleTime idle;
    const Presence presence(nullptr, &idle);
    EXPECT_FALSE(presence.screenIsLocked());
    idle.seconds = 10;
    EXPECT_TRUE(test::await(presence.userIsActive()));
    idle.seconds = 121;
    EXPECT_FALSE(test::await(presence.userIsActive()));

    const Presence nothing(nullptr, nullptr);
    EXPECT_FALSE(nothing.screenIsLocked());
    EXPECT_TRUE(test::await(nothing.userIsActive()));
}
