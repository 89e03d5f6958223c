// The jet-lag plan: the nights before a flight across three or more hours, both clocks read at
// the departure, nights already past left out; the usual bedtime and sleep from recorded days;
// the clock label.
#include "trips/jetlag.h"

#include <gtest/gtest.h>

using namespace mivel;

namespace {

const QTimeZone kRome("Europe/Rome");

QDateTime rome(const char *text)
{
    return QDateTime(QDate::fromString(QString::fromLatin1(text).left(10), Qt::ISODate),
                     QTime::fromString(QString::fromLatin1(text).mid(11), QStringLiteral("HH:mm")), kRome);
}

Trip flight(const char *from, const char *to, const QDateTime &departs)
{
    Trip t;
    t.from.code = QString::fromLatin1(from);
    t.to.code = QString::fromLatin1(to);
    t.departs = departs;
    return t;
}

// "Tue 22:00-06:00" per night, for comparing whole plans at a glance.
QStringList nights(const std::optional<JetLag::Plan> &plan)
{
    QStringList out;
    if (plan)
        for (const JetLag::Night &n : plan->nights)
            out << QLocale::c().dayName(n.day.dayOfWeek(), QLocale::ShortFormat) + u' '
                       + n.bed.toTimeZone(kRome).toString(QStringLiteral("HH:mm")) + u'-'
                       + n.wake.toTimeZone(kRome).toString(QStringLiteral("HH:mm"));
    return out;
}

TEST(JetLagPlan, ShiftsTheThreeNightsBeforeTheDepartureDayTowardTheNewClock)
{
    // Rome (UTC+1 in January) to Tokyo (UTC+9), leaving on Friday 15 January.
    const QDateTime friday = rome("2027-01-15T13:00");
    const QDateTime monday = rome("2027-01-11T10:00");
    const auto east = JetLag::plan(flight("FCO", "NRT", friday), monday, kRome, 23, 8);
    ASSERT_TRUE(east);
    EXPECT_DOUBLE_EQ(east->hours, 8.0);
    EXPECT_EQ(nights(east), (QStringList{"Tue 22:00-06:00", "Wed 21:00-05:00", "Thu 20:00-04:00"}));
    EXPECT_TRUE(east->light.startsWith(QStringLiteral("Get bright light early in the morning")));

    // The way back: bedtimes after each day's midnight.
    const auto west = JetLag::plan(flight("NRT", "FCO", friday), monday, kRome, 23, 8);
    ASSERT_TRUE(west);
    EXPECT_DOUBLE_EQ(west->hours, -8.0);
    EXPECT_EQ(nights(west), (QStringList{"Tue 00:00-08:00", "Wed 01:00-09:00", "Thu 02:00-10:00"}));
    EXPECT_EQ(west->nights.first().day, QDate(2027, 1, 12));
    EXPECT_EQ(west->nights.first().bed.toTimeZone(kRome).date(), QDate(2027, 1, 13));
    EXPECT_TRUE(west->light.startsWith(QStringLiteral("Get bright light in the late afternoon")));
    EXPECT_EQ(east->coffee, west->coffee);
}

TEST(JetLagPlan, NoPlanWithoutAFlightAcrossThreeHoursStillAhead)
{
    const QDateTime monday = rome("2027-01-11T10:00");
    const QDateTime friday = rome("2027-01-15T13:00");
    Trip train = flight("FCO", "NRT", friday);
    train.kind = Trip::Kind::Train;
    struct Case {
        const char *name;
        Trip trip;
        QDateTime now;
        bool plan;
    };
    const Case cases[] = {
        {"a train", train, monday, false},
        {"departed", flight("FCO", "NRT", friday), friday.addSecs(60), false},
        {"unknown airport", flight("FCO", "XYZ", friday), monday, false},
        {"no origin code", flight("", "NRT", friday), monday, false},
        {"codes in lower case", flight("fco", "nrt", friday), monday, true},
        {"one hour (Rome to London)", flight("FCO", "LHR", friday), monday, false},
        {"leaving later today: every night is past", flight("FCO", "NRT", rome("2027-01-11T20:00")), monday, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(JetLag::plan(c.trip, c.now, kRome, 23, 8).has_value(), c.plan) << c.name;
}

TEST(JetLagPlan, ThreeHoursIsTheLineAndTheClocksAreReadAtTheDeparture)
{
    // Rome to Dubai (UTC+4 all year): two hours in summer, three in winter.
    const auto summer = JetLag::plan(flight("FCO", "DXB", rome("2027-07-16T10:00")), rome("2027-07-12T10:00"), kRome, 23, 8);
    EXPECT_FALSE(summer);
    const auto winter = JetLag::plan(flight("FCO", "DXB", rome("2027-01-15T10:00")), rome("2027-01-11T10:00"), kRome, 23, 8);
    ASSERT_TRUE(winter);
    EXPECT_DOUBLE_EQ(winter->hours, 3.0);
    EXPECT_EQ(nights(winter), (QStringList{"Tue 22:00-06:00", "Wed 21:00-05:00", "Thu 20:00-04:00"}));

    // New York and Rome change their clocks two weeks apart: in March's gap the difference is five
    // hours, not six.
    const auto gap = JetLag::plan(flight("FCO", "JFK", rome("2027-03-19T10:00")), rome("2027-03-15T10:00"), kRome, 23, 8);
    ASSERT_TRUE(gap);
    EXPECT_DOUBLE_EQ(gap->hours, -5.0);
}

TEST(JetLagPlan, AFlightTomorrowMorningKeepsTonightWithTheWholeShift)
{
    const auto plan =
        JetLag::plan(flight("FCO", "NRT", rome("2027-01-15T08:00")), rome("2027-01-14T16:00"), kRome, 23.5, 7.5);
    ASSERT_TRUE(plan);
    EXPECT_EQ(nights(plan), (QStringList{"Thu 20:30-04:00"}));
}

JetLag::UsualSleep usualOf(int bedtimes, double bedtime, int sleeps, double sleep)
{
    QList<LifeDay> days;
    for (int i = 0; i < std::max(bedtimes, sleeps); ++i) {
        LifeDay d;
        d.day = rome("2027-01-01T12:00").addDays(i);
        if (i < bedtimes)
            d.values[DayFeature::Bedtime] = bedtime;
        if (i < sleeps)
            d.values[DayFeature::Sleep] = sleep;
        days << d;
    }
    return JetLag::usualSleep(days);
}

TEST(JetLagUsualSleep, SevenNightsAmongTheLastThirtyDaysAndASleepHeldWithinReason)
{
    EXPECT_EQ(usualOf(6, 24.5, 6, 7), (JetLag::UsualSleep{}));
    EXPECT_EQ(usualOf(7, 24.5, 7, 7), (JetLag::UsualSleep{24.5, 7.0}));
    EXPECT_EQ(usualOf(7, 22, 7, 5.8).hours, 6.5);
    EXPECT_EQ(usualOf(7, 22, 7, 9.6).hours, 9.0);

    // Only the last 30 days count: 10 late nights long ago, then 30 at 22:00.
    QList<LifeDay> days;
    for (int i = 0; i < 40; ++i) {
        LifeDay d;
        d.day = rome("2027-01-01T12:00").addDays(i);
        d.values[DayFeature::Bedtime] = i < 10 ? 26.0 : 22.0;
        days << d;
    }
    EXPECT_EQ(JetLag::usualSleep(days).bedtime, 22.0);
}

TEST(JetLagClockLabel, SignedWholeHoursRoundedAwayFromZero)
{
    EXPECT_EQ(JetLag::clockLabel(8), QStringLiteral("Clock +8 h"));
    EXPECT_EQ(JetLag::clockLabel(7.5), QStringLiteral("Clock +8 h"));
    EXPECT_EQ(JetLag::clockLabel(-7.5), QStringLiteral("Clock \u22128 h"));
    EXPECT_EQ(JetLag::clockLabel(-5.5), QStringLiteral("Clock \u22126 h"));
}

} // namespace
