#include "app/relativedate.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace mivel;

TEST(RelativeDate, NoDateGivesNone)
{
    EXPECT_FALSE(relativeDateText(std::nullopt, QDateTime::currentDateTime()));
    EXPECT_FALSE(relativeDateText(QDateTime(), QDateTime::currentDateTime()));
}

TEST(RelativeDate, NamesNearDaysAndUsesTheLargestUnit)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDateTime ref(QDate(2026, 3, 5), QTime(12, 0), Qt::LocalTime);
    struct Case {
        QDateTime date;
        const char *text;
    };
    const Case cases[] = {
        {ref, "now"},
        {ref.addSecs(-30), "30 seconds ago"},
        {ref.addSecs(5 * 60), "in 5 minutes"},
        {ref.addSecs(-2 * 3600), "2 hours ago"},
        {ref.addSecs(-23 * 3600), "23 hours ago"}, // less than a whole day stays in hours
        {ref.addDays(-1), "yesterday"},
        {ref.addDays(1), "tomorrow"},
        {ref.addDays(3), "in 3 days"},
        {ref.addDays(-7), "last week"},
        {ref.addDays(15), "in 2 weeks"},
        {ref.addMonths(-1), "last month"},
        {ref.addMonths(5), "in 5 months"},
        {ref.addYears(-2).addDays(-40), "2 years ago"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(relativeDateText(c.date, ref, english), QString::fromLatin1(c.text))
            << c.date.toString(Qt::ISODate).toStdString();
}

TEST(RelativeDate, FollowsTheLocale)
{
    const QDateTime ref(QDate(2026, 3, 5), QTime(12, 0), Qt::LocalTime);
    EXPECT_EQ(relativeDateText(ref.addDays(-1), ref, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("gestern"));
    EXPECT_EQ(relativeDateText(ref.addDays(1), ref, QLocale(QLocale::French, QLocale::France)), QStringLiteral("demain"));
    // The C locale (a process without LANG) reads as English.
    EXPECT_EQ(relativeDateText(ref.addDays(-1), ref, QLocale::c()), QStringLiteral("yesterday"));
}
