// Windows that close give their memory back: the real `mivel` on an X display (software
// rendering, a home and a session bus of its own, no status area, so its panel opens as a
// window), then, 50 times (MIVEL_WINDOW_CYCLES overrides), every window its links open, each
// on every page and tab it has, closed again as a window manager's close button closes it (the
// WM_DELETE_WINDOW message): the dashboard on each of its sections and the money part, the
// settings window on each tab, the chats window and the mail question. Each link goes to the
// running app as a user's click on it does, through a second `mivel <link>`.
// Its resident memory (/proc/<pid>/smaps_rollup) is read once the launch is over and after each
// round with every window closed. Target (the program exits 1 above it): after every round,
// within 30 MB of the figure after the launch. MIVEL_WINDOW_ONLY=<window> runs one window's
// rounds alone; MIVEL_WINDOW_SMAPS=<folder> keeps the app's /proc/<pid>/smaps there after the launch
// ("started") and after each round ("round-<n>"), to see which mappings grew;
// MIVEL_WINDOW_LINKS="<link> <link>" opens those links instead of each window's own;
// MIVEL_WINDOW_HOLD=<seconds> keeps the app running that long after the rounds (its pid is
// printed), to look inside it; MIVEL_WINDOW_RUNNER="<command> <arguments>" starts the app under
// that command (a heap profiler: "heaptrack -o /tmp/cycle"), the app being the runner's first
// descendant called mivel.
#include "shell/isolatedhome.h"
#include "support/privatebus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include "benchmain.h"

#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr double kGrowthTargetMb = 30;

std::optional<double> residentMegabytes(qint64 pid)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : rollup.readAll().split('\n')) {
        if (line.startsWith("Rss:"))
            return line.mid(4).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return std::nullopt;
}

// The first process under `parent` (itself included) whose command is `name`; 0 when none.
qint64 processNamed(qint64 parent, const QByteArray &name)
{
    QList<qint64> todo{parent};
    while (!todo.isEmpty()) {
        const qint64 pid = todo.takeFirst();
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            return pid;
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
        if (children.open(QIODevice::ReadOnly))
            for (const QByteArray &child : children.readAll().split(' '))
                if (const qint64 id = child.trimmed().toLongLong(); id > 0)
                    todo << id;
    }
    return 0;
}

void keepSmaps(qint64 pid, const QString &name)
{
    const QString folder = qEnvironmentVariable("MIVEL_WINDOW_SMAPS");
    if (folder.isEmpty())
        return;
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    QFile copy(folder + QLatin1Char('/') + name);
    if (smaps.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
        copy.write(smaps.readAll());
}

// The X display's top-level windows of one process, and the close message a window manager
// sends when the user clicks a window's close button.
class Display
{
public:
    Display()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_protocols = atom("WM_PROTOCOLS");
        m_delete = atom("WM_DELETE_WINDOW");
        m_pid = atom("_NET_WM_PID");
    }
    ~Display() { xcb_disconnect(m_connection); }
    Display(const Display &) = delete;
    Display &operator=(const Display &) = delete;

    [[nodiscard]] bool isValid() const { return !xcb_connection_has_error(m_connection) && m_pid != XCB_NONE; }

    // The mapped top-level windows of `pid`.
    [[nodiscard]] QSet<xcb_window_t> shownWindows(qint64 pid) const
    {
        QSet<xcb_window_t> shown;
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
        if (!tree)
            return shown;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        const int count = xcb_query_tree_children_length(tree);
        for (int i = 0; i < count; ++i) {
            const xcb_window_t window = children[i];
            xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
            const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            free(attributes);
            if (!viewable)
                continue;
            xcb_get_property_reply_t *property = xcb_get_property_reply(
                m_connection, xcb_get_property(m_connection, 0, window, m_pid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
            if (property && xcb_get_property_value_length(property) == 4
                && *static_cast<const uint32_t *>(xcb_get_property_value(property)) == uint32_t(pid))
                shown.insert(window);
            free(property);
        }
        free(tree);
        return shown;
    }

    void close(xcb_window_t window) const
    {
        xcb_client_message_event_t message;
        std::memset(&message, 0, sizeof message);
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = m_protocols;
        message.data.data32[0] = m_delete;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
        xcb_flush(m_connection);
    }

private:
    xcb_atom_t atom(const char *name) const
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_NONE);
        free(reply);
        return found;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
    xcb_atom_t m_protocols = XCB_NONE;
    xcb_atom_t m_delete = XCB_NONE;
    xcb_atom_t m_pid = XCB_NONE;
};

// Runs the event loop (and reads the app's output) until `done` or `ms` pass; whether it was done.
bool waitFor(QProcess &app, QByteArray &output, int ms, const std::function<bool()> &done = {})
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        if (done && done())
            return true;
        if (app.state() == QProcess::NotRunning)
            return false;
        app.waitForReadyRead(10);
        QCoreApplication::processEvents();
        output += app.readAll();
    }
    return done && done();
}

// One window's links, opened in turn, and how long each page is given to be built and drawn.
struct Round {
    const char *window;
    QStringList links;
    int pageMs;
};

QList<Round> rounds()
{
    QStringList dashboard;
    for (const char *section : {"today", "health", "work", "life", "trips", "mac", "home"})
        dashboard << QStringLiteral("mivel://dashboard?section=") + QLatin1String(section);
    dashboard << QStringLiteral("mivel://money");
    QStringList settings;
    for (const char *tab : {"general", "ai", "voice", "suggestions", "memory", "mail", "connections", "life", "home",
                            "health", "iphone", "backup"})
        settings << QStringLiteral("mivel://settings?tab=") + QLatin1String(tab);
    return {{"dashboard", dashboard, 300},
            {"settings", settings, 150},
            {"chats", {QStringLiteral("mivel://chats")}, 300},
            {"mail question", {QStringLiteral("mivel://mail-consent")}, 300}};
}

void BM_WindowsOpenedAndClosed(benchmark::State &state)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("needs an X display (run under xvfb-run)");
        return;
    }
    Display display;
    mivel::test::PrivateBus bus;
    if (!display.isValid() || !bus.isValid()) {
        state.SkipWithError("couldn't reach the X display or start a session bus");
        return;
    }
    const int cycles = qEnvironmentVariableIsSet("MIVEL_WINDOW_CYCLES") ? qEnvironmentVariableIntValue("MIVEL_WINDOW_CYCLES") : 50;
    // MIVEL_WINDOW_ONLY=<window> ("dashboard", "settings", "chats", "mail question"): that window's
    // round alone, to find which one keeps memory.
    QList<Round> all = rounds();
    if (const QByteArray only = qgetenv("MIVEL_WINDOW_ONLY"); !only.isEmpty())
        all.removeIf([&only](const Round &round) { return only != round.window; });
    if (const QString links = qEnvironmentVariable("MIVEL_WINDOW_LINKS"); !links.isEmpty())
        for (Round &round : all)
            round.links = links.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (auto _ : state) {
        QTemporaryDir root;
        QProcessEnvironment env = mivel::test::isolatedHome(root.path(), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        QProcess mivel;
        mivel.setProcessEnvironment(env);
        mivel.setProcessChannelMode(QProcess::MergedChannels);
        const QStringList runner = qEnvironmentVariable("MIVEL_WINDOW_RUNNER").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (runner.isEmpty())
            mivel.start(QStringLiteral(MIVEL_BINARY), {});
        else
            mivel.start(runner.first(), runner.mid(1) << QStringLiteral(MIVEL_BINARY));
        QByteArray output;
        if (!waitFor(mivel, output, runner.isEmpty() ? 10000 : 120000,
                     [&output] { return output.contains("Mivel: ready"); })) {
            state.SkipWithError("mivel did not report being shown");
            return;
        }
        const qint64 app = runner.isEmpty() ? mivel.processId() : processNamed(mivel.processId(), "mivel");
        // The checks after the launch (1.5 s) are over and their windows, if any, shown.
        waitFor(mivel, output, 3000);
        const QSet<xcb_window_t> kept = display.shownWindows(app);
        const std::optional<double> started = residentMegabytes(app);
        keepSmaps(app, QStringLiteral("started"));
        auto opened = [&] { return display.shownWindows(app) - kept; };
        // A second `mivel` hands the link to the running one and ends.
        QProcessEnvironment secondEnv = env;
        secondEnv.remove(QStringLiteral("MIVEL_REPORT_READY")); // its own launch lines say nothing here
        auto follow = [&](const QString &link) {
            QProcess second;
            second.setProcessEnvironment(secondEnv);
            second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            second.start(QStringLiteral(MIVEL_BINARY), {link});
            return second.waitForFinished(10000) && second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0;
        };
        std::vector<double> closedRss;
        double openPeak = 0;
        QString failure;
        for (int cycle = 0; cycle < cycles && failure.isEmpty(); ++cycle) {
            for (const Round &round : all) {
                for (const QString &link : round.links) {
                    if (!follow(link)) {
                        failure = QStringLiteral("a second mivel couldn't hand over ") + link;
                        break;
                    }
                    if (!waitFor(mivel, output, 10000, [&] { return !opened().isEmpty(); })) {
                        failure = link + QStringLiteral(" opened no window");
                        break;
                    }
                    waitFor(mivel, output, round.pageMs);
                }
                if (!failure.isEmpty())
                    break;
                openPeak = std::max(openPeak, residentMegabytes(app).value_or(0));
                for (xcb_window_t window : opened())
                    display.close(window);
                if (!waitFor(mivel, output, 10000, [&] { return opened().isEmpty(); })) {
                    failure = QStringLiteral("the %1 window didn't close").arg(QLatin1String(round.window));
                    break;
                }
            }
            // What was let go once the windows closed has gone back.
            waitFor(mivel, output, 1000);
            if (const std::optional<double> rss = residentMegabytes(app))
                closedRss.push_back(*rss);
            keepSmaps(app, QStringLiteral("round-%1").arg(cycle + 1));
        }
        const bool appEnded = mivel.state() == QProcess::NotRunning;
        if (const int hold = qEnvironmentVariableIntValue("MIVEL_WINDOW_HOLD"); hold > 0) {
            fprintf(stderr, "holding mivel %lld for %d s\n", app, hold);
            waitFor(mivel, output, hold * 1000);
        }
        // Under a runner the app is asked to end, so that the runner can write what it found.
        if (!runner.isEmpty() && app > 0 && ::kill(pid_t(app), SIGTERM) == 0)
            mivel.waitForFinished(120000);
        mivel.kill();
        mivel.waitForFinished(3000);
        if (!failure.isEmpty()) {
            // Whether the app itself went, and what it said last.
            if (appEnded)
                failure += QStringLiteral(" (the app had ended: exit status %1, code %2)")
                               .arg(int(mivel.exitStatus()))
                               .arg(mivel.exitCode());
            output += mivel.readAll();
            fprintf(stderr, "the app's last output:\n%s\n", output.right(4000).constData());
        }
        if (!failure.isEmpty() || !started || closedRss.empty()) {
            const QByteArray why = (failure.isEmpty() ? QStringLiteral("mivel stopped") : failure).toUtf8();
            state.SkipWithError(why.constData());
            return;
        }
        double worst = 0;
        for (double rss : closedRss)
            worst = std::max(worst, rss - *started);
        state.counters["rss_mb_started"] = *started;
        state.counters["rss_mb_first_round"] = closedRss.front();
        state.counters["rss_mb_last_round"] = closedRss.back();
        state.counters["rss_mb_open_peak"] = openPeak;
        state.counters["growth_mb_max"] = worst;
        // A leak shows as a steady climb after the first round (which loads what stays loaded).
        if (closedRss.size() > 1)
            state.counters["growth_mb_per_round"] = (closedRss.back() - closedRss.front()) / double(closedRss.size() - 1);
        state.counters["rounds"] = double(closedRss.size());
        mivel::bench::setTarget(state, "growth_mb_max", kGrowthTargetMb);
    }
}
BENCHMARK(BM_WindowsOpenedAndClosed)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
