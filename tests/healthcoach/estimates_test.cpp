// Tonight's estimate for tomorrow as a table: the default 07:30 start, the usual start (and its
// 5:00 floor), an early first event (all-day ones and those from 11:00 never count; a 04:30
// flight still gets a wake time before it), a short night, the sleep coach's need with a third of
// the debt (at most 0.75 h, nothing under 0.25 h), a non-finite need read as absent, and after
// midnight the same morning's wake time; the wall-clock placing of minutes on DST days.
#include "healthcoach/estimates.h"

#include "support/coro.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mivel;
using namespace mivel::day;

namespace {

const QTimeZone kBerlin("Europe/Berlin");

QDateTime at(const char *text)
{
    const QDateTime parsed = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    return QDateTime(parsed.date(), parsed.time(), kBerlin);
}

TripClock clock24()
{
    TripClock clock;
    clock.zone = kBerlin;
    clock.locale = QLocale::c();
    clock.hours = HourCycle::TwentyFour;
    return clock;
}

brief::Event event(const char *title, const char *start, bool allDay = false)
{
    brief::Event e;
    e.title = QString::fromUtf8(title);
    e.start = at(start);
    e.end = e.start.addSecs(1800);
    e.allDay = allDay;
    return e;
}

TEST(Evening, TheWakeTimeHoursBedtimeAndReason)
{
    const QDateTime evening21 = at("2026-03-10T21:00:00");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char *name;
        EveningInputs in;
        QDateTime now;
        const char *wake;
        double hours;
        const char *bedtime;
        const char *reason;
    } cases[] = {
        {"nothing known", {}, evening21, "2026-03-11T07:30:00", 8, "2026-03-10T23:15:00", "a 7:30 start"},
        {"usual start 9:00", {{}, 540}, evening21, "2026-03-11T08:15:00", 8, "2026-03-11T00:00:00",
         "you usually start around 09:00"},
        {"usual start 5:30", {{}, 330}, evening21, "2026-03-11T05:00:00", 8, "2026-03-10T20:45:00",
         "you usually start around 05:30"},
        {"standup at 8:00", {{event("Standup", "2026-03-11T08:00:00")}, 540}, evening21, "2026-03-11T06:45:00", 8,
         "2026-03-10T22:30:00", "Standup at 08:00"},
        {"first event at 6:00", {{event("Train", "2026-03-11T06:00:00")}}, evening21, "2026-03-11T05:00:00", 8,
         "2026-03-10T20:45:00", "Train at 06:00"},
        {"a 04:30 flight", {{event("Flight", "2026-03-11T04:30:00")}}, evening21, "2026-03-11T03:15:00", 8,
         "2026-03-10T19:00:00", "Flight at 04:30"},
        {"10:59 counts", {{event("Review", "2026-03-11T10:59:00")}, 660}, evening21, "2026-03-11T09:44:00", 8,
         "2026-03-11T01:29:00", "Review at 10:59"},
        {"11:00 doesn't", {{event("Lunch", "2026-03-11T11:00:00")}, 660}, evening21, "2026-03-11T10:15:00", 8,
         "2026-03-11T02:00:00", "you usually start around 11:00"},
        {"all-day never counts", {{event("Holiday", "2026-03-11T00:00:00", true)}}, evening21, "2026-03-11T07:30:00", 8,
         "2026-03-10T23:15:00", "a 7:30 start"},
        {"10:30 is later than 7:30", {{event("Call", "2026-03-11T10:30:00")}}, evening21, "2026-03-11T07:30:00", 8,
         "2026-03-10T23:15:00", "a 7:30 start"},
        {"short night", {{}, std::nullopt, std::nullopt, 6.5}, evening21, "2026-03-11T07:30:00", 8.5,
         "2026-03-10T22:45:00", "a 7:30 start, and catching up on a short night"},
        {"exactly seven hours", {{}, std::nullopt, std::nullopt, 7.0}, evening21, "2026-03-11T07:30:00", 8,
         "2026-03-10T23:15:00", "a 7:30 start"},
        {"small debt", {{}, std::nullopt, SleepNeed{7.5, 0.6}}, evening21, "2026-03-11T07:30:00", 7.5,
         "2026-03-10T23:45:00", "a 7:30 start"},
        {"debt 1.5", {{}, std::nullopt, SleepNeed{7.5, 1.5}}, evening21, "2026-03-11T07:30:00", 8.0,
         "2026-03-10T23:15:00", "a 7:30 start, and paying back some of the 1 h 30 the week owes"},
        // The debt as the sleep card writes it: minutes without a leading zero.
        {"debt 1.1", {{}, std::nullopt, SleepNeed{7.5, 1.1}}, evening21, "2026-03-11T07:30:00", 7.5 + 1.1 / 3,
         "2026-03-10T23:23:00", "a 7:30 start, and paying back some of the 1 h 6 the week owes"},
        {"debt 3", {{}, std::nullopt, SleepNeed{7.5, 3}}, evening21, "2026-03-11T07:30:00", 8.25,
         "2026-03-10T23:00:00", "a 7:30 start, and paying back some of the 3 h the week owes"},
        {"a non-finite need is none", {{}, std::nullopt, SleepNeed{nan, 1}, 6.0}, evening21, "2026-03-11T07:30:00", 8.5,
         "2026-03-10T22:45:00", "a 7:30 start, and catching up on a short night"},
        // Half past midnight is still the evening before: this morning's wake time, not tomorrow's.
        {"after midnight", {}, at("2026-03-11T00:30:00"), "2026-03-11T07:30:00", 8, "2026-03-10T23:15:00",
         "a 7:30 start"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const brief::Evening e = evening(c.in, c.now, clock24());
        EXPECT_EQ(e.wake, at(c.wake)) << e.wake.toString(Qt::ISODate).toStdString();
        EXPECT_DOUBLE_EQ(e.hours, c.hours);
        EXPECT_EQ(e.reason, QString::fromUtf8(c.reason));
        EXPECT_EQ(e.bedtime, at(c.bedtime)) << e.bedtime.toString(Qt::ISODate).toStdString();
        EXPECT_LT(e.bedtime, e.wake);
    }
}

TEST(Evening, MinutesOnTheWallClock)
{
    const struct {
        int minutes;
        QDate day;
        const char *expected;
    } cases[] = {
        {1500, QDate(2026, 3, 10), "2026-03-11T01:00:00"},
        {-30, QDate(2026, 3, 10), "2026-03-10T00:00:00"},
        {450, QDate(2026, 3, 10), "2026-03-10T07:30:00"},
        // Berlin skips 02:30 on 29 March: the next existing moment, 03:00.
        {150, QDate(2026, 3, 29), "2026-03-29T03:00:00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(timeOfDay(c.minutes, c.day, kBerlin), at(c.expected)) << c.minutes;
    // Berlin repeats 02:30 on 25 October: the first one (summer time, UTC+2).
    const QDateTime repeated = timeOfDay(150, QDate(2026, 10, 25), kBerlin);
    EXPECT_EQ(repeated.toUTC(), QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC));
}

// The evening brief reads the next morning's day: its events (all-day first, then by start, a
// tie in the loader's order), the reminders due before it only, no weather, and the evening part.
TEST(Evening, TheEveningBriefTurnsToTomorrow)
{
    const QDateTime now = at("2026-03-10T21:00:00");
    QList<std::pair<QDateTime, QDateTime>> asked;
    brief::Loaders loaders;
    loaders.events = [&](QDateTime from, QDateTime to) -> QCoro::Task<brief::Events> {
        asked << std::pair{from, to};
        brief::Events out;
        if (from == at("2026-03-11T00:00:00"))
            out.events = {event("Second", "2026-03-11T09:00:00"), event("Standup", "2026-03-11T08:00:00"),
                          event("Same start", "2026-03-11T09:00:00"), event("Holiday", "2026-03-11T00:00:00", true)};
        co_return out;
    };
    loaders.reminders = []() -> QCoro::Task<QList<brief::Reminder>> {
        auto reminder = [](const char *title, std::optional<QDateTime> due) {
            brief::Reminder r;
            r.id = QString::fromUtf8(title);
            r.title = r.id;
            r.due = due;
            return r;
        };
        co_return QList<brief::Reminder>{reminder("yesterday", at("2026-03-09T10:00:00")),
                                         reminder("tonight", at("2026-03-10T23:00:00")),
                                         reminder("tomorrow", at("2026-03-11T10:00:00")), reminder("undated", std::nullopt)};
    };
    loaders.weather = []() -> QCoro::Task<std::optional<brief::Weather>> { co_return brief::Weather{QStringLiteral("Berlin")}; };
    const brief::Brief b = test::await(buildEvening(now, loaders, {}, clock24()));
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.last(), (std::pair{at("2026-03-11T00:00:00"), at("2026-03-12T00:00:00")}));
    QStringList titles;
    for (const brief::Event &e : b.events)
        titles << e.title;
    EXPECT_EQ(titles, (QStringList{"Holiday", "Standup", "Second", "Same start"}));
    QStringList reminders;
    for (const brief::Reminder &r : b.reminders)
        reminders << r.title;
    EXPECT_EQ(reminders, (QStringList{"yesterday", "tonight"}));
    EXPECT_FALSE(b.weather.has_value());
    ASSERT_TRUE(b.evening.has_value());
    EXPECT_EQ(b.evening->wake, at("2026-03-11T06:45:00"));
    EXPECT_EQ(b.evening->reason, QStringLiteral("Standup at 08:00"));
}

} // namespace
