// Quitting through pidfds against real child processes: a force quit ends the app's processes,
// a process whose pid now names another start time is left alone, and the system's own entries
// and this process are never signalled.
#include "monitor/appquit.h"

#include "platform/fakewindowcontrol.h"
#include "platform/procfs.h"
#include "support/wait.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>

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

namespace {

// The session's polite routes, as a test sets them.
class FakeRoutes final : public QuitRoutes
{
public:
    QStringList withQuitAction;
    QStringList activated;
    QStringList stopped;
    bool hasQuitAction(const QString &busName) override { return withQuitAction.contains(busName); }
    bool activateQuit(const QString &busName) override
    {
        activated << busName;
        return true;
    }
    bool stopUnit(const QString &unit) override
    {
        stopped << unit;
        return true;
    }
};

// A synthetic process of `pid` (started at tick 500) whose cgroup is `cgroup`.
void writeProcess(const QString &root, int pid, const QByteArray &cgroup)
{
    const QString base = root + QStringLiteral("/%1/").arg(pid);
    QDir().mkpath(base);
    const auto put = [&](const QString &name, const QByteArray &text) {
        QFile f(base + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    put(QStringLiteral("stat"), QByteArray::number(pid) + " (maps) S 1 1 1 0 -1 4194560 0 0 0 0 5 5 0 0 20 0 1 0 500 1000 100 0\n");
    put(QStringLiteral("status"), "Name:\tmaps\nUid:\t1000\t1000\t1000\t1000\nVmSize:\t 1 kB\n");
    if (!cgroup.isEmpty())
        put(QStringLiteral("cgroup"), cgroup);
}

AppUsage mapsApp(QList<std::int32_t> pids)
{
    AppUsage app;
    app.id = QStringLiteral("org.gnome.Maps");
    app.name = QStringLiteral("Maps");
    app.bundlePath = QStringLiteral("org.gnome.Maps");
    app.pids = pids;
    for (qsizetype i = 0; i < pids.size(); ++i)
        app.startTimes.append(500);
    return app;
}

} // namespace

// Each polite way in its order, and what the dialog says of it: only a way that asks the app
// says it may ask to save; the others say how many processes they stop.
TEST(AppQuit, ThePlanTakesThePoliteWayTheAppOffersAndSaysWhatHappens)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    writeProcess(root, 40, "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-flatpak-org.gnome.Maps-77.scope\n");
    writeProcess(root, 41, "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-flatpak-org.gnome.Maps-77.scope\n");
    writeProcess(root, 50, "0::/user.slice/user-1000.slice/session-2.scope\n");
    const ProcSource proc(root, root + QStringLiteral("/sys"));

    struct Case {
        const char *name;
        bool quitAction;
        QString wayland; // the windows' unavailable()
        bool window;
        QList<std::int32_t> pids;
        QuitPlan::Way way;
        bool maySave;
    };
    const Case cases[] = {
        {"own quit action", true, {}, true, {40, 41}, QuitPlan::Way::AppQuitAction, true},
        {"windows on X11", false, {}, true, {40, 41}, QuitPlan::Way::CloseWindows, true},
        {"Wayland, in a scope", false, QStringLiteral("Wayland"), true, {40, 41}, QuitPlan::Way::StopScope, false},
        {"Wayland, no scope", false, QStringLiteral("Wayland"), true, {50}, QuitPlan::Way::Terminate, false},
        {"scope holds only part", false, QStringLiteral("Wayland"), false, {40, 50}, QuitPlan::Way::Terminate, false},
    };
    for (const Case &c : cases) {
        FakeRoutes routes;
        if (c.quitAction)
            routes.withQuitAction << QStringLiteral("org.gnome.Maps");
        FakeWindowControl windows;
        windows.why = c.wayland;
        if (c.window)
            windows.apps = {RunningApp{c.pids.first(), QStringLiteral("Maps"), QStringLiteral("org.gnome.Maps"), true, false, {AppWindow{7, {}, {}, false}}}};
        const auto plan = planQuit(proc, &windows, &routes, mapsApp(c.pids), false);
        ASSERT_TRUE(plan) << c.name;
        EXPECT_EQ(plan->way, c.way) << c.name;
        EXPECT_EQ(plan->title, QStringLiteral("Quit Maps?")) << c.name;
        const QString told = c.pids.size() == 1 ? QStringLiteral("Stops 1 process named Maps. Unsaved work may be lost.")
                                                : QStringLiteral("Stops 2 processes named Maps. Unsaved work may be lost.");
        EXPECT_EQ(plan->detail, c.maySave ? QStringLiteral("Unsaved work may ask to be saved first. Force quit closes it at once.") : told)
            << c.name;
        if (c.way == QuitPlan::Way::StopScope) {
            EXPECT_EQ(plan->scope, QStringLiteral("app-flatpak-org.gnome.Maps-77.scope"));
        }
        // Carried out: the route's own request, and nothing else (signals are for real
        // processes, in the tests above and the page's).
        if (c.way == QuitPlan::Way::Terminate)
            continue;
        EXPECT_TRUE(carryOut(proc, &windows, &routes, *plan)) << c.name;
        EXPECT_EQ(routes.activated, c.way == QuitPlan::Way::AppQuitAction ? QStringList{QStringLiteral("org.gnome.Maps")} : QStringList{})
            << c.name;
        EXPECT_EQ(routes.stopped.size(), c.way == QuitPlan::Way::StopScope ? 1 : 0) << c.name;
        EXPECT_EQ(!windows.closed.isEmpty(), c.way == QuitPlan::Way::CloseWindows) << c.name;
    }
    // A force quit says so, whatever the app offers.
    FakeRoutes routes;
    routes.withQuitAction << QStringLiteral("org.gnome.Maps");
    const auto force = planQuit(proc, nullptr, &routes, mapsApp({40}), true);
    ASSERT_TRUE(force);
    EXPECT_EQ(force->way, QuitPlan::Way::Kill);
    EXPECT_TRUE(force->detail.contains(QStringLiteral("Unsaved work in it is lost")));
    // A scope whose processes changed since the dialog was shown is left alone.
    FakeWindowControl wayland;
    wayland.why = QStringLiteral("Wayland");
    FakeRoutes none;
    const auto scoped = planQuit(proc, &wayland, &none, mapsApp({40, 41}), false);
    ASSERT_TRUE(scoped);
    writeProcess(root, 41, "0::/user.slice/user-1000.slice/session-2.scope\n");
    FakeRoutes later;
    EXPECT_FALSE(carryOut(proc, &wayland, &later, *scoped));
    EXPECT_TRUE(later.stopped.isEmpty());
}

TEST(AppQuit, BusNamesAndPaths)
{
    EXPECT_EQ(busNameOf(QStringLiteral("org.gnome.Maps.desktop")), QStringLiteral("org.gnome.Maps"));
    EXPECT_EQ(busNameOf(QStringLiteral("org.gnome.Terminal")), QStringLiteral("org.gnome.Terminal"));
    EXPECT_EQ(busNameOf(QStringLiteral("firefox")), std::nullopt);
    EXPECT_EQ(busNameOf(QStringLiteral("org.1bad.Name")), std::nullopt);
    EXPECT_EQ(busNameOf(QStringLiteral("org.a b.c")), std::nullopt);
    EXPECT_EQ(applicationPath(QStringLiteral("org.gnome.Text-Editor")), QStringLiteral("/org/gnome/Text_Editor"));
}

TEST(AppQuit, TheSessionsHelpersAreNeverQuit)
{
    for (const char *id : {"gdm-wayland-session", "gdm-x-session", "gdm-session-worker", "gnome-session-ctl", "gnome-keyring-daemon",
                           "xdg-desktop-portal", "xdg-desktop-portal-gnome", "xdg-desktop-portal-gtk", "xdg-document-portal",
                           "xdg-permission-store", "(sd-pam)"}) {
        AppUsage app;
        app.id = app.name = QLatin1String(id);
        EXPECT_FALSE(canQuit(app)) << id;
    }
    AppUsage mixed;
    mixed.id = mixed.name = QStringLiteral("gnome-terminal");
    mixed.processes = {ProcessUsage{300, QStringLiteral("gnome-keyring-daemon"), 0, 0, 1}};
    EXPECT_FALSE(canQuit(mixed));
}

namespace {

// A GApplication's bus face as GLib exports it, at its application path: org.gtk.Actions' List
// and org.freedesktop.Application's ActivateAction.
class ActionsFace : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gtk.Actions")
public:
    explicit ActionsFace(QObject *parent, QStringList actions) : QDBusAbstractAdaptor(parent), m_actions(std::move(actions)) {}
public slots:
    QStringList List() { return m_actions; }

private:
    QStringList m_actions;
};

class ApplicationFace : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit ApplicationFace(QObject *parent, std::atomic<int> &quits) : QDBusAbstractAdaptor(parent), m_quits(quits) {}
public slots:
    void ActivateAction(const QString &name, const QVariantList &, const QVariantMap &)
    {
        if (name == QLatin1String("quit"))
            ++m_quits;
    }

private:
    std::atomic<int> &m_quits;
};

} // namespace

// The session routes against an app on the session bus (its own connection and thread, so the
// main thread's blocking question is answered): the quit action is found and run, an app
// without one and a name nobody owns are not asked.
TEST(AppQuit, TheAppsOwnQuitActionOverTheSessionBus)
{
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "the tests run in a session bus of their own";
    std::atomic<int> quits = 0;
    QThread thread;
    thread.start();
    QDBusConnection peer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-app"));
    ASSERT_TRUE(peer.isConnected());
    auto *withQuit = new QObject;
    auto *withoutQuit = new QObject;
    new ActionsFace(withQuit, {QStringLiteral("new-window"), QStringLiteral("quit")});
    new ApplicationFace(withQuit, quits);
    new ActionsFace(withoutQuit, {QStringLiteral("new-window")});
    new ApplicationFace(withoutQuit, quits);
    withQuit->moveToThread(&thread);
    withoutQuit->moveToThread(&thread);
    ASSERT_TRUE(peer.registerService(QStringLiteral("org.example.Maps")));
    ASSERT_TRUE(peer.registerService(QStringLiteral("org.example.Plain")));
    ASSERT_TRUE(peer.registerObject(QStringLiteral("/org/example/Maps"), withQuit, QDBusConnection::ExportAdaptors));
    ASSERT_TRUE(peer.registerObject(QStringLiteral("/org/example/Plain"), withoutQuit, QDBusConnection::ExportAdaptors));

    SessionQuitRoutes routes;
    EXPECT_TRUE(routes.hasQuitAction(QStringLiteral("org.example.Maps")));
    EXPECT_FALSE(routes.hasQuitAction(QStringLiteral("org.example.Plain")));
    EXPECT_FALSE(routes.hasQuitAction(QStringLiteral("org.example.Nobody")));
    EXPECT_TRUE(routes.activateQuit(QStringLiteral("org.example.Maps")));
    EXPECT_TRUE(test::waitUntil([&] { return quits.load() == 1; }));

    peer.unregisterObject(QStringLiteral("/org/example/Maps"));
    peer.unregisterObject(QStringLiteral("/org/example/Plain"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-app"));
    for (QObject *face : {withQuit, withoutQuit})
        QMetaObject::invokeMethod(face, [face] { delete face; }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}

#include "appquit_test.moc"
