// The About you section over the stored user profile.
#include "app/settingsstore.h"
#include "coach/userprofile.h"
#include "settings/aboutyousection.h"
#include "settings/autonomysection.h"
#include "brief/anticipations.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

TEST(AboutYou, AFreshProfileIsNotSetUpAndTheSwitchIsOff)
{
    TempFolder folder;
    SettingsStore settings(folder.path(), "test");
    AboutYouSection section(settings);
    EXPECT_FALSE(section.onboarded());
    EXPECT_FALSE(section.automatic());
    settings.setValue("coach.profile", "{not json");
    section.reload();
    EXPECT_FALSE(section.onboarded()) << "an unreadable profile is the default one";
}

TEST(AboutYou, TheSummaryShowsOnlyWhatTheUserAnswered)
{
    using Area = UserProfile::LifeArea;
    using Move = UserProfile::Movement;
    const struct {
        QList<Area> areas;
        QList<Move> activities;
        QList<UserProfile::Goal> goals;
        const char *summary;
        const char *goalsLine;
    } cases[] = {
        // Without help for health the movement pages never came: their defaults aren't shown.
        {{Area::Focus, Area::Inbox}, {Move::Gym, Move::Walk}, {}, "Works 9:00\u201318:00", ""},
        {{Area::Focus}, {Move::Gym}, {UserProfile::Goal::Energy}, "Works 9:00\u201318:00", ""},
        {{Area::Health}, {Move::Gym, Move::Run}, {},
         "Works 9:00\u201318:00 \u00B7 trains 3\u00D7 a week, 45 min \u00B7 Gym, Run", ""},
        {{Area::Focus, Area::Health}, {}, {UserProfile::Goal::Energy, UserProfile::Goal::Sleep},
         "Works 9:00\u201318:00 \u00B7 trains 3\u00D7 a week, 45 min", "Goals: More energy, Sleep better"},
    };
    for (const auto &c : cases) {
        TempFolder folder;
        SettingsStore settings(folder.path(), "test");
        UserProfile profile;
        profile.name = "Sam";
        profile.workStart = 9;
        profile.workEnd = 18;
        profile.trainingDaysPerWeek = 3;
        profile.sessionMinutes = 45;
        profile.areas = c.areas;
        profile.activities = c.activities;
        profile.goals = c.goals;
        profile.onboarded = true;
        profile.save(settings);
        ASSERT_EQ(UserProfile::load(settings), profile);

        AboutYouSection section(settings);
        EXPECT_TRUE(section.onboarded());
        EXPECT_EQ(section.name(), "Sam");
        EXPECT_EQ(section.summary(), QString::fromUtf8(c.summary));
        EXPECT_EQ(section.goalsLine(), QString::fromUtf8(c.goalsLine));
    }
}

TEST(AboutYou, TheSwitchAnswersTheOfferEitherWay)
{
    TempFolder folder;
    SettingsStore settings(folder.path(), "test");
    AboutYouSection section(settings);
    section.setAutomatic(false);
    EXPECT_TRUE(settings.contains("coach.auto"));
    EXPECT_FALSE(settings.boolValue("coach.auto"));
    EXPECT_TRUE(settings.boolValue("coach.autoOffered"));
    section.setAutomatic(true);
    EXPECT_TRUE(settings.boolValue("coach.auto"));
}

TEST(Autonomy, TheLevelIsWrittenWhenChosenAndUnknownValuesReadAsAsk)
{
    TempFolder folder;
    SettingsStore settings(folder.path(), "test");
    AutonomySection section(settings);
    EXPECT_EQ(section.level(), "ask");
    section.setLevelIndex(1); // "ask" again: nothing written
    EXPECT_FALSE(settings.contains("pro.autonomy"));
    section.setLevelIndex(0);
    EXPECT_EQ(settings.stringValue("pro.autonomy"), "act");
    settings.setValue("pro.autonomy", "sometimes");
    EXPECT_EQ(section.levelIndex(), 1);
}

// The notice before a meeting and the built-in routine that prepares it are two switches: either
// can be off while the other stays on.
TEST(Autonomy, TheMeetingRoutineAndTheMeetingNoticeSwitchApart)
{
    TempFolder folder;
    SettingsStore settings(folder.path(), "test");
    AutonomySection section(settings);
    EXPECT_TRUE(section.meetings());
    settings.setValue("pro.meetingPrep", false);
    EXPECT_TRUE(section.meetings()) << "the routine keeps running without the notice";
    EXPECT_TRUE(Anticipations::isOn(settings, Anticipations::Kind::Meetings));
    settings.setValue("pro.meetingPrep", true);
    section.setMeetings(false);
    EXPECT_FALSE(Anticipations::isOn(settings, Anticipations::Kind::Meetings));
    EXPECT_EQ(settings.object("pro.meetingPrep"), QVariant(true)) << "the notice keeps its switch";
}

TEST(Autonomy, TheRoutineSwitchesAreOnUntilTurnedOffAndOffWhileTheLevelIsOff)
{
    TempFolder folder;
    SettingsStore settings(folder.path(), "test");
    AutonomySection section(settings);
    int changes = 0;
    QObject::connect(&section, &AutonomySection::changed, [&] { ++changes; });
    EXPECT_TRUE(section.meetings());
    EXPECT_TRUE(section.diskSpace());
    section.setMeetings(false);
    EXPECT_EQ(settings.object("pro.ant.meetings"), QVariant(false));
    EXPECT_FALSE(section.meetings());
    EXPECT_TRUE(section.diskSpace());
    EXPECT_EQ(changes, 1);
    // A switch that holds something other than a Boolean counts as unset.
    settings.setValue("pro.ant.diskSpace", "no");
    EXPECT_TRUE(section.diskSpace());
    settings.setValue("pro.autonomy", "off");
    EXPECT_FALSE(section.diskSpace());
    EXPECT_FALSE(section.meetings());
    // Turning the level back keeps each switch as it was.
    settings.setValue("pro.autonomy", "ask");
    EXPECT_TRUE(section.diskSpace());
    EXPECT_FALSE(section.meetings());
}
