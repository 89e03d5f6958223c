// Quitting through pidfds against real child processes: a force quit ends the app's processes,
// a process whose pid now names another start time is left alone, and the system's own entries
// and this process are never signalled.
#include "monitor/appquit.h"

#include "platform/procfs.h"
#include "support/wait.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using namespace mivel;

namespace {

AppUsage appOf(const ProcSource &proc, QProcess &child)
{
    AppUsage app;
    app.id = app.name = QStringLiteral("sleeper");
    const auto pid = std::int32_t(child.processId());
    app.pids = {pid};
    app.startTimes = {proc.process(pid)->stat.startTime};
    return app;
}

} // namespace

TEST(AppQuit, ForceQuitEndsTheAppsProcess)
{
    const ProcSource proc(QStringLiteral("/proc"), QStringLiteral("/sys"));
    QProcess child;
    child.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(child.waitForStarted());
    const AppUsage app = appOf(proc, child);
    EXPECT_TRUE(quitApp(proc, nullptr, app, true));
    ASSERT_TRUE(child.waitForFinished(5000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
}

TEST(AppQuit, APidThatNamesAnotherProcessIsLeftAlone)
{
    const ProcSource proc(QStringLiteral("/proc"), QStringLiteral("/sys"));
    QProcess child;
    child.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(child.waitForStarted());
    AppUsage app = appOf(proc, child);
    app.startTimes = {app.startTimes[0] + 1}; // the snapshot saw an earlier process with this pid
    EXPECT_EQ(signalApp(proc, app, SIGKILL), 0);
    EXPECT_FALSE(child.waitForFinished(300));
    child.kill();
    child.waitForFinished();
}

TEST(AppQuit, SystemEntriesAndThisAppAreNeverQuit)
{
    const ProcSource proc(QStringLiteral("/proc"), QStringLiteral("/sys"));
    for (const char *id : {"system", "kernel_task", "Xorg", "Xwayland", "pipewire", "gnome-shell", "mivel"}) {
        AppUsage app;
        app.id = app.name = QLatin1String(id);
        EXPECT_FALSE(canQuit(app)) << id;
    }
    AppUsage self;
    self.id = self.name = QStringLiteral("test");
    self.pids = {std::int32_t(::getpid())};
    self.startTimes = {proc.process(::getpid())->stat.startTime};
    EXPECT_FALSE(canQuit(self));
    EXPECT_EQ(signalApp(proc, self, 0), 0);
}
