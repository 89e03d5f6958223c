// The first-run window as an area: due at launch until finished or skipped, its status-menu
// item, the way back in when the desktop shows no status icon, and the quiet it keeps.
#include "app/settingsstore.h"
#include "app/undoer.h"
#include "app/undojournal.h"
#include "coach/userprofile.h"
#include "onboarding/onboardingwindow.h"
#include "platform/fakedesktopnotifications.h"
#include "proactive/notices.h"
#include "proactive/notifier.h"
#include "proactive/proactive.h"
#include "proactive/proactivesettings.h"
#include "routines/routinescheduler.h"
#include "routines/routinestore.h"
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

namespace {

QCoro::Task<std::optional<Proactive::DayBrief>> giveBrief(std::optional<Proactive::DayBrief> brief)
{
    co_return brief;
}

} // namespace

// The first run belongs to the user: while its window is open the morning brief, the evening,
// the notice queue (a file just added) and the routines (one of the start, one of the hour)
// stay quiet, at the start, a wake and the minute's check; once the user finished or skipped it,
// the check they waited for runs and each routine starts once.
TEST(OnboardingArea, NothingProactiveOpensOverTheFirstRunAndItsCheckRunsOnceItWent)
{
    enum class End { StaysOpen, Finished, Skipped };
    struct Case {
        const char *name;
        End end;
        QTime time;
        const char *shownAfter; // the brief that opens once the window went
    };
    const Case cases[] = {
        {"open in the morning", End::StaysOpen, QTime(9, 30), nullptr},
        {"finished in the morning", End::Finished, QTime(9, 30), "morning"},
        {"skipped in the morning", End::Skipped, QTime(9, 30), "morning"},
        {"open in the evening", End::StaysOpen, QTime(21, 10), nullptr},
        {"finished in the evening", End::Finished, QTime(21, 10), "evening"},
        {"skipped in the evening", End::Skipped, QTime(21, 10), "evening"},
    };
    for (const Case &c : cases) {
        TempFolder folder;
        SettingsStore settings(folder.path(), "test");
        FakeAreaShell shell;
        OnboardingArea area(settings, {});
        area.attach(shell);
        FakeDesktopNotifications desktop;
        UndoJournal journal{std::nullopt};
        Undoer undoer{journal, Undoer::Services{}};
        Notifier notifier{desktop, journal, undoer, [] { return false; }};
        Notices notices(settings, [&](const Notice &n, Notices::Shown shown) {
            notifier.tell(n.title, n.body, n.prompt, std::move(shown));
        });
        ProactiveSettings choices(settings);
        choices.setBrief(QStringLiteral("show"));
        choices.setBriefHour(7);
        choices.setEvening(QStringLiteral("show"));
        choices.setEveningHour(21);
        const QDateTime now(QDate(2026, 6, 15), c.time);
        QStringList shown;
        Proactive::Parts parts{settings, notices, notifier};
        parts.clock = [now] { return now; };
        parts.choices = &choices;
        parts.dayBrief = [&shown](QDateTime, bool evening) {
            Proactive::DayBrief brief;
            brief.greeting = evening ? QStringLiteral("Good evening") : QStringLiteral("Good morning");
            brief.show = [&shown, evening](bool) { shown << (evening ? QStringLiteral("evening") : QStringLiteral("morning")); };
            return giveBrief(brief);
        };
        RoutineStore routines(folder.file("routines"));
        Routine atStart;
        atStart.id = QUuid::createUuid();
        atStart.name = QStringLiteral("Open my notes");
        atStart.instruction = QStringLiteral("Open today's notes");
        atStart.created = now.addDays(-3);
        Routine ofTheHour = atStart;
        ofTheHour.id = QUuid::createUuid();
        ofTheHour.name = QStringLiteral("Read the news");
        ofTheHour.trigger = Trigger::daily(c.time.hour(), 0);
        ASSERT_TRUE(routines.upsert(atStart));
        ASSERT_TRUE(routines.upsert(ofTheHour));
        QStringList started;
        RoutineScheduler::Parts timed{routines, [&started](const Routine &r, const QString &) { started << r.name; }};
        timed.clock = [now] { return now; };
        timed.watchFiles = false;
        // As the root wires them.
        parts.firstRunOpen = [&area] { return area.firstRunOpen(); };
        notices.holdWhile([&area] { return area.firstRunOpen(); });
        timed.held = [&area] { return area.firstRunOpen(); };
        Proactive proactive(std::move(parts));
        RoutineScheduler scheduler(std::move(timed));
        area.whenFirstRunGoes([&] {
            proactive.firstRunOver();
            notices.deliver(now);
            scheduler.release();
        });

        area.steps()[0].run();
        ASSERT_TRUE(area.openIfDue()) << c.name;
        ASSERT_TRUE(area.firstRunOpen()) << area.firstRun().problem().toStdString();
        proactive.start();
        scheduler.start();
        proactive.afterWake(now);
        proactive.tick(now);
        scheduler.check(now.addSecs(RoutineScheduler::kCheckSeconds));
        Notice added;
        added.key = QStringLiteral("file|lab.pdf");
        added.kind = Notice::Kind::Info;
        added.title = QStringLiteral("Blood test added to Health");
        added.body = QStringLiteral("12 results — from Downloads.");
        if (notices.post(added, now))
            notices.deliver(now);
        settle();
        EXPECT_TRUE(shown.isEmpty()) << c.name;
        EXPECT_TRUE(desktop.posted.isEmpty()) << c.name;
        EXPECT_TRUE(started.isEmpty()) << c.name << ": " << started.join(", ").toStdString();

        if (c.end == End::Finished)
            area.firstRun().finish();
        else if (c.end == End::Skipped)
            area.firstRun().skip();
        settle();
        if (!c.shownAfter) {
            EXPECT_TRUE(shown.isEmpty()) << c.name;
            EXPECT_TRUE(desktop.posted.isEmpty()) << c.name;
            EXPECT_TRUE(notices.pending().size() == 1) << c.name << ": the notice waits";
            EXPECT_TRUE(started.isEmpty()) << c.name << ": " << started.join(", ").toStdString();
            continue;
        }
        EXPECT_EQ(started, (QStringList{"Open my notes", "Read the news"})) << c.name;
        EXPECT_EQ(shown, QStringList{QString::fromLatin1(c.shownAfter)}) << c.name;
        ASSERT_EQ(desktop.posted.size(), 1) << c.name;
        EXPECT_EQ(desktop.posted[0].title, QStringLiteral("Blood test added to Health")) << c.name;
        EXPECT_TRUE(notices.told(added.key)) << c.name;
    }
}
