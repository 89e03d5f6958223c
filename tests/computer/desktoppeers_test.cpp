// The Linux desktop behind the computer tools, against real peers of the test's own: GLib's
// keyfile settings backend read by gsettings, a PulseAudio server with a null sink read by
// pactl, NetworkManager played by python-dbusmock's template on a private bus, and an Xvfb
// display with openbox and xterm windows whose frames are read back with wmctrl and xprop.

#include "agent/tooltestsupport.h"
#include "app/undoservices.h"
#include "computer/apptools.h"
#include "computer/arrangewindows.h"
#include "computer/linuxdesktopsettings.h"
#include "computer/systemsettings.h"
#include "computer/workspaces.h"
#include "platform/desktopentries.h"
#include "platform/x11windowcontrol.h"
#include "../platform/desktoppeers.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <QDBusConnectionInterface>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace mivel {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::FakeToolContext;

class ApprovedContext : public FakeToolContext
{
public:
    std::optional<ConfirmRequest> approvedRequest() const override { return approved; }
    std::optional<ConfirmRequest> approved;
};

// ---- gsettings ----------------------------------------------------------------------------

TEST(DesktopSettingsPeers, DarkModeThroughGSettings)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty())
        GTEST_FAIL() << "gsettings isn't installed";
    // GLib's keyfile backend keeps the settings in the test's own configuration folder, where
    // every gsettings process sees them.
    qputenv("GSETTINGS_BACKEND", "keyfile");
    LinuxDesktopSettings desktop(QDBusConnection(QStringLiteral("none")), nullptr);
    SystemSettingsTool tool(desktop);
    DesktopSettingRestorer restorer(desktop);
    ApprovedContext context;

    ASSERT_TRUE(await(desktop.setDarkMode(false)).has_value());
    const auto reply = await(tool.run({{QStringLiteral("setting"), QStringLiteral("dark_mode")}}, context));
    ASSERT_TRUE(reply.has_value()) << reply.error().message.toStdString();
    EXPECT_EQ(reply->text, QStringLiteral("{\"dark_mode\":true}"));
    QProcess gsettings;
    gsettings.start(QStringLiteral("gsettings"), {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                                                  QStringLiteral("color-scheme")});
    ASSERT_TRUE(gsettings.waitForFinished(10000));
    EXPECT_EQ(gsettings.readAllStandardOutput().trimmed(), QByteArray("'prefer-dark'"));
    // Undo reads it back as it was.
    ASSERT_TRUE(await(restorer.restore(QStringLiteral("dark_mode"), QStringLiteral("off"))).has_value());
    EXPECT_EQ(await(desktop.darkMode()), false);
}

// ---- PulseAudio ---------------------------------------------------------------------------

TEST(DesktopSettingsPeers, VolumeAndMuteThroughPactl)
{
    test::PulseServer server({QStringLiteral("module-null-sink sink_name=speakers")});
    if (!server.isRunning())
        GTEST_SKIP() << "pulseaudio couldn't start here; the sound settings aren't tested";
    ASSERT_TRUE(server.pactl({QStringLiteral("set-default-sink"), QStringLiteral("speakers")}));
    ASSERT_TRUE(server.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("speakers"), QStringLiteral("35%")}));
    ASSERT_TRUE(server.pactl({QStringLiteral("set-sink-mute"), QStringLiteral("speakers"), QStringLiteral("1")}));
    qputenv("PULSE_SERVER", server.server());
    LinuxDesktopSettings desktop(QDBusConnection(QStringLiteral("none")), nullptr);
    SystemSettingsTool tool(desktop);
    ApprovedContext context;

    EXPECT_EQ(await(desktop.sound()), (DesktopSettings::Sound{35, true}));
    const auto reply = await(tool.run({{QStringLiteral("setting"), QStringLiteral("volume")},
                                       {QStringLiteral("value"), QStringLiteral("60")}},
                                      context));
    ASSERT_TRUE(reply.has_value()) << reply.error().message.toStdString();
    EXPECT_EQ(reply->text, QStringLiteral("{\"volume\":60}"));
    EXPECT_EQ(await(desktop.sound()), (DesktopSettings::Sound{60, false}));

    const QUuid id = *context.shown.first().as<Card::Done>()->undoID;
    DesktopSettingRestorer restorer(desktop);
    const std::optional<UndoJournal::Entry> entry = context.journal().entry(id);
    ASSERT_TRUE(entry && entry->settings);
    for (const UndoJournal::SettingRestore &value : *entry->settings)
        ASSERT_TRUE(await(restorer.restore(value.setting, value.value)).has_value()) << value.setting.toStdString();
    EXPECT_EQ(await(desktop.sound()), (DesktopSettings::Sound{35, true}));

    // The server gone: a clear failure, not a value.
    server.kill();
    const auto gone = await(desktop.sound());
    ASSERT_FALSE(gone.has_value());
    EXPECT_TRUE(gone.error().startsWith(QStringLiteral("Mivel can't reach the sound settings"))) << gone.error().toStdString();
    qunsetenv("PULSE_SERVER");
}

// ---- NetworkManager -----------------------------------------------------------------------

TEST(DesktopSettingsPeers, WifiThroughNetworkManager)
{
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import dbusmock")}) != 0)
        GTEST_FAIL() << "python3-dbusmock isn't installed";
    test::PrivateBus bus;
    ASSERT_TRUE(bus.isValid());
    QProcess mock;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The template is a system service: the private bus stands in for the system bus.
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus.address());
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    mock.setProcessEnvironment(environment);
    mock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mock.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"), QStringLiteral("networkmanager")});
    QDBusConnection connection = bus.connect(QStringLiteral("nm-client"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return connection.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.NetworkManager")).value(); },
        15000));

    LinuxDesktopSettings desktop(connection, nullptr);
    SystemSettingsTool tool(desktop);
    DesktopSettingRestorer restorer(desktop);
    ApprovedContext context;
    EXPECT_EQ(await(desktop.wifiEnabled()), true);

    // "disable" is an off, asked first and done only once approved.
    const ToolArguments off{{QStringLiteral("setting"), QStringLiteral("wifi")}, {QStringLiteral("value"), QStringLiteral("disable")}};
    EXPECT_FALSE(await(tool.run(off, context)).has_value());
    EXPECT_EQ(await(desktop.wifiEnabled()), true);
    context.approved = **tool.confirmation(off);
    const auto reply = await(tool.run(off, context));
    ASSERT_TRUE(reply.has_value()) << reply.error().message.toStdString();
    EXPECT_EQ(reply->text, QStringLiteral("{\"wifi\":\"off\"}"));
    EXPECT_EQ(await(desktop.wifiEnabled()), false);
    ASSERT_TRUE(await(restorer.restore(QStringLiteral("wifi"), QStringLiteral("on"))).has_value());
    EXPECT_EQ(await(desktop.wifiEnabled()), true);

    // NetworkManager gone: undo says so instead of passing for done.
    mock.terminate();
    ASSERT_TRUE(mock.waitForFinished(5000));
    const auto failed = await(restorer.restore(QStringLiteral("wifi"), QStringLiteral("off")));
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), QStringLiteral("Mivel can't change Wi-Fi: NetworkManager doesn't answer."));
}

// ---- X11 windows --------------------------------------------------------------------------

class WindowsX : public ::testing::Test
{
protected:
    test::PrivateXServer x;
    DesktopEntries entries;
    std::unique_ptr<X11WindowControl> control;

    void SetUp() override
    {
        if (!x.isRunning())
            GTEST_SKIP() << "Xvfb did not start";
        if (QStandardPaths::findExecutable(QStringLiteral("xterm")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("wmctrl")).isEmpty())
            GTEST_FAIL() << "xterm or wmctrl isn't installed";
        qunsetenv("WAYLAND_DISPLAY");
        qunsetenv("XDG_SESSION_TYPE");
        const QString manager = x.startWindowManager();
        ASSERT_TRUE(manager.isEmpty()) << manager.toStdString();
        control = std::make_unique<X11WindowControl>(&entries, x.display());
        ASSERT_TRUE(control->unavailable().isEmpty()) << control->unavailable().toStdString();
    }

    QByteArray output(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.setProcessEnvironment(x.environment());
        process.start(program, arguments);
        if (!process.waitForFinished(5000))
            return {};
        return process.readAllStandardOutput();
    }

    QProcess *terminal(const QString &name)
    {
        QProcess *p = x.client(QStringLiteral("xterm"), {QStringLiteral("-name"), name.toLower(), QStringLiteral("-class"),
                                                         name, QStringLiteral("-T"), name, QStringLiteral("-e"),
                                                         QStringLiteral("sleep"), QStringLiteral("600")});
        if (p)
            x.xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"), QStringLiteral("^%1$").arg(name)});
        return p;
    }

    // wmctrl's geometry of the window titled `title`.
    QRect wmctrlGeometry(const QString &title)
    {
        for (const QByteArray &line : output(QStringLiteral("wmctrl"), {QStringLiteral("-lG")}).split('\n')) {
            const QStringList parts = QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (parts.size() >= 8 && parts.mid(7).join(QLatin1Char(' ')) == title)
                return QRect(parts[2].toInt(), parts[3].toInt(), parts[4].toInt(), parts[5].toInt());
        }
        return {};
    }

    QString listed()
    {
        QStringList names;
        for (const RunningApp &app : control->runningApps())
            names << QStringLiteral("%1 (%2, pid %3)").arg(app.name, app.appId).arg(app.pid);
        return names.join(QStringLiteral(", ")) + QStringLiteral(" / ") + QString::fromUtf8(output(QStringLiteral("wmctrl"), {QStringLiteral("-lp")}));
    }

    std::optional<RunningApp> appNamed(const QString &name)
    {
        for (const RunningApp &app : control->runningApps())
            if (app.name == name)
                return app;
        return std::nullopt;
    }
};

// Within a few cells of xterm's size steps and the window decoration.
void expectNear(const QRect &actual, const QRect &wanted, int slack)
{
    EXPECT_LE(std::abs(actual.x() - wanted.x()), slack) << actual.x() << " vs " << wanted.x();
    EXPECT_LE(std::abs(actual.y() - wanted.y()), slack) << actual.y() << " vs " << wanted.y();
    EXPECT_LE(std::abs(actual.width() - wanted.width()), slack) << actual.width() << " vs " << wanted.width();
    EXPECT_LE(std::abs(actual.height() - wanted.height()), slack) << actual.height() << " vs " << wanted.height();
}

TEST_F(WindowsX, ArrangesHidesAndQuitsRealWindows)
{
    QProcess *one = terminal(QStringLiteral("One"));
    QProcess *two = terminal(QStringLiteral("Two"));
    ASSERT_TRUE(one && two);
    ASSERT_TRUE(QTest::qWaitFor([&] { return appNamed(QStringLiteral("One")) && appNamed(QStringLiteral("Two")); }, 5000));
    EXPECT_EQ(appNamed(QStringLiteral("One"))->pid, qint32(one->processId()));
    const QRect area = control->workArea();
    EXPECT_EQ(area, QRect(0, 0, 800, 600));

    ArrangeWindowsTool arrange(*control, nullptr, 0);
    ApprovedContext context;
    const ToolArguments split{{QStringLiteral("layout"), QStringLiteral("split")},
                              {QStringLiteral("apps"), QJsonArray{QStringLiteral("two"), QStringLiteral("one")}}};
    const auto arranged = await(arrange.run(split, context));
    ASSERT_TRUE(arranged.has_value()) << arranged.error().message.toStdString();
    EXPECT_EQ(arranged->text, QStringLiteral("{\"arranged\":[\"Two\",\"One\"],\"layout\":\"split\"}"));
    // Two on the left half, One on the right, as the window manager reports them.
    const QList<QRect> frames = layoutFrames(QStringLiteral("split"), area);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(wmctrlGeometry(QStringLiteral("One")).x() - frames[1].x()) < 40; }, 5000));
    expectNear(wmctrlGeometry(QStringLiteral("Two")), frames[0], 40);
    expectNear(wmctrlGeometry(QStringLiteral("One")), frames[1], 40);
    // Our own read of the outer frame matches what was asked, give or take a character cell.
    expectNear(*control->frame(appNamed(QStringLiteral("One"))->windows.first().id), frames[1], 20);

    // Hiding everything but One (brought forward by the arrangement) minimises Two.
    HideOtherAppsTool hide(*control, 0);
    const auto hidden = await(hide.run({}, context));
    ASSERT_TRUE(hidden.has_value());
    EXPECT_EQ(hidden->text, QStringLiteral("{\"hidden\":[\"Two\"]}"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return appNamed(QStringLiteral("Two"))->hidden(); }, 5000));
    const QString twoWindow = QStringLiteral("0x%1").arg(appNamed(QStringLiteral("Two"))->windows.first().id, 0, 16);
    EXPECT_TRUE(output(QStringLiteral("xprop"), {QStringLiteral("-id"), twoWindow, QStringLiteral("_NET_WM_STATE")})
                    .contains("_NET_WM_STATE_HIDDEN"));

    // Quitting Two closes its window politely: xterm ends.
    QuitAppsTool quit(*control, 0, 5000ms);
    const ToolArguments which{{QStringLiteral("apps"), QJsonArray{QStringLiteral("Two")}}};
    context.approved = **quit.confirmation(which);
    const auto quitted = await(quit.run(which, context));
    ASSERT_TRUE(quitted.has_value());
    EXPECT_EQ(quitted->text, QStringLiteral("{\"quit\":[\"Two\"]}"));
    EXPECT_TRUE(two->state() == QProcess::NotRunning || two->waitForFinished(5000));
    EXPECT_FALSE(appNamed(QStringLiteral("Two")));
}

TEST_F(WindowsX, WorkspaceFramesComeBackAndTheDesktopShows)
{
    ASSERT_TRUE(terminal(QStringLiteral("Three")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return appNamed(QStringLiteral("Three")).has_value(); }, 10000)) << listed().toStdString();
    const quint64 window = appNamed(QStringLiteral("Three"))->windows.first().id;
    ASSERT_TRUE(control->setFrame(window, QRect(100, 80, 500, 400)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(control->frame(window)->x() - 100) < 5; }, 5000));

    test::TempFolder folder;
    auto store = std::make_shared<WorkspaceStore>(folder.file(QStringLiteral("workspaces.json")));
    class NoOpener final : public AppOpener
    {
    public:
        QCoro::Task<std::expected<void, QString>> reopen(UndoJournal::Reopen) override
        {
            co_return std::unexpected(QStringLiteral("not here"));
        }
    } opener;
    SaveWorkspaceTool save(store, control.get(), 0, {});
    OpenWorkspaceTool open(store, control.get(), opener, 0, 0ms);
    ApprovedContext context;
    ASSERT_TRUE(await(save.run({{QStringLiteral("name"), QStringLiteral("Desk")}}, context)).has_value());
    const QRect saved = *control->frame(window);

    control->setFrame(window, QRect(300, 150, 400, 300));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(control->frame(window)->x() - 300) < 5; }, 5000));
    ASSERT_TRUE(await(open.run({{QStringLiteral("name"), QStringLiteral("desk")}}, context)).has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->frame(window) == saved; }, 5000))
        << control->frame(window)->x() << "," << control->frame(window)->y();

    LinuxDesktopSettings desktop(QDBusConnection(QStringLiteral("none")), control.get());
    ASSERT_TRUE(await(desktop.showDesktop()).has_value());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return output(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SHOWING_DESKTOP")})
                         .contains("= 1"); },
        5000));
}

TEST(WindowControlSessions, AWaylandSessionIsRefusedWithASentence)
{
    qputenv("WAYLAND_DISPLAY", "wayland-0");
    X11WindowControl control(nullptr, QByteArray("unix:99999"));
    qunsetenv("WAYLAND_DISPLAY");
    EXPECT_TRUE(control.unavailable().contains(QStringLiteral("Wayland")));
    EXPECT_TRUE(control.runningApps().isEmpty());
    EXPECT_FALSE(control.setShowingDesktop(true));
    X11WindowControl noDisplay(nullptr, QByteArray("unix:99999"));
    EXPECT_EQ(noDisplay.unavailable(), QStringLiteral("Mivel can't reach the X display, so it can't see other apps' windows."));
}

} // namespace
} // namespace mivel
