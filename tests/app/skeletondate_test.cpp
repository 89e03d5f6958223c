#include "app/skeletondate.h"

#include <gtest/gtest.h>

using namespace mivel;

// Formatters are kept per locale and skeleton: asking for them in turn on one thread never hands
// one request another's pattern or language, and the wall time is written as given.
TEST(SkeletonDate, EachLocaleAndSkeletonKeepsItsOwnPattern)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    const QLocale fr(QLocale::French, QLocale::France);
    const QDate day(2026, 12, 19);
    struct Case {
        const QLocale &locale;
        const char *skeleton;
        QTime time;
        const char *text;
    };
    const Case cases[] = {
        {us, "MMMd", {}, "Dec 19"},
        {us, "EEEMMMd", {}, "Sat, Dec 19"},
        {de, "MMMd", {}, "19. Dez."},
        {us, "MMMd", {}, "Dec 19"},
        {fr, "EEEjmm", QTime(23, 30), "sam. 23:30"},
        {us, "EEEjmm", QTime(23, 30), "Sat 11:30\u202fPM"},
        {de, "EEEMMMd", {}, "Sa., 19. Dez."},
    };
    for (const Case &c : cases) {
        const std::optional<QString> text = skeletonText(day, c.time, c.skeleton, c.locale);
        ASSERT_TRUE(text.has_value()) << c.skeleton;
        // ICU writes a narrow no-break space before "PM" in newer data, a plain space in older.
        QString seen = *text;
        seen.replace(QChar(0x202f), QChar(' '));
        QString wanted = QString::fromUtf8(c.text);
        wanted.replace(QChar(0x202f), QChar(' '));
        EXPECT_EQ(seen, wanted) << c.locale.name().toStdString() << ' ' << c.skeleton;
    }
}

TEST(SkeletonDate, NoDateGivesNone)
{
    EXPECT_FALSE(skeletonText(QDate(), QTime(), "MMMd", QLocale(QLocale::English)));
}

// A time as the desktop's clock shows it: the setting's 24 or 12 hours in the locale's words,
// else the locale's own hour and minute; never seconds.
TEST(SkeletonDate, ClockTextFollowsTheDesktopThenTheLocale)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale gb(QLocale::English, QLocale::UnitedKingdom);
    const QLocale de(QLocale::German, QLocale::Germany);
    const QLocale fr(QLocale::French, QLocale::France);
    const QLocale it(QLocale::Italian, QLocale::Italy);
    const struct {
        const QLocale &locale;
        HourCycle hours;
        QTime time;
        const char *text;
    } cases[] = {
        {us, HourCycle::Locale, QTime(7, 5, 59), "7:05 AM"},  {gb, HourCycle::Locale, QTime(7, 5, 59), "07:05"},
        {de, HourCycle::Locale, QTime(22, 30), "22:30"},      {fr, HourCycle::Locale, QTime(7, 5), "07:05"},
        {us, HourCycle::TwentyFour, QTime(7, 5), "07:05"},                {us, HourCycle::TwentyFour, QTime(22, 30), "22:30"},
        {gb, HourCycle::Twelve, QTime(22, 30), "10:30 pm"},          {us, HourCycle::Twelve, QTime(0, 15), "12:15 AM"},
        // The C locale (no language set up): its own 24 hours, hours and minutes, no seconds.
        {QLocale::c(), HourCycle::Locale, QTime(7, 5, 59), "07:05"},  {QLocale::c(), HourCycle::Locale, QTime(19, 5), "19:05"},
        {QLocale::c(), HourCycle::Twelve, QTime(19, 5), "7:05 PM"},
        {it, HourCycle::Locale, QTime(14, 5, 30), "14:05"},   {us, HourCycle::Locale, QTime(14, 5, 30), "2:05 PM"},
    };
    for (const auto &c : cases) {
        QString seen = clockText(c.time, c.locale, c.hours);
        seen.replace(QChar(0x202f), QChar(' '));
        EXPECT_EQ(seen, QString::fromUtf8(c.text)) << c.locale.name().toStdString() << ' ' << c.time.toString().toStdString();
    }
    EXPECT_EQ(clockText(QTime(), us, HourCycle::TwentyFour), QString());
}
