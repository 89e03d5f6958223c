// The first-run window as an area: due at launch until finished or skipped, its status-menu
// item, and the way back in when the desktop shows no status icon.
#include "app/settingsstore.h"
#include "coach/userprofile.h"
#include "onboarding/onboardingwindow.h"
#include "shell/onboardingarea.h"
#include "shelldoubles.h"
#include "support/testenv.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(OnboardingArea, OpensAtLaunchUntilFinishedAndThenShowsThePanel)
{
    TempFolder folder;
    SettingsStore settings(folder.path(), "test");
    FakeAreaShell shell;
    QStringList opened;
    OnboardingArea area(settings, [&](const QString &tab) { opened << tab; });
    area.attach(shell);
    ASSERT_EQ(area.steps().size(), 1);
    EXPECT_EQ(area.steps()[0].when, AreaStep::When::Launch);
    area.steps()[0].run();
    ASSERT_EQ(area.menuItems().size(), 1);
    EXPECT_EQ(area.menuItems()[0].title, QString::fromUtf8("Set Up Mivel\u2026"));

    EXPECT_TRUE(area.openIfDue());
    ASSERT_NE(area.firstRun().window(), nullptr) << area.firstRun().problem().toStdString();
    EXPECT_TRUE(area.firstRun().window()->isVisible());
    area.firstRun().model().connectRow("ai");
    EXPECT_EQ(opened, QStringList{"ai"}) << "the connect page opens the settings window's AI tab";

    area.firstRun().model().setName("Ada");
    area.firstRun().finish();
    settle();
    EXPECT_EQ(shell.calls, QStringList{"show panel"});
    EXPECT_GE(shell.statusChanges, 1) << "the menu item is read again";
    EXPECT_EQ(area.menuItems()[0].title, QString::fromUtf8("Change My Answers\u2026"));
    // The next launch: not due, the panel shows.
    OnboardingArea next(settings, {});
    next.steps()[0].run();
    EXPECT_FALSE(next.openIfDue());
    EXPECT_FALSE(next.due());
}

TEST(OnboardingArea, WithoutAStatusIconLeavingEarlyOpensThePanel)
{
    for (const bool icon : {true, false}) {
        TempFolder folder;
        SettingsStore settings(folder.path(), "test");
        FakeAreaShell shell;
        OnboardingArea area(settings, {});
        area.attach(shell);
        if (!icon)
            area.setNoStatusIcon();
        area.showFirstRun();
        area.firstRun().skip();
        settle();
        EXPECT_TRUE(settings.boolValue("onboarding.skipped"));
        EXPECT_EQ(shell.calls.contains("show panel"), !icon) << "icon " << icon;
        // Closed with the close button: the same.
        shell.calls.clear();
        area.showFirstRun();
        area.firstRun().window()->close();
        settle();
        EXPECT_EQ(shell.calls.contains("show panel"), !icon) << "icon " << icon;
    }
}
