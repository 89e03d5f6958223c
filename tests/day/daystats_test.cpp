// A day's work statistics from screen sessions: overlaps counted once, focus stretches only of
// 25 minutes and more without a distraction between, app switches, the wall-clock hours on the
// day the clocks go back, and the run of work days: one per local date, the last cut at the end
// time, a day of a minute or less with no statistics.
#include "day/daystats.h"
#include "proactive/distractions.h"

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::day;

namespace {

const QTimeZone kBerlin("Europe/Berlin");

QDateTime at(int d, int h, int m = 0, int month = 3)
{
    return QDateTime(QDate(2026, month, d), QTime(h, m), kBerlin);
}

MemorySession session(const char *app, QDateTime start, QDateTime end, std::optional<QString> url = std::nullopt,
                      std::optional<QString> document = std::nullopt)
{
    MemorySession s;
    s.app = QString::fromUtf8(app);
    s.desktopId = QString::fromUtf8(app) + QStringLiteral(".desktop");
    s.start = start;
    s.end = end;
    s.url = std::move(url);
    s.document = std::move(document);
    return s;
}

TEST(DayStats, ActiveFocusDistractionSwitchesAndItems)
{
    const QList<MemorySession> sessions = {
        session("code", at(10, 9), at(10, 9, 20), std::nullopt, QStringLiteral("/home/u/mivel/main.cpp")),
        session("code", at(10, 9, 10), at(10, 9, 30)), // overlaps the first by ten minutes
        session("term", at(10, 9, 31), at(10, 9, 40)), // one minute later: the same stretch
        session("firefox", at(10, 9, 40), at(10, 9, 50), QStringLiteral("https://www.youtube.com/watch?v=1")),
        session("code", at(10, 9, 50), at(10, 10, 10)), // 20 min alone: no focus
        session("code", at(10, 23, 50), at(11, 0, 30)), // cut at the day's end
    };
    const DayStats s = computeStats(sessions, at(10, 0), at(11, 0), defaultDistractions(), kBerlin);
    EXPECT_EQ(s.active, (30 + 9 + 10 + 20 + 10) * 60.0);
    EXPECT_EQ(s.focus, 40 * 60.0); // 9:00 to 9:40, the minute between included
    EXPECT_EQ(s.longestFocus, 40 * 60.0);
    EXPECT_EQ(s.distracted, 10 * 60.0);
    EXPECT_EQ(s.switches, 3); // code → term → firefox → code
    ASSERT_FALSE(s.apps.isEmpty());
    EXPECT_EQ(s.apps[0].name, QStringLiteral("code"));
    EXPECT_EQ(s.apps[0].seconds, 60 * 60.0);
    EXPECT_EQ(s.apps[0].bundleID, QStringLiteral("code.desktop"));
    ASSERT_EQ(s.projects.size(), 1);
    EXPECT_EQ(s.projects[0].name, QStringLiteral("mivel"));
    ASSERT_EQ(s.distractions.size(), 1);
    EXPECT_EQ(s.distractions[0].name, QStringLiteral("www.youtube.com"));
    EXPECT_EQ(s.hours[9], 59 * 60.0);
    EXPECT_EQ(s.hours[10], 10 * 60.0);
    EXPECT_EQ(s.hours[23], 10 * 60.0);
}

TEST(DayStats, TheRepeatedHourOfAutumnAddsUpOnItsWallClockHour)
{
    // 25 October 2026: 03:00 CEST → 02:00 CET; 01:30 to 03:30 wall time is three real hours.
    const QDateTime from = at(25, 1, 30, 10);
    const QDateTime to = at(25, 3, 30, 10);
    ASSERT_EQ(from.secsTo(to), 3 * 3600);
    const DayStats s = computeStats({session("code", from, to)}, at(25, 0, 0, 10), at(26, 0, 0, 10), {}, kBerlin);
    EXPECT_EQ(s.hours[1], 1800.0);
    EXPECT_EQ(s.hours[2], 7200.0);
    EXPECT_EQ(s.hours[3], 1800.0);
    EXPECT_EQ(s.active, 3 * 3600.0);
}

TEST(WorkDays, OnePerLocalDateTheLastCutAtTheEndAndQuietDaysEmpty)
{
    QList<std::pair<QDateTime, QDateTime>> asked;
    SessionReader read = [&](const QDateTime &from, const QDateTime &to) -> std::optional<QList<MemorySession>> {
        asked << std::pair{from, to};
        if (from.date() == QDate(2026, 3, 28))
            return QList<MemorySession>{session("code", from.addSecs(3600), from.addSecs(3660))}; // 60 s: none
        if (from.date() == QDate(2026, 3, 27))
            return std::nullopt; // the memory couldn't be read
        return QList<MemorySession>{session("code", from.addSecs(3600), from.addSecs(7200))};
    };
    // Seven days ending on the Monday after the clocks went forward (29 March).
    const QList<WorkDay> days = lastDays(7, at(30, 10), read, {}, kBerlin);
    ASSERT_EQ(days.size(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(days[i].day, at(24 + i, 0)) << i;
        EXPECT_EQ(asked[i].first, at(24 + i, 0)) << i;
    }
    EXPECT_EQ(asked[5].second, at(30, 0)); // the 23-hour Sunday ends at Monday's midnight
    EXPECT_EQ(asked[6].second, at(30, 10));
    EXPECT_FALSE(days[3].stats); // unreadable
    EXPECT_FALSE(days[4].stats); // a minute only
    ASSERT_TRUE(days[6].stats);
    EXPECT_EQ(days[6].stats->active, 3600.0);
}

} // namespace
