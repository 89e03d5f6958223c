#include "app/busyday.h"
#include "app/wallclock.h"

#include <gtest/gtest.h>

using namespace mivel;

namespace {

const QTimeZone rome("Europe/Rome");

// Shaped like the brief's calendar event: the test reads only start, end, allDay and busy.
struct Event {
    QString title;
    QDateTime start;
    QDateTime end;
    bool allDay = false;
    bool busy = true;
};

struct Profile {
    int workStart = 9;
    int workEnd = 18;
};

QDateTime at(QDate day, int h, int m = 0)
{
    return QDateTime(day, QTime(h, m), rome);
}

QDateTime utc(QDate day, int h, int m = 0)
{
    return QDateTime(day, QTime(h, m), Qt::UTC);
}

} // namespace

TEST(WallClock, ResolvesDaylightSavingGapsAndOverlaps)
{
    struct Case {
        const char *zone;
        QDate date;
        QTime time;
        QDateTime expected;
    };
    const Case cases[] = {
        {"Europe/Rome", {2026, 3, 5}, {9, 0}, utc({2026, 3, 5}, 8)},
        {"Europe/Rome", {2026, 7, 5}, {9, 0}, utc({2026, 7, 5}, 7)},
        // Clocks jump from 2:00 to 3:00: 2:00 and 2:30 don't exist; 3:00 comes next.
        {"Europe/Rome", {2026, 3, 29}, {2, 0}, utc({2026, 3, 29}, 1)},
        {"Europe/Rome", {2026, 3, 29}, {2, 30}, utc({2026, 3, 29}, 1)},
        {"Europe/Rome", {2026, 3, 29}, {3, 0}, utc({2026, 3, 29}, 1)},
        // Clocks go back from 3:00 to 2:00: 2:30 happens twice; the first is taken.
        {"Europe/Rome", {2026, 10, 25}, {2, 30}, utc({2026, 10, 25}, 0, 30)},
        {"Europe/Rome", {2026, 10, 25}, {3, 0}, utc({2026, 10, 25}, 2)},
        // A half-hour change: 2:15 doesn't exist, the clocks show 2:30 next.
        {"Australia/Lord_Howe", {2026, 10, 4}, {2, 15}, utc({2026, 10, 3}, 15, 30)},
        {"UTC", {2026, 3, 29}, {2, 0}, utc({2026, 3, 29}, 2)},
    };
    for (const Case &c : cases) {
        const auto got = wallClockTime(c.date, c.time, QTimeZone(c.zone));
        ASSERT_TRUE(got) << c.zone;
        EXPECT_EQ(got->toUTC(), c.expected) << c.zone << " " << c.date.toString(Qt::ISODate).toStdString() << " "
                                            << c.time.toString().toStdString() << " got "
                                            << got->toUTC().toString(Qt::ISODate).toStdString();
    }
    EXPECT_FALSE(wallClockTime({2026, 3, 5}, QTime(24, 0), rome));
    EXPECT_FALSE(wallClockTime({}, QTime(9, 0), rome));
}

TEST(BusyWorkday, MoreThanSixtyPercentOfWorkingHours)
{
    const QDate d(2026, 3, 5);
    struct Case {
        const char *name;
        std::vector<Event> events;
        Profile profile;
        bool busy;
    };
    const std::vector<Case> cases = {
        {"exactly 0.6", {{"a", at(d, 9), at(d, 14, 24)}}, {}, false},
        {"one minute more", {{"a", at(d, 9), at(d, 14, 25)}}, {}, true},
        {"overlaps are not merged", {{"a", at(d, 9), at(d, 12, 30)}, {"b", at(d, 9), at(d, 12, 30)}}, {}, true},
        {"all-day never counts", {{"a", at(d, 0), at(d.addDays(1), 0), true, true}}, {}, false},
        {"free never counts", {{"a", at(d, 9), at(d, 18), false, false}}, {}, false},
        // 7:00-10:00 adds only its hour inside the window: 1 h + 4 h 24 min is exactly 0.6.
        {"clipped to the window", {{"a", at(d, 7), at(d, 10)}, {"b", at(d, 10), at(d, 14, 24)}}, {}, false},
        {"spans the window", {{"a", at(d, 6), at(d, 20)}}, {}, true},
        {"other day", {{"a", at(d.addDays(1), 9), at(d.addDays(1), 18)}}, {}, false},
        {"reversed event adds nothing", {{"a", at(d, 18), at(d, 9)}, {"b", at(d, 9), at(d, 14, 24)}}, {}, false},
        {"empty list", {}, {}, false},
        {"equal hours", {{"a", at(d, 0), at(d, 23)}}, {9, 9}, false},
        {"reversed hours", {{"a", at(d, 0), at(d, 23)}}, {18, 9}, false},
        {"no such hour", {{"a", at(d, 0), at(d, 23)}}, {9, 25}, false},
        {"negative hour", {{"a", at(d, 0), at(d, 23)}}, {-1, 18}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isBusyWorkday(c.events, c.profile, at(d, 15), rome), c.busy) << c.name;
}

TEST(BusyWorkday, TheDayIsTheOneInTheGivenZone)
{
    const QDate d(2026, 3, 5);
    const std::vector<Event> full{{"a", at(d, 9), at(d, 18)}};
    EXPECT_TRUE(isBusyWorkday(full, Profile{}, utc(d, 22, 30), rome));  // 23:30 in Rome
    EXPECT_FALSE(isBusyWorkday(full, Profile{}, utc(d, 23, 30), rome)); // already the 6th there
}

TEST(BusyWorkday, WindowAcrossDaylightSavingChanges)
{
    // Hours 2 to 12 on the day clocks jump 2:00 -> 3:00: the window is 3:00-12:00, 9 hours.
    const QDate spring(2026, 3, 29);
    const Profile early{2, 12};
    EXPECT_FALSE(isBusyWorkday(std::vector<Event>{{"a", utc(spring, 1), utc(spring, 6, 24)}}, early, at(spring, 12), rome));
    EXPECT_TRUE(isBusyWorkday(std::vector<Event>{{"a", utc(spring, 1), utc(spring, 6, 25)}}, early, at(spring, 12), rome));

    // Hours 2 to 3 on the day clocks go back 3:00 -> 2:00: from the first 2:00 to 3:00 is 2 hours.
    const QDate autumn(2026, 10, 25);
    const Profile night{2, 3};
    EXPECT_TRUE(isBusyWorkday(std::vector<Event>{{"a", utc(autumn.addDays(-1), 23), utc(autumn, 1, 13)}}, night,
                              at(autumn, 12), rome));
    EXPECT_FALSE(isBusyWorkday(std::vector<Event>{{"a", utc(autumn.addDays(-1), 23), utc(autumn, 1, 11)}}, night,
                               at(autumn, 12), rome));
}
