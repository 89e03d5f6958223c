// The About you section over the stored user profile.
#include "app/settingsstore.h"
#include "coach/userprofile.h"
#include "settings/aboutyousection.h"
#include "settings/autonomysection.h"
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

TEST(AboutYou, TheSummaryReadsTheProfile)
{
    TempFolder folder;
    SettingsStore settings(folder.path(), "test");
    UserProfile profile;
    profile.name = "Sam";
    profile.workStart = 9;
    profile.workEnd = 18;
    profile.trainingDaysPerWeek = 3;
    profile.sessionMinutes = 45;
    profile.activities = {UserProfile::Movement::Gym, UserProfile::Movement::Run};
    profile.onboarded = true;
    profile.save(settings);
    EXPECT_EQ(UserProfile::load(settings), profile);

    AboutYouSection section(settings);
    EXPECT_TRUE(section.onboarded());
    EXPECT_EQ(section.name(), "Sam");
    EXPECT_EQ(section.summary(), QString::fromUtf8("Works 9:00\u201318:00 \u00B7 trains 3\u00D7 a week, 45 min \u00B7 Gym, Run"));
    EXPECT_EQ(section.goalsLine(), "") << "no goals: no line";

    profile.activities.clear();
    profile.goals = {UserProfile::Goal::Energy, UserProfile::Goal::Sleep};
    profile.save(settings);
    section.reload();
    EXPECT_TRUE(section.summary().endsWith(QString::fromUtf8(" min \u00B7 ")));
    EXPECT_EQ(section.goalsLine(), "Goals: More energy, Sleep better");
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
