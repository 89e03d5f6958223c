// The built `mivel` executable, started as a user would start it.
#include "dbusfakes.h"
#include "isolatedhome.h"
#include "support/privatebus.h"
#include "spin.h"
#include "support/testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

using namespace mivel;
using namespace mivel::test;

namespace {

// A home of its own for each started app: its data, settings and runtime folders.
class Home
{
public:
    [[nodiscard]] QProcessEnvironment environment(const QString &platform) const
    {
        QProcessEnvironment env = isolatedHome(m_root.path(), platform);
        env.insert("QT_LOGGING_RULES", "mivel.shell*.debug=true");
        return env;
    }
    [[nodiscard]] QString file(const QString &relative) const { return m_root.file(relative); }

private:
    TempFolder m_root;
};

// One running `mivel`, its standard error collected.
class Mivel
{
public:
    explicit Mivel(const QProcessEnvironment &env, const QStringList &arguments = {})
    {
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(MIVEL_BINARY), arguments);
    }
    ~Mivel()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    // Turns the event loop (a fake service of the test may have to answer) until the output
    // holds `text`.
    bool waitFor(const QString &text, int timeoutMs = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!output().contains(text)) {
            if (timer.elapsed() > timeoutMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            m_process.waitForReadyRead(20);
        }
        return true;
    }
    QString output()
    {
        m_output += QString::fromUtf8(m_process.readAll());
        return m_output;
    }
    bool finish(int timeoutMs = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        while (m_process.state() != QProcess::NotRunning && timer.elapsed() < timeoutMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            m_process.waitForFinished(20);
        }
        output();
        return m_process.state() == QProcess::NotRunning;
    }
    [[nodiscard]] int exitCode() const { return m_process.exitCode(); }
    [[nodiscard]] QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    void signal(int sig) { ::kill(pid_t(m_process.processId()), sig); }

private:
    QProcess m_process;
    QString m_output;
};

} // namespace

TEST(MivelBinary, WithoutADisplayItSaysHowToRunIt)
{
    Home home;
    QProcessEnvironment env = home.environment({});
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    Mivel mivel(env);
    ASSERT_TRUE(mivel.finish());
    EXPECT_EQ(mivel.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(mivel.exitCode(), 0);
    EXPECT_TRUE(mivel.output().contains("Mivel needs a graphical desktop session: run it from your desktop, or set "
                                        "DISPLAY (for example under Xvfb: xvfb-run mivel)."))
        << mivel.output().toStdString();
}

TEST(MivelBinary, AnXDisplayThatDoesntAnswerIsSaidPlainly)
{
    Home home;
    QProcessEnvironment env = home.environment("xcb");
    env.insert("DISPLAY", ":4087"); // no X server there
    env.remove("WAYLAND_DISPLAY");
    Mivel mivel(env);
    ASSERT_TRUE(mivel.finish());
    EXPECT_EQ(mivel.exitStatus(), QProcess::NormalExit) << "Qt's own abort";
    EXPECT_EQ(mivel.exitCode(), 1);
    EXPECT_TRUE(mivel.output().contains("Mivel needs a graphical desktop session")) << mivel.output().toStdString();
}

TEST(MivelBinary, HelpPrintsEveryWayToStartItWithoutADisplay)
{
    Home home;
    QProcessEnvironment env = home.environment({});
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    for (const char *option : {"--help", "-h"}) {
        Mivel mivel(env, {QString::fromLatin1(option)});
        ASSERT_TRUE(mivel.finish());
        EXPECT_EQ(mivel.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(mivel.exitCode(), 0);
        const QString out = mivel.output();
        for (const char *mode : {"Usage: mivel", "--mcp ", "--mcp-bridge SOCKET TOKEN", "LINK", "--selftest", "--help"})
            EXPECT_TRUE(out.contains(QString::fromLatin1(mode))) << mode << "\n" << out.toStdString();
        EXPECT_FALSE(out.contains("Mivel needs a graphical desktop session")) << out.toStdString();
    }
}

TEST(MivelBinary, McpWithoutADisplayOrAnAppSaysWhyAtOnce)
{
    Home home;
    QProcessEnvironment env = home.environment({});
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    QElapsedTimer clock;
    clock.start();
    Mivel mivel(env, {"--mcp"});
    ASSERT_TRUE(mivel.finish(5000));
    EXPECT_EQ(mivel.exitCode(), 1);
    EXPECT_TRUE(mivel.output().contains("Mivel needs a graphical desktop session")) << mivel.output().toStdString();
    EXPECT_LT(clock.elapsed(), 4000);
}

TEST(MivelBinary, WithoutStatusIconsThePanelOpensAndASecondStartIsHandedOver)
{
    Home home;
    const QProcessEnvironment env = home.environment("offscreen");
    Mivel first(env);
    ASSERT_TRUE(first.waitFor("ready, panel shown")) << first.output().toStdString();
    EXPECT_EQ(first.output().count("This desktop shows no status icons"), 1);

    // a second start with a link hands it over and ends at once
    Mivel second(env, {"mivel://plan/abc"});
    ASSERT_TRUE(second.finish());
    EXPECT_EQ(second.exitCode(), 0) << second.output().toStdString();
    EXPECT_TRUE(first.waitFor("Opening mivel://plan/abc")) << first.output().toStdString();
    Mivel third(env);
    ASSERT_TRUE(third.finish());
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_TRUE(first.waitFor("Started again")) << first.output().toStdString();

    // 1.5 s after launch: the report, in the data folder of this home
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(home.file("data/Mivan/diagnostics.txt")); }, 5000));
    QFile report(home.file("data/Mivan/diagnostics.txt"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_TRUE(report.readAll().contains("status icon visible false frame (0.0, 0.0, 0.0, 0.0)"));

    // asked to stop by the session, it shuts down cleanly and gives its place up
    first.signal(SIGTERM);
    ASSERT_TRUE(first.finish());
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(home.file("runtime/mivel/instance.sock")));
}

// Asked to stop by the session (a logout sends SIGTERM) at each stage of the launch, the app
// shuts down cleanly: exit status 0, its place given up, whatever window is open.
TEST(MivelBinary, QuitsCleanlyOnTerminationAtEachStage)
{
    struct Stage {
        const char *name;
        bool firstRunDue;     // a fresh user: the first-run window opens in the panel's place
        const char *waitFor;  // what the app says once the stage is reached; none: the launch
                              // report is written (the settled launch, the first-run window up)
        int signal;
    };
    const Stage stages[] = {
        {"first-run window showing", true, nullptr, SIGTERM},
        {"first-run window showing, interrupted", true, nullptr, SIGINT},
        {"panel showing", false, "ready, panel shown", SIGTERM},
        {"panel showing, terminal hung up", false, "ready, panel shown", SIGHUP},
        // said by the launch itself, before the event loop runs
        {"still launching", false, "This desktop shows no status icons", SIGTERM},
        {"still launching, first run", true, "This desktop shows no status icons", SIGTERM},
    };
    for (const Stage &stage : stages) {
        SCOPED_TRACE(stage.name);
        Home home;
        QProcessEnvironment env = home.environment("offscreen");
        env.insert("QT_LOGGING_RULES", "mivel.shell*.debug=true");
        if (stage.firstRunDue) {
            QFile settings(home.file("config/Mivan/com.daliq.mivan.assistant.json"));
            ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
            settings.write("{\"understanding.consent\": \"no\"}\n");
        }
        Mivel mivel(env);
        if (stage.waitFor) {
            ASSERT_TRUE(mivel.waitFor(QString::fromLatin1(stage.waitFor))) << mivel.output().toStdString();
        } else {
            // Written by the same turn of the event loop that opens the first-run window.
            ASSERT_TRUE(spinUntil([&] { return QFile::exists(home.file("data/Mivan/diagnostics.txt")); }, 10000));
            if (stage.firstRunDue)
                EXPECT_TRUE(mivel.waitFor("First-run window shown", 2000)) << mivel.output().toStdString();
        }
        mivel.signal(stage.signal);
        ASSERT_TRUE(mivel.finish(20000)) << "still running after the signal\n" << mivel.output().toStdString();
        EXPECT_EQ(mivel.exitStatus(), QProcess::NormalExit) << mivel.output().toStdString();
        EXPECT_EQ(mivel.exitCode(), 0) << mivel.output().toStdString();
        EXPECT_FALSE(QFile::exists(home.file("runtime/mivel/instance.sock")));
    }
}

TEST(MivelBinary, StartsAfterACrashedOne)
{
    Home home;
    const QProcessEnvironment env = home.environment("offscreen");
    {
        Mivel crashed(env);
        ASSERT_TRUE(crashed.waitFor("ready"));
        crashed.signal(SIGKILL);
        ASSERT_TRUE(crashed.finish());
    }
    // its lock and socket are left behind; the next start takes them over
    Mivel next(env);
    EXPECT_TRUE(next.waitFor("ready, panel shown")) << next.output().toStdString();
}

TEST(MivelBinary, ATestRunKeepsToItsOwnInstance)
{
    Home home;
    const QProcessEnvironment env = home.environment("offscreen");
    Mivel user(env);
    ASSERT_TRUE(user.waitFor("ready"));
    Mivel testRun(env, {"--selftest"});
    EXPECT_TRUE(testRun.waitFor("ready")) << testRun.output().toStdString();
}

TEST(MivelBinary, ShowsItsStatusItemToAStatusNotifierHost)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";
    PrivateBus bus;
    ASSERT_TRUE(bus.isValid());
    FakeStatusNotifierWatcher watcher(true);
    ASSERT_TRUE(watcher.serveOn(bus.connect("panel")));

    Home home;
    QProcessEnvironment env = home.environment("xcb");
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    Mivel mivel(env);
    ASSERT_TRUE(mivel.waitFor("ready, status item shown")) << mivel.output().toStdString();
    EXPECT_FALSE(mivel.output().contains("no status icons"));
    ASSERT_TRUE(spinUntil([&] { return !watcher.itemService().isEmpty(); }, 5000));

    // GLib's D-Bus client reads the item as a desktop panel would. It prints text beyond ASCII
    // only under a UTF-8 locale, which a fresh machine may not have set.
    auto gdbus = [&](const QStringList &args) {
        QProcess p;
        QProcessEnvironment gdbusEnv = QProcessEnvironment::systemEnvironment();
        gdbusEnv.insert("LC_ALL", "C.UTF-8");
        p.setProcessEnvironment(gdbusEnv);
        p.start("gdbus", QStringList{"call", "--address", bus.address(), "--dest", watcher.itemService()} + args);
        p.waitForFinished(5000);
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    };
    auto toolTip = [&] {
        return gdbus({"--object-path", "/StatusNotifierItem", "--method", "org.freedesktop.DBus.Properties.Get",
                      "org.kde.StatusNotifierItem", "ToolTip"});
    };
    EXPECT_TRUE(toolTip().contains("Mivel")) << toolTip().toStdString();
    const QString menu = gdbus({"--object-path", "/MenuBar", "--method", "com.canonical.dbusmenu.GetLayout", "0", "10", "@as []"});
    EXPECT_TRUE(menu.contains("Open Mivel")) << menu.toStdString();
    EXPECT_TRUE(menu.contains("Quit Mivel"));
    // once the memory database is open, its items are there
    ASSERT_TRUE(spinUntil(
        [&] {
            return gdbus({"--object-path", "/MenuBar", "--method", "com.canonical.dbusmenu.GetLayout", "0", "10", "@as []"})
                .contains("Forget Last Hour");
        },
        5000));

    // a click on the item opens the panel
    gdbus({"--object-path", "/StatusNotifierItem", "--method", "org.kde.StatusNotifierItem.Activate", "10", "10"});
    EXPECT_TRUE(mivel.waitFor("Panel shown")) << mivel.output().toStdString();

    // the launch report sees the icon
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(home.file("data/Mivan/diagnostics.txt")); }, 5000));
    QFile report(home.file("data/Mivan/diagnostics.txt"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString reportText = QString::fromUtf8(report.readAll());
    EXPECT_TRUE(reportText.contains("status icon visible true")) << mivel.output().toStdString();
    // the tooltip names the hot key this desktop gave the app, in the desktop's words, or none
    // (another test's app on the same display may hold it)
    if (reportText.contains("hotkey AltSpace registered true"))
        EXPECT_TRUE(spinUntil([&] { return toolTip().contains("Mivel  Alt+Space"); }, 3000)) << toolTip().toStdString();
    else if (reportText.contains("hotkey CtrlAltSpace registered true"))
        EXPECT_TRUE(spinUntil([&] { return toolTip().contains("Mivel  Ctrl+Alt+Space"); }, 3000)) << toolTip().toStdString();
    else
        EXPECT_FALSE(toolTip().contains("Space")) << toolTip().toStdString();
    EXPECT_FALSE(toolTip().contains(QString::fromUtf8("⌥")));
}
