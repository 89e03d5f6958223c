#include "memory/timephrase.h"
#include "memorytesting.h"

#include <gtest/gtest.h>

using namespace mivel;
using mivel::test::at;

namespace {

const QTimeZone rome("Europe/Rome");

// Wednesday 19 March 2025, 14:30 in Rome (13:30 UTC).
const QDateTime wednesday = at("2025-03-19T13:30:00");

std::optional<QDateTime> when(const char *text, const QDateTime &now = wednesday)
{
    return parseWhen(QString::fromUtf8(text), now, rome);
}

} // namespace

TEST(ParseWhen, WordsAndRelativeAmounts)
{
    ASSERT_TRUE(rome.isValid());
    const struct {
        const char *text;
        qint64 secondsFromNow;
    } relative[] = {
        {"now", 0},
        {" NOW ", 0},
        {"3 hours ago", -10800},
        {"1.5 hours ago", -5400},
        {"2 days ago", -172800},
        {"45 mins ago", -2700},
        {"45 minutes ago", -2700},
        {"45 min ago", -2700},
        {"2 hrs ago", -7200},
        {"3 weeks ago", -1814400},
        {"3 days and 2 hours ago", -259200},
        {"-2 hours ago", 7200},
        {"3  hours ago", -10800},
        {"2e1 min ago", -1200},
    };
    for (const auto &c : relative)
        EXPECT_EQ(when(c.text), wednesday.addSecs(c.secondsFromNow)) << c.text;

    EXPECT_EQ(when("Today"), at("2025-03-18T23:00:00"));
    EXPECT_EQ(when("yesterday"), at("2025-03-17T23:00:00"));
}

TEST(ParseWhen, WhatIsNotATimePhrase)
{
    for (const char *text : {"",
                             "   ",
                             "\t",
                             "today\n",
                             "3 hours",
                             "last 3 days",
                             "an hour ago",
                             "3 h ago",
                             "2 months ago",
                             "3\thours ago",
                             "friday last",
                             "14/03/2025",
                             "March 14",
                             "noon",
                             "tomorrow",
                             "inf hours ago",
                             "nan days ago",
                             "infinity days ago",
                             "1e300 days ago",
                             "1e9 weeks ago",
                             "0x10 hours ago",
                             "2025-02-30",
                             "2025-03-14T24:00",
                             "2025-3-14",
                             "2025-03-14T09:30:00+1:00"})
        EXPECT_FALSE(when(text).has_value()) << text;
    EXPECT_FALSE(parseWhen(std::nullopt, wednesday, rome).has_value());
}

TEST(ParseWhen, WeekdaysAreTheMostRecentBeforeToday)
{
    EXPECT_EQ(when("monday"), at("2025-03-16T23:00:00"));
    EXPECT_EQ(when("last monday"), at("2025-03-16T23:00:00"));
    EXPECT_EQ(when("wednesday"), at("2025-03-11T23:00:00")); // never today
    EXPECT_EQ(when("Last Friday"), at("2025-03-13T23:00:00"));
    EXPECT_EQ(when("last last friday"), at("2025-03-13T23:00:00"));
}

TEST(ParseWhen, IsoDatesAndFixedPatterns)
{
    EXPECT_EQ(when("2025-03-14T09:30:00Z"), at("2025-03-14T09:30:00"));
    EXPECT_EQ(when("2025-03-14T09:30:00.250+01:00"), at("2025-03-14T08:30:00.250"));
    EXPECT_EQ(when("2025-03-14T09:30:00-05:30"), at("2025-03-14T15:00:00"));
    for (const char *local : {"2025-03-14T09:30:00", "2025-03-14 09:30", "2025-03-14t09:30", "2025-03-14T09:30"})
        EXPECT_EQ(when(local), at("2025-03-14T08:30:00")) << local;
    EXPECT_EQ(when("2025-03-14"), at("2025-03-13T23:00:00"));
}

TEST(ParseWhen, DaysAreCalendarDaysAcrossBothDaylightSavingChanges)
{
    // Clocks go forward on 30 March 2025: that day has 23 hours.
    const QDateTime afterSpring = at("2025-03-31T08:00:00");
    EXPECT_EQ(when("today", afterSpring), at("2025-03-30T22:00:00"));
    EXPECT_EQ(when("yesterday", afterSpring), at("2025-03-29T23:00:00"));
    EXPECT_EQ(when("sunday", afterSpring), at("2025-03-29T23:00:00"));
    EXPECT_EQ(when("2 days ago", afterSpring), afterSpring.addSecs(-172800)); // a fixed length

    // Clocks go back on 26 October 2025: that day has 25 hours.
    const QDateTime afterAutumn = at("2025-10-27T09:00:00");
    EXPECT_EQ(when("today", afterAutumn), at("2025-10-26T23:00:00"));
    EXPECT_EQ(when("yesterday", afterAutumn), at("2025-10-25T22:00:00"));
    EXPECT_EQ(when("sunday", afterAutumn), at("2025-10-25T22:00:00"));
}

TEST(ParseWhen, WallClockTimesInsideAChangeResolveExplicitly)
{
    // 02:30 does not exist on 30 March: the moment the clocks jump (03:00 summer time).
    EXPECT_EQ(when("2025-03-30T02:30:00"), at("2025-03-30T01:00:00"));
    EXPECT_EQ(when("2025-03-30 02:30"), at("2025-03-30T01:00:00"));
    // 02:30 happens twice on 26 October: the first time (still summer time).
    EXPECT_EQ(when("2025-10-26T02:30"), at("2025-10-26T00:30:00"));
    // Times either side read normally.
    EXPECT_EQ(when("2025-03-30T03:30"), at("2025-03-30T01:30:00"));
    EXPECT_EQ(when("2025-10-26T03:30"), at("2025-10-26T02:30:00"));
}
