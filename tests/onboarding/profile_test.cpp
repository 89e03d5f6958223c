// The coach's profile as the first-run window stores it: every field round-trips, workdays keep
// calendar numbering (Sunday = 1), and other programs can read the stored JSON.
#include "app/settingsstore.h"
#include "coach/userprofile.h"
#include "support/testenv.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

TEST(UserProfileStore, EveryAnswerRoundTrips)
{
    TempFolder folder;
    SettingsStore settings(folder.path(), "test");
    EXPECT_EQ(UserProfile::load(settings), UserProfile{}) << "nothing stored: the default profile";
    UserProfile defaults;
    EXPECT_EQ(defaults.workEnd, 18);
    EXPECT_EQ(defaults.workdays, (QList<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(defaults.sessionMinutes, 45);

    UserProfile p;
    p.name = "Zoë";
    p.workdays = {2, 7, 1};
    p.job = UserProfile::Job::Education;
    p.posture = UserProfile::Posture::OnFeet;
    p.areas = {UserProfile::LifeArea::Travel, UserProfile::LifeArea::Health};
    p.tone = UserProfile::Tone::Detailed;
    p.preferredWindow = UserProfile::Window::BeforeWork;
    p.activities = {};
    p.goals = {UserProfile::Goal::Money};
    p.hideWeight = true;
    p.onboarded = true;
    p.save(settings);
    EXPECT_EQ(UserProfile::load(settings), p);

    // Python's json reads what was stored, with the calendar's day numbers.
    QProcess python;
    python.start("/usr/bin/python3",
                 {"-c", "import json,sys; p=json.loads(sys.stdin.read()); "
                        "print(p['workdays'], p['job'], p['posture'], p['areas'], p['preferredWindow'], "
                        "'hideCalories' in p, p['hideWeight'], p['activities'])"});
    python.write(settings.stringValue("coach.profile").toUtf8());
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(20000));
    EXPECT_EQ(python.readAllStandardOutput().trimmed(),
              "[2, 7, 1] education onFeet ['travel', 'health'] beforeWork False True []");
}

TEST(UserProfileStore, UnknownValuesFallBackWithoutLosingTheRest)
{
    TempFolder folder;
    SettingsStore settings(folder.path(), "test");
    // Numbers beyond any integer's range or with a fraction keep the defaults (the sanitizer
    // build reads a conversion of one of them to an integer as undefined).
    settings.setValue("coach.profile", R"({"name":"Kim","job":"astronaut","workdays":[2,9,2,"x",5e78,1.5,1],)"
                                       R"("tone":"loud","areas":["focus","nowhere"],"onboarded":true,)"
                                       R"("workStart":1e300,"workEnd":17.5,"sessionMinutes":-1e300})");
    const UserProfile p = UserProfile::load(settings);
    EXPECT_EQ(p.workStart, UserProfile{}.workStart);
    EXPECT_EQ(p.workEnd, UserProfile{}.workEnd);
    EXPECT_EQ(p.sessionMinutes, UserProfile{}.sessionMinutes);
    EXPECT_EQ(p.name, "Kim");
    EXPECT_FALSE(p.job.has_value());
    EXPECT_EQ(p.workdays, UserProfile{}.workdays) << "a day that is no whole number keeps the default days";
    EXPECT_EQ(p.tone, UserProfile::Tone::Brief);
    EXPECT_EQ(p.areas, (QList<UserProfile::LifeArea>{UserProfile::LifeArea::Focus}));
    EXPECT_TRUE(p.onboarded);
}

TEST(UserProfileStore, StoredListsAreReadAsAWhole)
{
    using M = UserProfile::Movement;
    using A = UserProfile::LifeArea;
    const UserProfile defaults;
    struct Case {
        const char *stored;
        QList<M> activities;
        QList<A> areas;
        QList<int> workdays;
    };
    const Case cases[] = {
        {R"({"activities":["gym","skating","yoga"]})", {M::Gym, M::Yoga}, defaults.areas, defaults.workdays},
        {R"({"activities":[],"areas":[]})", {}, {}, defaults.workdays},
        {R"({"activities":["skating"],"areas":["nowhere"]})", {}, {}, defaults.workdays},
        {R"({"activities":["gym",3],"areas":["travel",null]})", defaults.activities, defaults.areas, defaults.workdays},
        {R"({"activities":null,"areas":"travel","workdays":null})", defaults.activities, defaults.areas,
         defaults.workdays},
        {R"({"activities":{"gym":true},"workdays":"2"})", defaults.activities, defaults.areas, defaults.workdays},
        {R"({"workdays":[2,"x"]})", defaults.activities, defaults.areas, defaults.workdays},
        {R"({"workdays":[4,9,4,1]})", defaults.activities, defaults.areas, {4, 1}},
        {R"({"workdays":[]})", defaults.activities, defaults.areas, {}},
    };
    for (const Case &c : cases) {
        TempFolder folder;
        SettingsStore settings(folder.path(), "test");
        settings.setValue("coach.profile", QString::fromUtf8(c.stored));
        const UserProfile p = UserProfile::load(settings);
        EXPECT_EQ(p.activities, c.activities) << c.stored;
        EXPECT_EQ(p.areas, c.areas) << c.stored;
        EXPECT_EQ(p.workdays, c.workdays) << c.stored;
    }
    TempFolder folder;
    SettingsStore settings(folder.path(), "test");
    settings.setValue("coach.profile", R"({"goals":["sleep",1]})");
    EXPECT_TRUE(UserProfile::load(settings).goals.isEmpty());
    settings.setValue("coach.profile", R"({"goals":["sleep","fame","money"]})");
    EXPECT_EQ(UserProfile::load(settings).goals, (QList<UserProfile::Goal>{UserProfile::Goal::Sleep, UserProfile::Goal::Money}));
}

TEST(UserProfileStore, CalendarDaysMapOntoQtWeekdays)
{
    // Sunday = 1 in the profile, 7 in Qt; Monday = 2 in the profile, 1 in Qt.
    EXPECT_EQ(UserProfile::qtDayOfWeek(1), Qt::Sunday);
    EXPECT_EQ(UserProfile::qtDayOfWeek(2), Qt::Monday);
    EXPECT_EQ(UserProfile::qtDayOfWeek(7), Qt::Saturday);
}
