// The panel on a real X server (Xvfb) under a real window manager (openbox): a frameless tool
// window kept above others, placed under the status icon, growing downwards from a fixed top,
// hidden by Escape and shown again with its conversation.
#include "platform/desktoppeers.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

using namespace mivel::test;

namespace {

QString run(const PrivateXServer &x, const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.setProcessEnvironment(x.environment());
    p.start(program, arguments);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The panel program, driven line by line.
class Host
{
public:
    explicit Host(const PrivateXServer &x)
    {
        QProcessEnvironment env = x.environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(MIVEL_PANEL_HOST), {});
    }
    ~Host()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }

    QString ask(const QString &command, const QString &answerPrefix)
    {
        if (!command.isEmpty())
            m_process.write((command + u'\n').toUtf8());
        QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                if (line.startsWith(answerPrefix))
                    return line;
            }
            m_process.waitForReadyRead(100);
        }
        return {};
    }

    struct State {
        bool visible = false;
        int turns = 0;
        bool running = false;
        QRect geometry;
        bool inFront = false;
    };
    State state()
    {
        const QStringList f = ask(QStringLiteral("state"), QStringLiteral("state ")).split(u' ');
        if (f.size() != 9)
            return {};
        return {f[1] == u'1', f[2].toInt(), f[3] == u'1', QRect(f[4].toInt(), f[5].toInt(), f[6].toInt(), f[7].toInt()),
                f[8] == u'1'};
    }

private:
    QProcess m_process;
};

// xwininfo's absolute position and size of a window, and whether it is mapped.
struct Seen {
    QRect frame;
    bool viewable = false;
};
Seen seen(const PrivateXServer &x, const QString &id)
{
    const QString info = run(x, QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    auto number = [&info](const char *label) {
        const QRegularExpression re(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)"));
        return re.match(info).captured(1).toInt();
    };
    return {QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height")),
            info.contains(QLatin1String("IsViewable"))};
}

// The window manager's stacking of its clients, bottom first, as decimal window ids.
QStringList stacking(const PrivateXServer &x)
{
    const QString line = run(x, QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QStringList ids;
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (const QRegularExpressionMatch &m : hex.globalMatch(line))
        ids << QString::number(m.captured(0).toULongLong(nullptr, 16));
    return ids;
}

// Whether `upper` is stacked above `lower`.
bool above(const PrivateXServer &x, const QString &upper, const QString &lower)
{
    const QStringList order = stacking(x);
    return order.contains(upper) && order.contains(lower) && order.indexOf(upper) > order.indexOf(lower);
}

bool waitFor(const std::function<bool()> &done, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (done())
            return true;
        QThread::msleep(100);
    }
    return done();
}

} // namespace

TEST(PanelOnX11, OpensUnderTheIconAboveOthersAndHidesOnEscape)
{
    PrivateXServer x;
    ASSERT_TRUE(x.isRunning()) << "Xvfb (Debian package xvfb) didn't start";
    const QString manager = x.startWindowManager();
    ASSERT_TRUE(manager.isEmpty()) << manager.toStdString();

    Host host(x);
    ASSERT_FALSE(host.ask(QString(), QStringLiteral("ready")).isEmpty());
    const QString shown = host.ask(QStringLiteral("show"), QStringLiteral("shown "));
    const QString id = shown.section(u' ', 1);
    ASSERT_FALSE(id.isEmpty());

    // A frameless utility window the window manager keeps above the others.
    // The window manager sets the frame extents once it has taken the window in: wait for them.
    QString props;
    waitFor([&] {
        props = run(x, QStringLiteral("xprop"), {QStringLiteral("-id"), id});
        return props.contains(QLatin1String("_NET_FRAME_EXTENTS"));
    });
    EXPECT_TRUE(props.contains(QLatin1String("_NET_WM_WINDOW_TYPE_UTILITY"))) << props.toStdString();
    EXPECT_TRUE(props.contains(QLatin1String("_NET_WM_STATE_ABOVE"))) << props.toStdString();
    EXPECT_TRUE(props.contains(QLatin1String("_NET_FRAME_EXTENTS(CARDINAL) = 0, 0, 0, 0"))) << props.toStdString();

    // Under the icon (its centre at 55 % of the width), 8 below the top of the 800 x 600 screen.
    ASSERT_TRUE(waitFor([&] { return seen(x, id).viewable; }));
    Seen before = seen(x, id);
    EXPECT_EQ(before.frame.topLeft(), QPoint(500 - 253, 8));
    EXPECT_EQ(before.frame.width(), 460);

    // An answer makes it grow downwards; the top stays.
    host.ask(QStringLiteral("send"), QString());
    ASSERT_TRUE(waitFor([&] {
        const Host::State s = host.state();
        return s.turns == 1 && !s.running;
    }));
    ASSERT_TRUE(waitFor([&] { return seen(x, id).frame.height() > before.frame.height(); }));
    const Seen after = seen(x, id);
    EXPECT_EQ(after.frame.topLeft(), QPoint(247, 8));
    EXPECT_LE(after.frame.bottom(), 600);

    // Escape hides it; showing it again brings back the same conversation.
    ASSERT_TRUE(x.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id}));
    ASSERT_TRUE(x.xdotool({QStringLiteral("key"), QStringLiteral("--window"), id, QStringLiteral("Escape")}));
    ASSERT_TRUE(waitFor([&] { return !host.state().visible; }));
    EXPECT_TRUE(waitFor([&] { return !seen(x, id).viewable; }));
    host.ask(QStringLiteral("show"), QStringLiteral("shown "));
    ASSERT_TRUE(waitFor([&] { return seen(x, id).viewable; }));
    EXPECT_EQ(host.state().turns, 1);
}

// The hot key on a panel behind another window brings it forward; on the panel in front it
// hides it.
TEST(PanelOnX11, TheHotKeyBringsAPanelBehindAnotherWindowForward)
{
    PrivateXServer x;
    ASSERT_TRUE(x.isRunning()) << "Xvfb (Debian package xvfb) didn't start";
    const QString manager = x.startWindowManager();
    ASSERT_TRUE(manager.isEmpty()) << manager.toStdString();

    Host host(x);
    ASSERT_FALSE(host.ask(QString(), QStringLiteral("ready")).isEmpty());
    const QString id = host.ask(QStringLiteral("show"), QStringLiteral("shown ")).section(u' ', 1);
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(waitFor([&] { return seen(x, id).viewable; }));
    ASSERT_TRUE(waitFor([&] { return host.state().inFront; }));

    // Another window takes the keyboard.
    ASSERT_NE(x.client(QStringLiteral("xmessage"), {QStringLiteral("-title"), QStringLiteral("other"),
                                                    QStringLiteral("-geometry"), QStringLiteral("600x400+0+0"),
                                                    QStringLiteral("another window")}),
              nullptr);
    QString other;
    ASSERT_TRUE(waitFor([&] {
        other = run(x, QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^other$")})
                    .section(u'\n', 0, 0)
                    .trimmed();
        return !other.isEmpty();
    }));
    ASSERT_TRUE(x.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), other}));
    ASSERT_TRUE(waitFor([&] { return !host.state().inFront; }));
    ASSERT_TRUE(host.state().visible);

    host.ask(QStringLiteral("toggle"), QStringLiteral("toggled"));
    EXPECT_TRUE(waitFor([&] { return host.state().inFront; }));
    EXPECT_TRUE(host.state().visible);

    host.ask(QStringLiteral("toggle"), QStringLiteral("toggled"));
    EXPECT_TRUE(waitFor([&] { return !host.state().visible; }));
}

// On a desktop without status icons the panel is the app's window: an ordinary window stacked
// like any other, so a window the app opens over it (the dashboard) comes in front, and comes in
// front again when brought forward after the user went back to the panel.
TEST(PanelOnX11, AsTheAppsWindowItGoesBehindTheAppsOtherWindows)
{
    PrivateXServer x;
    ASSERT_TRUE(x.isRunning()) << "Xvfb (Debian package xvfb) didn't start";
    const QString manager = x.startWindowManager();
    ASSERT_TRUE(manager.isEmpty()) << manager.toStdString();

    Host host(x);
    ASSERT_FALSE(host.ask(QString(), QStringLiteral("ready")).isEmpty());
    ASSERT_FALSE(host.ask(QStringLiteral("standalone"), QStringLiteral("standalone")).isEmpty());
    const QString panel = host.ask(QStringLiteral("show"), QStringLiteral("shown ")).section(u' ', 1);
    ASSERT_FALSE(panel.isEmpty());
    ASSERT_TRUE(waitFor([&] { return seen(x, panel).viewable; }));
    QString props;
    waitFor([&] {
        props = run(x, QStringLiteral("xprop"), {QStringLiteral("-id"), panel});
        return props.contains(QLatin1String("_NET_FRAME_EXTENTS"));
    });
    // An ordinary window: not kept above, not a utility, and not the override kind that window
    // managers stack above ordinary windows.
    EXPECT_FALSE(props.contains(QLatin1String("_NET_WM_STATE_ABOVE"))) << props.toStdString();
    EXPECT_FALSE(props.contains(QLatin1String("_NET_WM_WINDOW_TYPE_UTILITY"))) << props.toStdString();
    EXPECT_FALSE(props.contains(QLatin1String("_KDE_NET_WM_WINDOW_TYPE_OVERRIDE"))) << props.toStdString();
    EXPECT_TRUE(props.contains(QLatin1String("_NET_WM_WINDOW_TYPE_NORMAL"))) << props.toStdString();
    ASSERT_TRUE(waitFor([&] { return host.state().inFront; }));

    const QString dashboard = host.ask(QStringLiteral("window"), QStringLiteral("window ")).section(u' ', 1);
    ASSERT_FALSE(dashboard.isEmpty());
    ASSERT_TRUE(waitFor([&] { return seen(x, dashboard).viewable; }));
    EXPECT_TRUE(waitFor([&] { return above(x, dashboard, panel); })) << stacking(x).join(u' ').toStdString();

    // The user goes back to the panel; the app brings its other window forward again.
    ASSERT_TRUE(x.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), panel}));
    ASSERT_TRUE(waitFor([&] { return above(x, panel, dashboard); })) << stacking(x).join(u' ').toStdString();
    host.ask(QStringLiteral("front"), QStringLiteral("front"));
    EXPECT_TRUE(waitFor([&] { return above(x, dashboard, panel); })) << stacking(x).join(u' ').toStdString();
    EXPECT_TRUE(host.state().visible) << "it went behind, not away";
}

// As the app's window the window manager's frame stands where the panel would: its title bar on
// the screen, where the window can be taken and moved; a long answer grows it only down to the
// bottom of the screen, frame and all.
TEST(PanelOnX11, AsTheAppsWindowItsFrameStaysOnTheScreen)
{
    PrivateXServer x;
    ASSERT_TRUE(x.isRunning()) << "Xvfb (Debian package xvfb) didn't start";
    const QString manager = x.startWindowManager();
    ASSERT_TRUE(manager.isEmpty()) << manager.toStdString();

    Host host(x);
    ASSERT_FALSE(host.ask(QString(), QStringLiteral("ready")).isEmpty());
    ASSERT_FALSE(host.ask(QStringLiteral("standalone"), QStringLiteral("standalone")).isEmpty());
    const QString id = host.ask(QStringLiteral("show"), QStringLiteral("shown ")).section(u' ', 1);
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(waitFor([&] { return seen(x, id).viewable; }));
    // The frame around the window: its left, right, top and bottom from the window manager.
    QList<int> extents;
    ASSERT_TRUE(waitFor([&] {
        const QString props = run(x, QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")});
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(props);
        extents.clear();
        for (int i = 1; m.hasMatch() && i <= 4; ++i)
            extents << m.captured(i).toInt();
        return extents.size() == 4 && extents[2] > 0;
    })) << "a framed window with a title bar";
    const auto frame = [&] { return seen(x, id).frame.adjusted(-extents[0], -extents[2], extents[1], extents[3]); };
    ASSERT_TRUE(waitFor([&] { return frame().top() >= 0; })) << "title bar at " << frame().top();
    EXPECT_LE(frame().top(), 8 + 1);

    host.ask(QStringLiteral("send"), QString());
    ASSERT_TRUE(waitFor([&] {
        const Host::State s = host.state();
        return s.turns == 1 && !s.running;
    }));
    // The whole story is taller than the screen: the panel stops at its bottom.
    QRect last;
    waitFor([&] {
        const QRect now = frame();
        const bool still = now == last;
        last = now;
        QThread::msleep(300);
        return still && now.height() > 400;
    });
    EXPECT_GE(last.top(), 0);
    EXPECT_LE(last.bottom(), 600 - 1) << "frame " << last.top() << " to " << last.bottom();
    EXPECT_GT(last.height(), 400) << "it grew with the answer";
}
