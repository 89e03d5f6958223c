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
