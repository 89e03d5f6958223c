// The day clock: a wake from sleep and a change of zone or day tell the dashboard and the
// bento that today moved, which their monotonic midnight timers never see; nothing else does.
#include "dashboard/dayclock.h"

#include "platform/sessionwatch.h"

#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace mivel {
namespace {

class FakeSession final : public SessionWatch
{
public:
    void start() override {}
    void sleep(bool sleeping) { setSleeping(sleeping); }
};

TEST(DayClock, AWakeFromSleepMovesTheDay)
{
    FakeSession session;
    QDateTime now(QDate(2026, 12, 1), QTime(23, 50), QTimeZone("Europe/Berlin"));
    DayClock clock(&session, [&] { return now; });
    QSignalSpy moved(&clock, &DayClock::moved);
    session.sleep(true);
    EXPECT_EQ(moved.size(), 0);
    // Seven hours later by the wall clock; the timers stood still meanwhile.
    now = now.addSecs(7 * 3600);
    session.sleep(false);
    EXPECT_EQ(moved.size(), 1);
    // Nothing changed since: the minute's look is quiet.
    clock.check();
    EXPECT_EQ(moved.size(), 1);
}

TEST(DayClock, ANewDayOrOffsetSeenByTheMinutesLookMovesTheDay)
{
    QDateTime now(QDate(2026, 12, 1), QTime(12, 0), QTimeZone("Europe/Berlin"));
    DayClock clock(nullptr, [&] { return now; });
    QSignalSpy moved(&clock, &DayClock::moved);
    now = now.addSecs(60);
    clock.check();
    EXPECT_EQ(moved.size(), 0);
    // Flown to New York: the same instant is another offset (and, at 02:00 in Berlin, another day).
    now = now.toTimeZone(QTimeZone("America/New_York"));
    clock.check();
    EXPECT_EQ(moved.size(), 1);
    now = QDateTime(QDate(2026, 12, 2), QTime(0, 0, 30), QTimeZone("America/New_York"));
    clock.check();
    EXPECT_EQ(moved.size(), 2);
    clock.check();
    EXPECT_EQ(moved.size(), 2);
}

} // namespace
} // namespace mivel
