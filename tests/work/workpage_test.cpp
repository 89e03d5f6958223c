// The work page's model and its page in a Qt Quick window, over a real git repository in a
// temporary home with a real `python3 -m http.server` in it, a coding agent waiting in that
// repository (its transcript's last words quoted), a settings store and recording actions:
// the next move, the project tile with its git state and server, later and put first stored
// as rules, stops that ask first, the window raised along the agent's parents, and cards hidden
// while they have nothing to show.
#include "app/settingsstore.h"
#include "brief/briefevent.h"
#include "monitor/devserverrows.h"
#include "monitor/devservers.h"
#include "platform/fakemailclient.h"
#include "platform/procfs.h"
#include "platform/terminallauncher.h"
#include "ui/fakeappearancesettings.h"
#include "ui/graphite.h"
#include "ui/uiservices.h"
#include "work/agentlog.h"
#include "work/agentsessions.h"
#include "work/qml/workviews.h"
#include "work/workpage.h"
#include "workpageview.h"

#include "support/dashboardpage.h"
#include "support/devserver.h"
#include "support/finditem.h"
#include "support/pointercheck.h"
#include "support/wait.h"
#include "support/zone.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QImage>
#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

using namespace mivel;
using namespace mivel::work;

namespace {
void expectDarkMenu(QObject *menu, const QString &label);
} // namespace

namespace {

using mivel::test::ProcView;
using mivel::test::PythonServer;

const QString kGit = QStringLiteral("/usr/bin/git");

void run(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(kGit, QStringList{"-c", "init.defaultBranch=main", "-c", "user.name=T", "-c", "user.email=t@example.org",
                                    "-c", "commit.gpgsign=false"} + arguments);
    process.waitForFinished(20000);
}

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

struct Rig {
    Rig()
        : settings(config.path(), QStringLiteral("test"))
    {
        repo = home.path() + QStringLiteral("/atlas");
        QDir().mkpath(repo);
        run(repo, {"init", "-q"});
        write(repo + "/a.txt", "a\n");
        write(repo + "/b.txt", "b\n");
        run(repo, {"add", "-A"});
        run(repo, {"commit", "-q", "-m", "Ship the <b>login</b> page"});
        write(repo + "/a.txt", "changed\n");
        write(repo + "/c.txt", "new\n");
        // What the agent said last, in its transcript.
        write(home.path() + "/.claude/projects/" + transcriptFolderName(repo) + "/s.jsonl",
              R"({"type":"user","message":{"content":"go"}})" "\n"
              R"({"type":"assistant","message":{"content":[{"type":"text","text":"Tests pass.\nShall I push?"}]}})" "\n");
        agent.pid = 4242;
        agent.kind = QStringLiteral("Claude Code");
        agent.folder = QStringLiteral("atlas");
        agent.folderPath = repo;
        agent.started = 1000;
        agent.status.working = false;
        agent.status.since = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - 600;
    }

    WorkPage::Services services(DevServerWatch *servers, const ProcSource *proc)
    {
        WorkPage::Services s;
        s.agents.list = [this] { return agents; };
        s.agents.scanned = [] { return true; };
        s.agents.stop = [this](AgentProcess a, bool force) -> QCoro::Task<StopResult> {
            stopped << a.pid;
            forced << force;
            if (stopResult == StopResult::Ended)
                agents.clear();
            co_return stopResult;
        };
        s.agents.watch = [this](bool on) { watching = on; };
        s.settings = &settings;
        s.servers = servers;
        s.proc = proc;
        s.activate = [this](std::int32_t pid) {
            activated << pid;
            return false;
        };
        s.showFolder = [this](QString path) -> QCoro::Task<std::expected<void, QString>> {
            shown << path;
            co_return std::expected<void, QString>{};
        };
        s.openUrl = [this](const QUrl &url) {
            opened << url;
            return true;
        };
        s.home = home.path();
        s.git = kGit;
        return s;
    }

    QTemporaryDir home;
    QTemporaryDir config;
    SettingsStore settings;
    QString repo;
    AgentProcess agent;
    QList<AgentProcess> agents;
    QList<std::int32_t> stopped;
    QList<bool> forced;
    StopResult stopResult = StopResult::Ended;
    QList<std::int32_t> activated;
    QStringList shown;
    QList<QUrl> opened;
    bool watching = false;
};

// What `qml` (an item `size` large, under `import QtQuick` and `import Mivel.Work`) draws in a
// black window on the software renderer: the first frame `ready` accepts, else a null image.
QImage drawnOnBlack(const QByteArray &qml, QSize size, const std::function<bool(const QImage &)> &ready)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQmlEngine engine;
    prepareWorkPage(engine);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Mivel.Work\n" + qml, QUrl(QStringLiteral("qrc:/drawn-test.qml")));
    std::unique_ptr<QObject> made(component.create());
    auto *item = qobject_cast<QQuickItem *>(made.get());
    if (!item) {
        ADD_FAILURE() << component.errorString().toStdString();
        return {};
    }
    QQuickWindow window;
    window.setColor(Qt::black);
    window.resize(size);
    item->setParentItem(window.contentItem());
    window.show();
    QImage shot;
    if (!test::waitUntil([&] {
            shot = window.isExposed() ? window.grabWindow() : QImage();
            return !shot.isNull() && ready(shot);
        }))
        return {};
    return shot;
}

QVariantMap projectNamed(const WorkPage &page, const QString &name)
{
    for (const QVariant &row : page.projectRows())
        if (row.toMap().value("name").toString() == name)
            return row.toMap();
    return {};
}

} // namespace

TEST(WorkPage, AnAgentWaitingInARepositoryWithAServer)
{
    if (!QFile::exists(kGit) || !QFile::exists("/usr/bin/python3"))
        GTEST_SKIP() << "needs git and python3";
    Rig rig;
    PythonServer server(rig.repo);
    ASSERT_GT(server.port, 0);
    const auto pid = std::int32_t(server.process.processId());
    const ProcView proc({server.process.processId(), QCoreApplication::applicationPid()});
    DevServerWatch::Sources sources = DevServerWatch::systemSources();
    sources.proc = proc.dir.path();
    sources.home = rig.home.path();
    sources.path = {};
    sources.dockerFirst = {};
    sources.log = [](const QString &) {};
    DevServerWatch watch(sources);
    const ProcSource realProc(QStringLiteral("/proc"), QStringLiteral("/sys"));
    rig.agents = {rig.agent};
    // The agent's pid is this test's own, so its parents are real.
    rig.agents[0].pid = std::int32_t(::getpid());
    WorkPage page(rig.services(&watch, &realProc));
    page.reload();
    ASSERT_TRUE(test::waitUntil([&] { return page.loaded() && !projectNamed(page, "atlas").value("servers").toList().isEmpty(); },
                                std::chrono::seconds(20)));

    const QVariantMap next = page.nextMove();
    EXPECT_EQ(next.value("title").toString(), QStringLiteral("Claude Code is waiting for you"));
    EXPECT_EQ(next.value("why").toString(), QStringLiteral("atlas · waiting 10 min"));
    EXPECT_EQ(next.value("quote").toString(), QStringLiteral("Tests pass. Shall I push?"));
    EXPECT_EQ(next.value("action").toString(), QStringLiteral("Answer it"));

    const QVariantMap tile = projectNamed(page, "atlas");
    EXPECT_EQ(tile.value("path").toString(), rig.repo);
    EXPECT_TRUE(tile.value("line").toString().startsWith(QStringLiteral("main · "))) << tile.value("line").toString().toStdString();
    EXPECT_TRUE(tile.value("line").toString().endsWith(QStringLiteral(" · 2 changed"))) << tile.value("line").toString().toStdString();
    EXPECT_EQ(tile.value("commit").toString(), QStringLiteral("“Ship the <b>login</b> page”"));
    EXPECT_EQ(tile.value("status").toString(), QStringLiteral("an agent is waiting for you"));
    EXPECT_EQ(tile.value("tone").toString(), QStringLiteral("agent"));
    const QVariantMap serverRow = tile.value("servers").toList().first().toMap();
    EXPECT_EQ(serverRow.value("pid").toInt(), pid);
    EXPECT_EQ(serverRow.value("port").toInt(), server.port);
    EXPECT_TRUE(page.openServer(server.port));
    EXPECT_EQ(rig.opened, (QList<QUrl>{QUrl(QStringLiteral("http://localhost:%1/").arg(server.port))}));
    EXPECT_FALSE(page.openServer(1)); // no server listens there

    // "Answer it": the agent's own window first, then each parent; none has one, so the folder.
    EXPECT_TRUE(page.act(next.value("id").toString()));
    ASSERT_GE(rig.activated.size(), 2);
    EXPECT_EQ(rig.activated[0], std::int32_t(::getpid()));
    EXPECT_EQ(rig.activated[1], std::int32_t(::getppid()));
    ASSERT_TRUE(test::waitUntil([&] { return rig.shown == QStringList{rig.repo}; }));

    // A quote read for one process is never shown beside another that took its pid.
    rig.agents[0].started = 2000;
    page.reload();
    EXPECT_EQ(page.nextMove().value("quote").toString(), QString());
    ASSERT_TRUE(test::waitUntil([&] { return !page.reloading(); }));
    ASSERT_TRUE(test::waitUntil([&] { return page.nextMove().value("quote").toString() == QStringLiteral("Tests pass. Shall I push?"); }));

    // Stopping the server asks; only the confirmation sends the signal.
    const QVariantMap plan = page.askStopServer(pid);
    EXPECT_EQ(plan.value("title").toString(), QStringLiteral("Stop python3?"));
    EXPECT_EQ(plan.value("button").toString(), QStringLiteral("Stop it"));
    page.cancel();
    EXPECT_FALSE(page.confirm());
    EXPECT_EQ(server.process.state(), QProcess::Running);
    page.askStopServer(pid);
    EXPECT_TRUE(page.confirm());
    EXPECT_TRUE(server.process.waitForFinished(5000));

    // Stopping the agent asks too, then goes through the monitor.
    EXPECT_TRUE(page.askStopAgent(123456).isEmpty());
    const QVariantMap stopAgent = page.askStopAgent(std::int32_t(::getpid()));
    EXPECT_EQ(stopAgent.value("title").toString(), QStringLiteral("Stop Claude Code in atlas?"));
    EXPECT_EQ(stopAgent.value("detail").toString(), QStringLiteral("Whatever it's in the middle of stops."));
    EXPECT_EQ(stopAgent.value("button").toString(), QStringLiteral("Stop it"));
    EXPECT_TRUE(page.confirm());
    ASSERT_TRUE(test::waitUntil([&] { return rig.stopped == QList<std::int32_t>{std::int32_t(::getpid())}; }));
    ASSERT_TRUE(test::waitUntil([&] { return page.agentRows().isEmpty(); }));
}

// A stop that didn't go is said on the page, never taken for done: an agent whose pid is
// another process now, an agent still running after the wait, and a real server that ignores
// SIGTERM; the two still running are offered Force, which asks first and then ends them.
TEST(WorkPage, AStopThatDidntGoIsSaidAndWhatStillRunsCanBeForced)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        GTEST_FAIL() << "needs python3";
    Rig rig;
    PythonServer server(rig.repo, true);
    ASSERT_GT(server.port, 0);
    const auto pid = std::int32_t(server.process.processId());
    const ProcView proc({server.process.processId(), QCoreApplication::applicationPid()});
    DevServerWatch::Sources sources = DevServerWatch::systemSources();
    sources.proc = proc.dir.path();
    sources.home = rig.home.path();
    sources.path = {};
    sources.dockerFirst = {};
    sources.log = [](const QString &) {};
    DevServerWatch watch(sources);
    rig.agents = {rig.agent};
    WorkPage::Services services = rig.services(&watch, nullptr);
    services.stopWait = std::chrono::milliseconds(800);
    WorkPage page(std::move(services));
    page.reload();
    ASSERT_TRUE(test::waitUntil([&] { return page.loaded() && !projectNamed(page, "atlas").value("servers").toList().isEmpty(); },
                                std::chrono::seconds(20)));
    ASSERT_TRUE(page.problem().isEmpty());

    rig.stopResult = StopResult::NotSent;
    (void)page.askStopAgent(4242);
    EXPECT_TRUE(page.confirm());
    ASSERT_TRUE(test::waitUntil([&] { return !page.problem().isEmpty(); }));
    EXPECT_EQ(page.problem(), QStringLiteral("Couldn't stop Claude Code in atlas: it isn't the same process any more, or it isn't yours."));
    EXPECT_FALSE(page.canForce());
    EXPECT_EQ(page.agentRows().size(), 1);

    rig.stopResult = StopResult::StillRunning;
    (void)page.askStopAgent(4242);
    EXPECT_TRUE(page.confirm());
    ASSERT_TRUE(test::waitUntil([&] { return page.canForce(); }));
    EXPECT_EQ(page.problem(), QStringLiteral("Claude Code is still running — it didn't stop when asked."));
    const QVariantMap forceAgent = page.askForce();
    EXPECT_EQ(forceAgent.value("title").toString(), QStringLiteral("Force Claude Code to stop?"));
    rig.stopResult = StopResult::Ended;
    EXPECT_TRUE(page.confirm());
    ASSERT_TRUE(test::waitUntil([&] { return page.agentRows().isEmpty(); }));
    EXPECT_EQ(rig.forced, (QList<bool>{false, false, true}));
    EXPECT_TRUE(page.problem().isEmpty());

    // The server ignores SIGTERM: said, then forced after asking.
    (void)page.askStopServer(pid);
    EXPECT_TRUE(page.confirm());
    ASSERT_TRUE(test::waitUntil([&] { return page.canForce(); }, std::chrono::seconds(10)));
    EXPECT_EQ(page.problem(), QStringLiteral("python3 is still running — it didn't stop when asked."));
    EXPECT_EQ(server.process.state(), QProcess::Running);
    EXPECT_EQ(page.askForce().value("title").toString(), QStringLiteral("Force python3 to stop?"));
    page.cancel();
    EXPECT_FALSE(page.confirm());
    EXPECT_EQ(server.process.state(), QProcess::Running);
    (void)page.askForce();
    EXPECT_TRUE(page.confirm());
    EXPECT_TRUE(server.process.waitForFinished(5000));
    ASSERT_TRUE(test::waitUntil([&] { return projectNamed(page, "atlas").value("servers").toList().isEmpty(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(page.problem().isEmpty());
}

// While the pointer is on the tiles (holdOrder), a server stopped from a tile keeps its row, as
// it was shown and marked gone, so the row under it doesn't move up under the pointer; the row
// leaves once the hold ends.
TEST(WorkPage, HoldOrderKeepsAStoppedServersRowUntilThePointerLeaves)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        GTEST_FAIL() << "needs python3";
    Rig rig;
    PythonServer first(rig.repo);
    PythonServer second(rig.repo);
    ASSERT_GT(first.port, 0);
    ASSERT_GT(second.port, 0);
    const ProcView proc({first.process.processId(), second.process.processId(), QCoreApplication::applicationPid()});
    DevServerWatch::Sources sources = DevServerWatch::systemSources();
    sources.proc = proc.dir.path();
    sources.home = rig.home.path();
    sources.path = {};
    sources.dockerFirst = {};
    sources.log = [](const QString &) {};
    DevServerWatch watch(sources);
    rig.agents = {rig.agent};
    WorkPage page(rig.services(&watch, nullptr));
    page.reload();
    const auto servers = [&] {
        QStringList out;
        for (const QVariant &row : projectNamed(page, "atlas").value("servers").toList())
            out << row.toMap().value("pid").toString() + (row.toMap().value("gone").toBool() ? QStringLiteral("-") : QString());
        return out;
    };
    ASSERT_TRUE(test::waitUntil([&] { return page.loaded() && servers().size() == 2; }, std::chrono::seconds(20)));
    const QStringList shown = servers();
    const QString top = shown.first();
    const auto stopping = top == QString::number(first.process.processId()) ? &first : &second;

    page.setHoldOrder(true);
    (void)page.askStopServer(top.toInt());
    EXPECT_TRUE(page.confirm());
    EXPECT_TRUE(stopping->process.waitForFinished(5000));
    ASSERT_TRUE(test::waitUntil([&] {
        if (!page.reloading())
            page.reload();
        return servers().first() == top + QStringLiteral("-");
    }, std::chrono::seconds(20)));
    EXPECT_EQ(servers(), (QStringList{top + QStringLiteral("-"), shown.last()}));
    EXPECT_TRUE(page.problem().isEmpty()) << page.problem().toStdString();

    page.setHoldOrder(false);
    EXPECT_EQ(servers(), QStringList{shown.last()});
}

// While held (holdOrder: the pointer on the tiles, or a confirmation open) each tile's servers keep
// the order they were shown in too, a server gone since stays greyed in its place, and a new one
// comes last; a tile gone since keeps its place with its servers greyed.
TEST(WorkPage, HoldOrderKeepsTheServersInsideEachTileInPlace)
{
    const auto tile = [](const char *id, QList<int> servers) {
        QVariantList rows;
        for (int pid : servers)
            rows << QVariantMap{{"pid", pid}};
        return QVariant(QVariantMap{{"id", QString::fromLatin1(id)}, {"servers", rows}});
    };
    // "tile: pid pid", a "-" after what has gone.
    const auto text = [](const QVariantList &tiles) {
        QStringList out;
        for (const QVariant &t : tiles) {
            QString line = t.toMap().value("id").toString() + (t.toMap().value("gone").toBool() ? QStringLiteral("-") : QString()) + u':';
            for (const QVariant &server : t.toMap().value("servers").toList())
                line += u' ' + server.toMap().value("pid").toString() + (server.toMap().value("gone").toBool() ? QStringLiteral("-") : QString());
            out << line;
        }
        return out.join(QStringLiteral(" | "));
    };
    struct Case {
        const char *what;
        QVariantList shown;
        QVariantList now;
        const char *held;
    };
    const Case cases[] = {
        {"another tile's servers reorder", {tile("atlas", {1}), tile("shop", {2, 3})}, {tile("atlas", {1}), tile("shop", {3, 2})}, "atlas: 1 | shop: 2 3"},
        {"a server stops", {tile("atlas", {1, 4}), tile("shop", {2})}, {tile("atlas", {4}), tile("shop", {2})}, "atlas: 1- 4 | shop: 2"},
        {"a server starts", {tile("atlas", {1})}, {tile("atlas", {5, 1})}, "atlas: 1 5"},
        {"the tiles reorder and one goes", {tile("atlas", {1}), tile("shop", {2})}, {tile("shop", {2})}, "atlas-: 1- | shop: 2"},
        {"a tile comes", {tile("atlas", {1})}, {tile("web", {}), tile("atlas", {1})}, "atlas: 1 | web:"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text(heldOrder(c.now, c.shown, "id", "servers", "pid")), QString::fromLatin1(c.held)) << c.what;
}

// Stopping a tile's server from the page leaves everything where it was under the pointer: the
// problem that the server didn't stop stands over the window's bottom instead of pushing the
// page down, and once forced the server's row stays, greyed, while the pointer is on the tiles.
TEST(WorkPage, AStopMovesNothingUnderThePointer)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        GTEST_FAIL() << "needs python3";
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Rig rig;
    PythonServer server(rig.repo, true);
    ASSERT_GT(server.port, 0);
    const ProcView proc({server.process.processId(), QCoreApplication::applicationPid()});
    DevServerWatch::Sources sources = DevServerWatch::systemSources();
    sources.proc = proc.dir.path();
    sources.home = rig.home.path();
    sources.path = {};
    sources.dockerFirst = {};
    sources.log = [](const QString &) {};
    DevServerWatch watch(sources);
    rig.agents = {rig.agent};
    WorkPage::Services services = rig.services(&watch, nullptr);
    services.stopWait = std::chrono::milliseconds(800);
    WorkPage page(std::move(services));
    WorkPageView view;
    ASSERT_TRUE(view.open(page));
    ASSERT_TRUE(test::waitUntil([&] { return !projectNamed(page, "atlas").value("servers").toList().isEmpty(); }, std::chrono::seconds(20)));
    ASSERT_TRUE(pickPart(view.item, QStringLiteral("focus")));
    QQuickItem *stop = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        stop = findItem(view.item, QStringLiteral("stopServerButton"));
        return stop && stop->isVisible() && stop->width() > 0;
    }));
    // Scrolled to, as a user does, and still.
    QMetaObject::invokeMethod(view.item, "bringIntoView", Q_ARG(QVariant, QVariant::fromValue<QObject *>(stop)));
    QPoint spot;
    ASSERT_TRUE(test::waitUntil([&] {
        const QPoint before = test::centreOf(stop);
        QTest::qWait(200);
        spot = test::centreOf(stop);
        return spot == before && QRect(0, 0, view.window.width(), view.window.height()).contains(spot);
    }));
    const QString aimed = test::describe(test::controlAt(view.window, spot));
    ASSERT_EQ(aimed.toStdString(), test::describe(stop).toStdString());

    // Stop it, then the confirmation's button, then back to the spot.
    QTest::mouseMove(&view.window, spot);
    QTest::mouseClick(&view.window, Qt::LeftButton, {}, spot);
    QQuickItem *confirm = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        confirm = qobject_cast<QQuickItem *>(test::find(&view.window, QStringLiteral("confirmButton")));
        return confirm && confirm->isVisible() && confirm->width() > 0;
    }));
    QTest::qWait(300);
    QTest::mouseClick(&view.window, Qt::LeftButton, {}, test::centreOf(confirm));
    EXPECT_TRUE(page.holdOrder()) << "the rows let go as the confirmation closed, under a double click's second click";
    QTest::mouseMove(&view.window, spot);
    ASSERT_TRUE(test::waitUntil([&] { return page.canForce(); }, std::chrono::seconds(10)));
    EXPECT_EQ(page.problem(), QStringLiteral("python3 is still running — it didn't stop when asked."));
    QTest::qWait(300);
    EXPECT_EQ(test::centreOf(stop), spot) << "the problem moved the page";
    EXPECT_EQ(test::describe(test::controlAt(view.window, spot)).toStdString(), aimed.toStdString());
    auto *problem = qobject_cast<QQuickItem *>(test::find(&view.window, QStringLiteral("problemText")));
    ASSERT_NE(problem, nullptr);
    EXPECT_TRUE(problem->isVisible());
    const QRectF problemBox = problem->mapRectToScene(QRectF(0, 0, problem->width(), problem->height()));
    EXPECT_TRUE(QRectF(0, 0, view.window.width(), view.window.height()).contains(problemBox));

    // Put away, and the pointer back on the tile; the server ends there (killed elsewhere): its
    // row stays in its place, greyed, and takes no click; off the tiles it goes.
    QMetaObject::invokeMethod(&page, "clearProblem");
    QTest::qWait(300);
    QTest::mouseMove(&view.window, spot + QPoint(2, 2));
    QTest::mouseMove(&view.window, spot);
    ASSERT_TRUE(test::waitUntil([&] { return page.holdOrder(); }));
    server.process.kill();
    EXPECT_TRUE(server.process.waitForFinished(5000));
    ASSERT_TRUE(test::waitUntil([&] {
        if (!page.reloading())
            page.reload();
        const QVariantList rows = projectNamed(page, "atlas").value("servers").toList();
        return !rows.isEmpty() && rows.first().toMap().value("gone").toBool();
    }, std::chrono::seconds(20)));
    QTest::qWait(300);
    EXPECT_EQ(test::describe(test::controlAt(view.window, spot)).toStdString(), "nothing");
    QTest::mouseMove(&view.window, QPoint(5, 5));
    ASSERT_TRUE(test::waitUntil([&] { return projectNamed(page, "atlas").value("servers").toList().isEmpty(); }));
}

TEST(WorkPage, LaterAndPutFirstAreStoredAndAnUnreadableRuleIsKeptAside)
{
    Rig rig;
    rig.settings.setValue(QStringLiteral("work.rules"), QStringLiteral("{\"first\":[\"x\"]}")); // no "snoozed"
    rig.agents = {rig.agent};
    AgentProcess second = rig.agent;
    second.pid = 4343;
    second.folder = QStringLiteral("shop");
    second.folderPath = rig.home.path() + QStringLiteral("/shop");
    second.status.since -= 3000; // waited longer: first
    rig.agents << second;
    WorkPage page(rig.services(nullptr, nullptr));
    page.reload();
    ASSERT_TRUE(test::waitUntil([&] { return page.loaded(); }));
    ASSERT_EQ(page.items().size(), 2);
    EXPECT_EQ(page.items()[0].id, QStringLiteral("agent:4343"));

    page.togglePin(QStringLiteral("agent:4242"));
    EXPECT_EQ(page.items()[0].id, QStringLiteral("agent:4242"));
    EXPECT_TRUE(page.items()[0].pinned);
    // What was stored and couldn't be read is kept, not written over.
    EXPECT_EQ(rig.settings.stringValue(QStringLiteral("work.rules.unreadable")), QStringLiteral("{\"first\":[\"x\"]}"));
    EXPECT_TRUE(WorkPage::loadRules(rig.settings).first.contains(rig.repo.toLower()));

    page.later(QStringLiteral("agent:4242"));
    ASSERT_EQ(page.items().size(), 1);
    EXPECT_EQ(page.items()[0].id, QStringLiteral("agent:4343"));
    const Rules stored = WorkPage::loadRules(rig.settings);
    ASSERT_TRUE(stored.snoozed.contains(QStringLiteral("agent:4242")));
    EXPECT_GT(stored.snoozed.value(QStringLiteral("agent:4242")), QDateTime::currentDateTimeUtc().addSecs(3 * 3600 - 60));

    // Skip wraps round the queue.
    page.later(QStringLiteral("nothing"));
    rig.settings.remove(QStringLiteral("work.rules"));
    page.reload();
    ASSERT_EQ(page.items().size(), 2);
    const QString first = page.nextMove().value("id").toString();
    page.skip();
    EXPECT_NE(page.nextMove().value("id").toString(), first);
    page.skip();
    EXPECT_EQ(page.nextMove().value("id").toString(), first);
}

TEST(WorkPage, ThePageShowsItsCardsOnlyWithSomethingInThem)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Rig rig;
    WorkPage page(rig.services(nullptr, nullptr));
    WorkPageView view;
    ASSERT_TRUE(view.open(page));
    QQuickItem *item = view.item;
    QQuickItem *next = findItem(item, QStringLiteral("nextMoveCard"));
    QQuickItem *agents = findItem(item, QStringLiteral("agentColumns"));
    QQuickItem *projects = findItem(item, QStringLiteral("projectsCard"));
    QQuickItem *decisions = findItem(item, QStringLiteral("decisionsCard"));
    ASSERT_TRUE(next && agents && projects && decisions);
    // Nothing waits: the next move says so, the decisions card is empty, no projects.
    ASSERT_TRUE(test::waitUntil([&] { return page.loaded() && !page.reloading(); }));
    EXPECT_TRUE(next->isVisible());
    EXPECT_EQ(findItem(item, QStringLiteral("allClearTitle"))->property("text").toString(), QStringLiteral("All clear"));
    EXPECT_TRUE(findItem(item, QStringLiteral("allClearTitle"))->isVisible());
    EXPECT_TRUE(decisions->isVisible());
    EXPECT_TRUE(findItem(item, QStringLiteral("decisionsEmpty"))->isVisible());
    EXPECT_FALSE(agents->isVisible()); // behind its tab
    EXPECT_FALSE(projects->isVisible());

    // An agent comes: the next move names it, and under Agents it waits in its column.
    rig.agents = {rig.agent};
    page.reload();
    ASSERT_TRUE(test::waitUntil([&] { return page.nextMove().contains("id") && !page.reloading(); }));
    EXPECT_FALSE(findItem(item, QStringLiteral("allClearTitle"))->isVisible());
    QQuickItem *title = findItem(item, QStringLiteral("nextTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Claude Code is waiting for you"));
    EXPECT_EQ(title->property("textFormat").toInt(), int(Qt::PlainText));
    ASSERT_TRUE(pickPart(item, QStringLiteral("agents")));
    EXPECT_TRUE(agents->isVisible());
    EXPECT_FALSE(next->isVisible());

    // Its Stop asks in a dialog; Cancel sends nothing.
    QQuickItem *stop = findItem(item, QStringLiteral("stopAgentButton"));
    ASSERT_TRUE(stop);
    // A screen reader tells one agent's Stop from another's; the label stays short.
    QAccessible::setActive(true);
    QAccessibleInterface *said = QAccessible::queryAccessibleInterface(stop);
    ASSERT_TRUE(said);
    EXPECT_EQ(said->text(QAccessible::Name), QStringLiteral("Stop Claude Code in atlas"));
    EXPECT_EQ(stop->property("text").toString(), QStringLiteral("Stop"));
    QAccessible::setActive(false);
    QMetaObject::invokeMethod(stop, "clicked");
    ASSERT_TRUE(test::waitUntil([&] { return view.made->property("asking").toMap().value("title").toString() == QStringLiteral("Stop Claude Code in atlas?"); }));
    EXPECT_TRUE(rig.stopped.isEmpty());
    EXPECT_TRUE(rig.watching); // the monitor is watched while the page is on screen

    // Its Answer it looks for the agent's window; without one it shows the folder.
    QQuickItem *top = view.window.contentItem()->parentItem() ? view.window.contentItem()->parentItem() : view.window.contentItem();
    QQuickItem *cancel = findItem(top, QStringLiteral("cancelButton"));
    ASSERT_TRUE(cancel);
    QMetaObject::invokeMethod(cancel, "clicked");
    ASSERT_TRUE(test::waitUntil([&] { return view.made->property("asking").isNull() || !view.made->property("asking").toMap().contains("title"); }));
    EXPECT_FALSE(page.confirm()); // cancelled: nothing left to confirm
    QQuickItem *answer = findItem(item, QStringLiteral("answerAgentButton"));
    ASSERT_TRUE(answer);
    QMetaObject::invokeMethod(answer, "clicked");
    EXPECT_EQ(rig.activated, QList<std::int32_t>{4242});
    ASSERT_TRUE(test::waitUntil([&] { return rig.shown == QStringList{rig.repo}; }));
}

// A meeting in the calendar (a real .ics file read by the briefs' reader) is the next move ten
// minutes before it starts; its Join opens the meeting's link, and a calendar Mivel may not read
// gives no meeting at all.
TEST(WorkPage, AMeetingAboutToStartIsTheNextMoveAndJoinOpensItsLink)
{
    Rig rig;
    const QString calendar = rig.home.path() + QStringLiteral("/calendars/work");
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(600);
    const QString stamp = start.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QString end = start.addSecs(1800).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    write(calendar + QStringLiteral("/standup.ics"),
          QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:standup-1\r\n"
                         "DTSTAMP:%1\r\nDTSTART:%1\r\nDTEND:%2\r\nSUMMARY:Design review\r\n"
                         "LOCATION:https://meet.google.com/abc-defg-hij\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
              .arg(stamp, end)
              .toUtf8());
    bool allowed = true;
    WorkPage::Services services = rig.services(nullptr, nullptr);
    services.events = [&](QDateTime from, QDateTime to) {
        brief::EventReach reach;
        reach.folders = {rig.home.path() + QStringLiteral("/calendars")};
        reach.allowed = allowed;
        return brief::fetchEvents(reach, from, to);
    };
    WorkPage page(std::move(services));
    page.reload();
    ASSERT_TRUE(test::waitUntil([&] { return !page.reloading() && !page.nextMove().isEmpty(); }));
    const QVariantMap next = page.nextMove();
    EXPECT_EQ(next.value("kind").toString(), QStringLiteral("meeting"));
    EXPECT_EQ(next.value("title").toString(), QStringLiteral("Design review"));
    EXPECT_TRUE(next.value("why").toString().startsWith(QStringLiteral("starts in 1"))) << next.value("why").toString().toStdString();
    EXPECT_EQ(next.value("action").toString(), QStringLiteral("Join"));
    EXPECT_TRUE(page.act(next.value("id").toString()));
    EXPECT_EQ(rig.opened, QList<QUrl>{QUrl(QStringLiteral("https://meet.google.com/abc-defg-hij"))});

    allowed = false;
    page.reload();
    ASSERT_TRUE(test::waitUntil([&] { return !page.reloading(); }));
    EXPECT_TRUE(page.nextMove().isEmpty());
}

// "Ask about work": each item of the header's menu hands its request to a fresh chat, built from
// the page's own queue and plan; the meeting offered for preparation is the earliest timed, busy
// one still to come (the first listed among equal starts), none while the calendar can't be read,
// and an id that isn't that meeting sends nothing.
TEST(WorkPage, TheAskMenuHandsThePagesWorkToAFreshChat)
{
    Rig rig;
    const QDate day(2026, 3, 10);
    const auto at = [&](int h, int m = 0) { return QDateTime(day, QTime(h, m)); };
    const auto event = [&](const QString &title, const QDateTime &start, int minutes) {
        brief::Event e;
        e.uid = title;
        e.title = title;
        e.start = start;
        e.end = start.addSecs(60 * minutes);
        e.id = brief::eventId(e.uid, e.start);
        return e;
    };
    brief::Event offsite = event("Offsite", at(0), 24 * 60);
    offsite.allDay = true;
    brief::Event optional = event("Optional talk", at(10, 10), 30);
    optional.busy = false;
    brief::Event review = event("Design review", at(10, 30), 30);
    review.place = QStringLiteral("Room 4");
    bool blocked = false;
    QStringList asked;
    WorkPage::Services services = rig.services(nullptr, nullptr);
    services.clock = [&] { return at(10); };
    services.timeText = [](const QDateTime &t) { return t.toLocalTime().toString(QStringLiteral("HH:mm")); };
    services.events = [&](QDateTime, QDateTime) -> QCoro::Task<brief::Events> {
        brief::Events found;
        found.blocked = blocked;
        if (!blocked)
            found.events = {event("Earlier", at(9), 30), offsite, optional, review, event("Retro", at(10, 30), 30), event("Late", at(15), 60)};
        co_return found;
    };
    services.ask = [&](const QString &text) { asked << text; };
    WorkPage page(std::move(services));
    WorkPageView view;
    ASSERT_TRUE(view.open(page));
    ASSERT_TRUE(test::waitUntil([&] { return !page.reloading(); }));

    QQuickItem *button = findItem(view.item, QStringLiteral("askButton"));
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isVisible());
    const QVariantList prepare = page.prepareFor();
    ASSERT_EQ(prepare.size(), 1);
    EXPECT_EQ(prepare[0].toMap().value("title").toString(), QStringLiteral("Design review"));
    EXPECT_EQ(prepare[0].toMap().value("time").toString(), QStringLiteral("10:30"));

    // The menu's items, as a person picks them.
    QMetaObject::invokeMethod(button, "clicked");
    const auto item = [&](const char *name) { return view.made->findChild<QObject *>(QString::fromLatin1(name)); };
    ASSERT_TRUE(test::waitUntil([&] { return item("askPrepareItem") != nullptr; }));
    // Drawn dark as the page, with plain-text entries.
    expectDarkMenu(item("askMenu"), QStringLiteral("Ask about work"));
    EXPECT_EQ(item("askPrepareItem")->property("text").toString(), QStringLiteral("Prepare me for Design review"));
    QMetaObject::invokeMethod(item("askPlanItem"), "triggered");
    QMetaObject::invokeMethod(item("askPrepareItem"), "triggered");
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Help me run the rest of my day. What's waiting on me, most pressing first:\n- Design review ("))) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains(QStringLiteral("\nMy free time and Mivel's first idea for it:\n")));
    EXPECT_TRUE(asked[1].startsWith(QStringLiteral("Prepare me for \"Design review\" at 10:30 (Room 4). From my mail"))) << asked[1].toStdString();

    EXPECT_FALSE(page.askPrepare(brief::eventId(QStringLiteral("Retro"), at(10, 30))));
    EXPECT_EQ(asked.size(), 2);
    EXPECT_TRUE(page.askBlocking());
    EXPECT_TRUE(asked.last().startsWith(QStringLiteral("What's blocking me at work right now?")));

    blocked = true;
    page.reload();
    ASSERT_TRUE(test::waitUntil([&] { return !page.reloading(); }));
    EXPECT_TRUE(page.prepareFor().isEmpty());
    EXPECT_FALSE(page.askPrepare(review.id));
}

// The page's entrance: until the page is first seen its blocks wait out of sight; then they come
// in one after another (the header, the bar, the next move, the rest of the queue) and stand in
// place. A part picked later is there at once, its tile saying where the project stands. Under
// the desktop's reduced motion every block stands in place from the first frame.
TEST(WorkPage, TheBlocksArriveInOrderOnceAndStandStillUnderReducedMotion)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Rig rig;
    AgentProcess second = rig.agent;
    second.pid = 4243;
    second.status.since -= 300;
    rig.agents = {rig.agent, second}; // one the next move, the other in the queue
    const auto blocks = [](QQuickItem *page) {
        QList<QQuickItem *> out;
        for (const char *name : {"workHeader", "workPartBar", "todayRow", "decisionsCard"})
            out << arrivalOf(findItem(page, QLatin1String(name)));
        return out;
    };

    {
        WorkPage page(rig.services(nullptr, nullptr));
        WorkPageView view;
        view.seen = false;
        ASSERT_TRUE(view.open(page));
        ASSERT_TRUE(test::waitUntil([&] { return !page.queueRows().isEmpty(); }));
        const QList<QQuickItem *> arriving = blocks(view.item);
        for (qsizetype i = 0; i < arriving.size(); ++i) {
            ASSERT_TRUE(arriving[i]) << i;
            EXPECT_TRUE(arriving[i]->isVisible()) << i;
        }
        // Unseen, they wait out of sight (those that showed with the load as well).
        EXPECT_TRUE(test::waitUntil([&] {
            return std::all_of(arriving.cbegin(), arriving.cend(), [](QQuickItem *b) { return b->opacity() == 0.0; });
        }));
        QTest::qWait(300);
        for (QQuickItem *block : arriving)
            EXPECT_EQ(block->opacity(), 0.0);
        // Another part's block, hidden, stands in place: it never moves out of sight.
        QQuickItem *projects = arrivalOf(findItem(view.item, QStringLiteral("projectsCard")));
        ASSERT_TRUE(projects);
        EXPECT_FALSE(projects->isVisible());
        EXPECT_EQ(projects->opacity(), 1.0);
        double hiddenLeast = 1.0;

        // Seen: each block is past half way no sooner than the one before it, and all in place.
        view.see();
        QElapsedTimer clock;
        clock.start();
        QList<qint64> halfWay(arriving.size(), -1);
        while (clock.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            bool all = true;
            for (qsizetype i = 0; i < arriving.size(); ++i) {
                if (halfWay[i] < 0 && arriving[i]->opacity() >= 0.5)
                    halfWay[i] = clock.elapsed();
                all = all && arriving[i]->opacity() == 1.0 && arriving[i]->property("lift").toDouble() == 0.0;
            }
            hiddenLeast = std::min(hiddenLeast, projects->opacity());
            if (all)
                break;
        }
        for (qsizetype i = 0; i < arriving.size(); ++i) {
            EXPECT_EQ(arriving[i]->opacity(), 1.0) << i;
            EXPECT_EQ(arriving[i]->property("lift").toDouble(), 0.0) << i;
            ASSERT_GE(halfWay[i], 0) << i;
            if (i > 0)
                EXPECT_LE(halfWay[i - 1], halfWay[i]) << i;
        }
        EXPECT_LT(halfWay.first(), halfWay.last()); // 0.21 s apart
        EXPECT_EQ(hiddenLeast, 1.0);

        // Focus, picked after the entrance: its blocks are simply there, no entrance again.
        ASSERT_TRUE(pickPart(view.item, QStringLiteral("focus")));
        QQuickItem *span = arrivalOf(findItem(view.item, QStringLiteral("focusSpanTabs")));
        ASSERT_TRUE(span);
        EXPECT_TRUE(projects->isVisible());
        EXPECT_EQ(projects->opacity(), 1.0);
        EXPECT_EQ(span->opacity(), 1.0);
        EXPECT_EQ(projects->property("lift").toDouble(), 0.0);
        // The tile says where the project stands, in its tone, and is edged in its tint.
        QQuickItem *status = findItem(view.item, QStringLiteral("projectStatus"));
        ASSERT_TRUE(status);
        EXPECT_EQ(status->property("text").toString(), QStringLiteral("an agent is waiting for you"));
        EXPECT_EQ(status->property("color").value<QColor>(), Graphite::accentPale());
        EXPECT_EQ(findItem(view.item, QStringLiteral("projectCommit"))->property("text").toString(),
                  QStringLiteral("“Ship the <b>login</b> page”"));
        QObject *commitText = findItem(view.item, QStringLiteral("projectCommit"))->property("label").value<QObject *>();
        ASSERT_TRUE(commitText);
        EXPECT_EQ(commitText->property("textFormat").toInt(), int(Qt::PlainText));
        QQuickItem *tile = findItem(view.item, QStringLiteral("projectTile"));
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->opacity(), 1.0);
        // Tiles stand three to a row, 16 apart.
        QQuickItem *grid = findItem(view.item, QStringLiteral("projectGrid"));
        ASSERT_TRUE(grid);
        EXPECT_DOUBLE_EQ(tile->width(), (grid->width() - 32) / 3);
        // The card's title, problem line and tiles stand 16 apart too.
        EXPECT_EQ(grid->parentItem()->property("spacing").toDouble(), 16.0);
    }

    // Reduced motion: in place before the page is even seen, and after.
    FakeAppearanceSettings appearance;
    appearance.setReduceMotion(true);
    UiServices::instance().setAppearance(&appearance);
    {
        WorkPage page(rig.services(nullptr, nullptr));
        WorkPageView view;
        view.seen = false;
        ASSERT_TRUE(view.open(page));
        ASSERT_TRUE(test::waitUntil([&] { return !page.queueRows().isEmpty(); }));
        for (QQuickItem *block : blocks(view.item)) {
            ASSERT_TRUE(block);
            EXPECT_EQ(block->opacity(), 1.0);
            EXPECT_EQ(block->property("lift").toDouble(), 0.0);
        }
        view.see();
        QTest::qWait(50);
        for (QQuickItem *block : blocks(view.item))
            EXPECT_EQ(block->opacity(), 1.0);
    }
    UiServices::instance().setAppearance(nullptr);
}

// ---- the items' buttons, menu and cards ----------------------------------------------------------

namespace {

// Records what it was asked to start.
class RecordingTerminal final : public TerminalLauncher
{
public:
    std::expected<void, QString> start(const QString &folder, const QString &program, const QStringList &arguments) override
    {
        starts << (QStringList{folder, program} + arguments);
        return {};
    }
    QList<QStringList> starts;
};

// A tracker item of `kind` made up for the queue (the tracker's items go in as they are made).
Item madeItem(const QString &id, ItemKind kind, double score, int minutes)
{
    Item item;
    item.id = id;
    item.kind = kind;
    item.title = QStringLiteral("Item ") + id;
    item.why = QStringLiteral("why ") + id;
    item.score = score;
    item.minutes = minutes;
    return item;
}

// The texts of a popped-up menu's entries that show, in order ("—" for a separator).
QStringList shownEntries(QObject *menu)
{
    QStringList out;
    const int count = menu->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QQuickItem *entry = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, i));
        if (!entry || !entry->isVisible() || entry->height() <= 0)
            continue;
        const QString text = entry->property("text").toString();
        out << (QByteArray(entry->metaObject()->className()).contains("Separator") ? QStringLiteral("—") : text);
    }
    return out;
}

// A menu drawn on the page's dark: its fill dark, each entry's words light and plain text; its
// submenus the same.
void expectDarkMenu(QObject *menu, const QString &label)
{
    auto *fill = menu->property("background").value<QQuickItem *>();
    ASSERT_TRUE(fill) << label.toStdString();
    const QColor ground = fill->property("color").value<QColor>();
    EXPECT_LT(ground.lightness(), 60) << label.toStdString() << " " << ground.name().toStdString();
    const int count = menu->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QQuickItem *entry = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, i));
        if (!entry || QByteArray(entry->metaObject()->className()).contains("Separator"))
            continue;
        auto *words = entry->property("contentItem").value<QQuickItem *>();
        ASSERT_TRUE(words) << label.toStdString();
        EXPECT_EQ(words->property("textFormat").toInt(), int(Qt::PlainText)) << entry->property("text").toString().toStdString();
        const QColor ink = words->property("color").value<QColor>();
        EXPECT_GT(ink.lightness(), 200) << entry->property("text").toString().toStdString() << " " << ink.name().toStdString();
        if (auto *sub = entry->property("subMenu").value<QObject *>())
            expectDarkMenu(sub, label + QStringLiteral(" › ") + entry->property("text").toString());
    }
}

} // namespace

// "Tomorrow" is nine hours after the next midnight: 09:00 on an ordinary day (about 32.5 hours
// after 00:30), 10:00 or 08:00 on the clock when the clock changes that night.
TEST(WorkItems, TomorrowIsNineHoursAfterTheNextMidnight)
{
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    struct Case {
        QDateTime now;
        QDateTime until;
    };
    const Case cases[] = {
        {QDateTime(QDate(2026, 6, 10), QTime(0, 30), berlin), QDateTime(QDate(2026, 6, 11), QTime(9, 0), berlin)},
        {QDateTime(QDate(2026, 6, 10), QTime(22, 30), berlin), QDateTime(QDate(2026, 6, 11), QTime(9, 0), berlin)},
        {QDateTime(QDate(2026, 3, 28), QTime(23, 30), berlin), QDateTime(QDate(2026, 3, 29), QTime(10, 0), berlin)},
        {QDateTime(QDate(2026, 10, 24), QTime(12, 0), berlin), QDateTime(QDate(2026, 10, 25), QTime(8, 0), berlin)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WorkPage::tomorrow(c.now), c.until) << c.now.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(cases[0].now.secsTo(WorkPage::tomorrow(cases[0].now)), 32 * 3600 + 1800);
}

namespace {

class WorkItemsInTokyo : public test::InZone
{
protected:
    WorkItemsInTokyo()
        : InZone("Asia/Tokyo")
    {
    }
};

} // namespace

// "Tomorrow" from the menu is nine in the morning of the user's next day, not of the next day in
// UTC (Tokyo is nine hours ahead: that would be six in the evening).
TEST_F(WorkItemsInTokyo, TomorrowIsNineInTheMorningOfTheUsersNextDay)
{
    Rig rig;
    rig.agents = {rig.agent};
    WorkPage page(rig.services(nullptr, nullptr));
    page.reload();
    ASSERT_TRUE(test::waitUntil([&] { return page.loaded(); }));
    ASSERT_EQ(page.items().size(), 1);
    const QDate today = QDateTime::currentDateTime().date();
    page.snoozeTomorrow(QStringLiteral("agent:4242"));
    EXPECT_TRUE(page.items().isEmpty());
    const QDateTime until = WorkPage::loadRules(rig.settings).snoozed.value(QStringLiteral("agent:4242"));
    EXPECT_EQ(until, QDateTime(today.addDays(1), QTime(9, 0))) << until.toString(Qt::ISODate).toStdString();
}

// Each kind's main button says what it does and does it: Reply opens the waiting mail (its Gmail
// page, else its "mid:" link in the mail client that handles it, else the mail client), a
// promise opens its link, else (a link that isn't one) the app it was made in, a meeting without
// a link asks for its preparation, a project resumes in its folder, an issue opens its page (and
// without one, nothing).
TEST(WorkItems, EachKindsButtonOpensItsPlace)
{
    Rig rig;
    auto mail = std::make_shared<FakeMailClient>();
    mail->handlers.insert(QStringLiteral("mid"), QStringLiteral("org.gnome.Evolution.desktop"));
    mail->handlers.insert(QStringLiteral("mailto"), QStringLiteral("thunderbird.desktop"));
    const QDateTime received = QDateTime::currentDateTime().addSecs(-3600);
    LooseEnd byId{QStringLiteral("k1"), QStringLiteral("Ada"), QStringLiteral("ada@example.org"), QStringLiteral("Budget"), received, {}, QStringLiteral("mail"), {}, QStringLiteral("<m1@example.org>")};
    LooseEnd byGmail{QStringLiteral("k2"), QStringLiteral("Ben"), QStringLiteral("ben@example.org"), QStringLiteral("Trip"), received, {}, QStringLiteral("gmail"), QStringLiteral("18c2f0a1b2c3d4e5"), QStringLiteral("<m2@example.org>")};
    LooseEnd stored{QStringLiteral("k3"), QStringLiteral("Cy"), QStringLiteral("cy@example.org"), QStringLiteral("Lunch"), received, {}, QStringLiteral("mail"), {}, {}};
    LooseEnd none{QStringLiteral("k4"), QStringLiteral("Di"), QStringLiteral("di@example.org"), QStringLiteral("Hi"), received, {}, QStringLiteral("mail"), {}, {}};
    brief::Promise linked;
    linked.text = QStringLiteral("I'll send the deck");
    linked.to = QStringLiteral("Eve");
    linked.at = received;
    linked.url = QStringLiteral("https://chat.example.org/t/1");
    brief::Promise unlinked = linked;
    unlinked.text = QStringLiteral("I'll call back");
    unlinked.url = QStringLiteral("not a link");
    unlinked.bundleID = QStringLiteral("org.example.Chat");
    unlinked.app = QStringLiteral("Chat");
    Item meeting = madeItem(QStringLiteral("meeting:1"), ItemKind::Meeting, 90, 30);
    brief::Event event;
    event.id = QStringLiteral("ev1");
    event.title = QStringLiteral("Design review");
    event.start = QDateTime::currentDateTime().addSecs(600);
    event.end = event.start.addSecs(1800);
    meeting.event = event;
    Item project = madeItem(QStringLiteral("project:atlas"), ItemKind::Project, 40, 60);
    Project atlas;
    atlas.name = QStringLiteral("atlas");
    atlas.path = rig.repo;
    project.project = atlas;
    Item issue = madeItem(QStringLiteral("issue:7"), ItemKind::Issue, 60, 30);
    issue.url = QUrl(QStringLiteral("https://tracker.example.org/issue/7"));
    Item bareIssue = madeItem(QStringLiteral("issue:8"), ItemKind::Issue, 60, 30);

    WorkPage::Services services = rig.services(nullptr, nullptr);
    services.mail = mail;
    services.messageId = [](const QString &key) -> std::optional<QString> {
        return key == QLatin1String("k3") ? std::optional<QString>(QStringLiteral("<m3@example.org>")) : std::nullopt;
    };
    QStringList apps, asked;
    services.openApp = [&apps](const QString &id) {
        apps << id;
        return true;
    };
    services.ask = [&asked](const QString &text) { asked << text; };
    services.waiting = [&] { return QList<LooseEnd>{byId, byGmail, stored, none}; };
    services.promises = [&](QDateTime) -> QCoro::Task<QList<brief::Promise>> { co_return QList<brief::Promise>{linked, unlinked}; };
    services.issues = [&](QDateTime) -> QCoro::Task<QList<Item>> { co_return QList<Item>{meeting, project, issue, bareIssue}; };
    WorkPage page(std::move(services));
    page.reload();
    ASSERT_TRUE(test::waitUntil([&] { return page.loaded() && !page.reloading() && page.items().size() == 10; }));

    const auto rowOf = [&](const QString &id) {
        for (const QVariant &row : page.queueRows() + QVariantList{page.nextMove()})
            if (row.toMap().value("id").toString() == id)
                return row.toMap();
        return QVariantMap{};
    };
    const auto idOf = [&](const auto &test) {
        for (const Item &item : page.items())
            if (test(item))
                return item.id;
        return QString();
    };
    struct Case {
        QString id;
        QString action;
        bool acts = true;
    };
    const QString linkedId = idOf([](const Item &i) { return i.promise && i.promise->url == QStringLiteral("https://chat.example.org/t/1"); });
    const QString unlinkedId = idOf([](const Item &i) { return i.promise && i.promise->bundleID == QStringLiteral("org.example.Chat"); });
    const Case cases[] = {
        {QStringLiteral("person:k1"), QStringLiteral("Reply")}, {QStringLiteral("person:k2"), QStringLiteral("Reply")},
        {QStringLiteral("person:k3"), QStringLiteral("Reply")}, {QStringLiteral("person:k4"), QStringLiteral("Reply")},
        {linkedId, QStringLiteral("Open")}, {unlinkedId, QStringLiteral("Open")},
        {QStringLiteral("meeting:1"), QStringLiteral("Prepare")}, {QStringLiteral("project:atlas"), QStringLiteral("Resume")},
        {QStringLiteral("issue:7"), QStringLiteral("Open")}, {QStringLiteral("issue:8"), QStringLiteral("Open"), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(rowOf(c.id).value("action").toString(), c.action) << c.id.toStdString();
        EXPECT_EQ(page.act(c.id), c.acts) << c.id.toStdString();
    }
    ASSERT_TRUE(test::waitUntil([&] { return mail->opened.size() == 3 && mail->launched.size() == 1; }));
    // The Message-ID's link in the mail client; the Gmail page even with a Message-ID; the
    // stored Message-ID; and with none at all, the mail client itself.
    EXPECT_EQ(mail->opened[0], QUrl(QStringLiteral("mid:m1@example.org")));
    EXPECT_EQ(mail->opened[1].host(), QStringLiteral("mail.google.com"));
    EXPECT_EQ(mail->opened[2], QUrl(QStringLiteral("mid:m3@example.org")));
    EXPECT_EQ(mail->launched, QStringList{QStringLiteral("thunderbird.desktop")});
    // The promise's own link and the issue's page; an issue without a page opens nothing.
    EXPECT_EQ(rig.opened, (QList<QUrl>{QUrl(QStringLiteral("https://chat.example.org/t/1")), QUrl(QStringLiteral("https://tracker.example.org/issue/7"))}));
    EXPECT_EQ(apps, QStringList{QStringLiteral("org.example.Chat")});
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("Design review")));
    ASSERT_TRUE(test::waitUntil([&] { return rig.shown == QStringList{rig.repo}; }));
}

// Done closes the item where it lives: a promise's done mark (kept with the place the promise
// was made, as the promise card keeps it) or the mail's loose end. One that couldn't be kept
// says why on the page and leaves the item queued and the day's done list as it was.
TEST(WorkItems, DoneThatCouldntBeKeptSaysSoAndKeepsTheItem)
{
    struct Case {
        const char *name;
        bool promise;
        bool keeps;
        QString problem;
    };
    const Case cases[] = {
        {"a promise kept", true, true, {}},
        {"a promise whose mark wasn't saved", true, false, QStringLiteral("Couldn't mark it done: the disk is full")},
        {"a mail answered", false, true, {}},
        {"a mail whose close failed", false, false, QStringLiteral("Couldn't mark it answered: the disk is full")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        const QDateTime received = QDateTime::currentDateTime().addSecs(-3600);
        LooseEnd person{QStringLiteral("k1"), QStringLiteral("Ada"), QStringLiteral("ada@example.org"), QStringLiteral("Budget"), received, {}, QStringLiteral("mail"), {}, {}};
        brief::Promise promise;
        promise.text = QStringLiteral("I'll send the deck");
        promise.to = QStringLiteral("Eve");
        promise.at = received;
        promise.app = QStringLiteral("Chat");
        promise.source = QStringLiteral("Chat — Eve");
        QStringList marked;
        WorkPage::Services services = rig.services(nullptr, nullptr);
        services.promiseDone = [&](const QString &key, const QString &place) -> std::expected<void, QString> {
            marked << key + QStringLiteral(" @ ") + place;
            if (!c.keeps)
                return std::unexpected(QStringLiteral("the disk is full"));
            return {};
        };
        services.closeWaiting = [&](const QString &) -> std::expected<void, QString> {
            if (!c.keeps)
                return std::unexpected(QStringLiteral("the disk is full"));
            return {};
        };
        if (c.promise)
            services.promises = [&](QDateTime) -> QCoro::Task<QList<brief::Promise>> { co_return QList<brief::Promise>{promise}; };
        else
            services.waiting = [&] { return QList<LooseEnd>{person}; };
        WorkPage page(std::move(services));
        page.reload();
        ASSERT_TRUE(test::waitUntil([&] { return page.loaded() && !page.reloading() && page.items().size() == 1; }));
        const QString id = page.items().constFirst().id;
        EXPECT_EQ(page.done(id), c.keeps);
        EXPECT_EQ(page.problem(), c.problem);
        EXPECT_EQ(page.doneToday(), c.keeps ? 1 : 0);
        // Kept, it leaves the queue; not kept, it is still there to be done.
        if (c.promise) {
            EXPECT_EQ(marked, QStringList{brief::promiseKey(promise.text, promise.to) + QStringLiteral(" @ Chat|Chat — Eve")});
            EXPECT_EQ(page.items().size(), c.keeps ? 0 : 1);
        } else if (!c.keeps) {
            EXPECT_EQ(page.items().size(), 1);
        }
    }
}

// The item menu offers what each kind can do: a person Done, the two snoozes, the pin and the
// hand-off; a meeting with its event no Done but "Prepare with your AI"; an agent only the
// snoozes and the pin. The hand-off asks first, with the item's title and reason as the task.
TEST(WorkItems, TheItemMenuOffersWhatEachKindCanDo)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Rig rig;
    const QDateTime received = QDateTime::currentDateTime().addSecs(-3600);
    LooseEnd person{QStringLiteral("k1"), QStringLiteral("Ada"), QStringLiteral("ada@example.org"), QStringLiteral("Budget"), received, {}, QStringLiteral("mail"), {}, {}};
    Item meeting = madeItem(QStringLiteral("meeting:1"), ItemKind::Meeting, 90, 30);
    brief::Event event;
    event.id = QStringLiteral("ev1");
    event.title = QStringLiteral("Design review");
    event.start = QDateTime::currentDateTime().addSecs(600);
    event.end = event.start.addSecs(1800);
    meeting.event = event;
    rig.agents = {rig.agent};
    WorkPage::Services services = rig.services(nullptr, nullptr);
    services.ask = [](const QString &) {};
    services.closeWaiting = [](const QString &) { return std::expected<void, QString>{}; };
    services.terminal = std::make_shared<RecordingTerminal>();
    services.waiting = [&] { return QList<LooseEnd>{person}; };
    services.issues = [&](QDateTime) -> QCoro::Task<QList<Item>> { co_return QList<Item>{meeting}; };
    WorkPage page(std::move(services));
    page.reload();
    ASSERT_TRUE(test::waitUntil([&] { return page.loaded() && !page.reloading() && page.items().size() == 3 && !page.handOff().isEmpty(); }));

    QQmlEngine engine;
    prepareWorkPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Work/WorkItemMenu.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(600, 600);
    window.show();
    const auto rowOf = [&](const QString &id) {
        for (const QVariant &row : page.queueRows() + QVariantList{page.nextMove()})
            if (row.toMap().value("id").toString() == id)
                return row.toMap();
        return QVariantMap{};
    };
    const QString agentId = QStringLiteral("agent:") + QString::number(rig.agent.pid);
    struct Case {
        QString id;
        QStringList entries;
    };
    const Case cases[] = {
        {QStringLiteral("person:k1"), {"Done", "Later today", "Tomorrow", "—", "Always put this first", "Hand to an agent in…"}},
        {QStringLiteral("meeting:1"), {"Later today", "Tomorrow", "—", "Always put this first", "Prepare with your AI", "Hand to an agent in…"}},
        {page.items().constFirst().kind == ItemKind::Agent ? page.items().constFirst().id : agentId,
         {"Later today", "Tomorrow", "—", "Always put this first"}},
    };
    for (const Case &c : cases) {
        const QVariantMap row = rowOf(c.id);
        ASSERT_FALSE(row.isEmpty()) << c.id.toStdString();
        // Made before its row is known, as the next move's is while the page loads.
        std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("work"), QVariant::fromValue<QObject *>(&page)}}));
        ASSERT_TRUE(made) << component.errorString().toStdString();
        made->setProperty("row", row);
        auto *button = qobject_cast<QQuickItem *>(made.get());
        button->setParentItem(window.contentItem());
        QObject *menu = made->findChild<QObject *>(QStringLiteral("workItemMenu"));
        ASSERT_TRUE(menu);
        QMetaObject::invokeMethod(button, "clicked");
        ASSERT_TRUE(test::waitUntil([&] { return menu->property("opened").toBool(); }));
        EXPECT_EQ(shownEntries(menu), c.entries) << c.id.toStdString();
        // Dark as the page, whatever the desktop's scheme: a near-black fill under light,
        // plain-text entries.
        expectDarkMenu(menu, c.id);
        if (c.id == QStringLiteral("person:k1") && qEnvironmentVariableIsSet("MIVEL_SHOT_DIR"))
            window.grabWindow().save(qEnvironmentVariable("MIVEL_SHOT_DIR") + QStringLiteral("/work-item-menu.png"));
        QMetaObject::invokeMethod(menu, "close");
    }

    // The hand-off asks first, with the task.
    const QVariantMap asked = page.askHandOff(QStringLiteral("person:k1"), rig.repo);
    EXPECT_FALSE(asked.value("title").toString().isEmpty());
    EXPECT_TRUE(asked.value("detail").toString().contains(QStringLiteral("Answer Ada. ")));
    EXPECT_TRUE(page.askHandOff(rowOf(agentId).value("id").toString(), rig.repo).isEmpty());
}

// The item menu's hover help goes while its menu is open, where it would stand over the item's
// reason line, and the menu stays open.
TEST(WorkItems, TheItemMenusHelpIsQuietWhileTheMenuShows)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQmlEngine engine;
    prepareWorkPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Work/WorkItemMenu.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(400, 400);
    std::unique_ptr<QObject> made(component.create());
    ASSERT_TRUE(made) << component.errorString().toStdString();
    auto *button = qobject_cast<QQuickItem *>(made.get());
    button->setParentItem(window.contentItem());
    button->setPosition(QPointF(180, 120));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QObject *tip = test::findIn(button, QStringLiteral("iconButtonTip"));
    QObject *menu = test::findIn(button, QStringLiteral("workItemMenu"));
    ASSERT_TRUE(tip && menu);
    const QPoint on = test::centreOf(button);
    QTest::mouseMove(&window, on);
    ASSERT_TRUE(test::waitUntil([&] { return tip->property("opened").toBool(); })) << "the help never showed";
    QTest::mouseClick(&window, Qt::LeftButton, {}, on);
    ASSERT_TRUE(test::waitUntil([&] { return menu->property("opened").toBool(); }));
    QTest::qWait(1000); // past the help's delay
    EXPECT_FALSE(tip->property("visible").toBool());
    EXPECT_TRUE(menu->property("opened").toBool());
}

// "Needs you": eight rows until "Show all N" (N the filtered list), the header counting the
// whole queue, the chips by kind, and the quick replies (ten minutes or less, not an agent or a
// meeting) offered together, about five minutes each and fifteen at least, never under a filter;
// a new list of rows eases in.
TEST(WorkItems, TheDecisionsCardCapsFiltersAndBatches)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    struct Case {
        int issues;      // issue items of 30 minutes
        int quick;       // issue items of 5 minutes
        int projects;    // project items of an hour
        int meetings;    // meeting items of 5 minutes (never quick)
        QString filter;  // "" or a kind
        int rows;        // rows drawn
        QString showAll; // the button's text, "" without one
        QString quickLine; // "" without the batch
    };
    const Case cases[] = {
        {10, 0, 0, 0, "", 8, "Show all 9", ""}, // the next move takes one of the ten
        {9, 0, 0, 0, "", 8, "", ""},
        {10, 0, 10, 1, "issue", 8, "Show all 10", ""}, // the header still counts 20
        {0, 2, 0, 2, "", 3, "", "2 quick ones, about 15 min"},
        {0, 5, 0, 0, "", 4, "", "4 quick ones, about 20 min"},
        {0, 6, 0, 0, "", 5, "", "5 quick ones, about 25 min"},
        {0, 6, 0, 0, "issue", 5, "", ""},
        {0, 1, 0, 1, "", 1, "", ""},
    };
    for (const Case &c : cases) {
        Rig rig;
        QList<Item> made;
        // The first made is the highest: the next move.
        for (int i = 0; i < c.meetings; ++i)
            made << madeItem(QStringLiteral("meet%1").arg(i), ItemKind::Meeting, 95 - i, 5);
        for (int i = 0; i < c.issues; ++i)
            made << madeItem(QStringLiteral("slow%1").arg(i), ItemKind::Issue, 90 - i, 30);
        for (int i = 0; i < c.quick; ++i)
            made << madeItem(QStringLiteral("quick%1").arg(i), ItemKind::Issue, 60 - i, 5);
        for (int i = 0; i < c.projects; ++i)
            made << madeItem(QStringLiteral("proj%1").arg(i), ItemKind::Project, 40 - i, 60);
        WorkPage::Services services = rig.services(nullptr, nullptr);
        services.issues = [made](QDateTime) -> QCoro::Task<QList<Item>> { co_return made; };
        services.freeTime = [](const QList<brief::Event> &, const QDateTime &now) {
            return QList<FreeSpan>{{now.addSecs(3600), now.addSecs(7200)}};
        };
        services.events = [](QDateTime, QDateTime) -> QCoro::Task<brief::Events> { co_return brief::Events{}; };
        WorkPage page(std::move(services));
        WorkPageView view;
        ASSERT_TRUE(view.open(page));
        ASSERT_TRUE(test::waitUntil([&] { return page.loaded() && !page.reloading() && page.items().size() == made.size(); }));
        view.made->setProperty("filter", c.filter);
        QQuickItem *card = findItem(view.item, QStringLiteral("decisionsCard"));
        ASSERT_TRUE(card);
        QCoreApplication::processEvents();
        int rows = 0;
        const std::function<void(QQuickItem *)> count = [&](QQuickItem *at) {
            for (QQuickItem *child : at->childItems()) {
                if (child->objectName() == QLatin1String("decisionRow"))
                    ++rows;
                count(child);
            }
        };
        count(card);
        const QString label = c.filter.isEmpty() ? QStringLiteral("all") : c.filter;
        EXPECT_EQ(rows, c.rows) << label.toStdString() << " " << made.size();
        QQuickItem *showAll = findItem(card, QStringLiteral("showAllButton"));
        EXPECT_EQ(showAll->isVisible() ? showAll->property("text").toString() : QString(), c.showAll) << made.size();
        EXPECT_EQ(findItem(card, QStringLiteral("decisionsCount"))->property("text").toString(), QString::number(made.size() - 1));
        QQuickItem *batch = findItem(card, QStringLiteral("quickBatch"));
        EXPECT_EQ(batch->isVisible() ? findItem(batch, QStringLiteral("quickLine"))->property("text").toString() : QString(), c.quickLine)
            << made.size();
        if (!c.showAll.isEmpty()) {
            ASSERT_TRUE(test::waitUntil([&] { return !card->property("easing").toBool(); }));
            QMetaObject::invokeMethod(showAll, "clicked");
            EXPECT_TRUE(card->property("easing").toBool()); // the longer list eases in
            EXPECT_DOUBLE_EQ(card->property("swapResponse").toDouble(), 0.25);
            QCoreApplication::processEvents();
            rows = 0;
            count(card);
            EXPECT_EQ(rows, c.showAll.mid(9).toInt());
            EXPECT_EQ(showAll->property("text").toString(), QStringLiteral("Show fewer"));
        }
        // A chip narrows the rows quicker than other changes come in; the next change (here the
        // page's own filter written back) takes the usual time again.
        QQuickItem *chips = findItem(card, QStringLiteral("kindChips"));
        if (c.filter.isEmpty() && chips->isVisible()) {
            QQuickItem *issues = nullptr;
            const std::function<void(QQuickItem *)> look = [&](QQuickItem *at) {
                for (QQuickItem *child : at->childItems()) {
                    if (child->objectName() == QLatin1String("kindChip") && child->property("text").toString() == QLatin1String("Issues"))
                        issues = child;
                    look(child);
                }
            };
            look(chips);
            ASSERT_TRUE(issues);
            ASSERT_TRUE(test::waitUntil([&] { return !card->property("easing").toBool(); }));
            rows = 0;
            count(card);
            const int before = rows;
            QMetaObject::invokeMethod(issues, "clicked");
            EXPECT_EQ(view.made->property("filter").toString(), QStringLiteral("issue"));
            // The rows the chip took away slide out towards the leading edge as they fade, then go.
            QCoreApplication::processEvents();
            rows = 0;
            count(card);
            QQuickItem *leavingRows = findItem(card, QStringLiteral("leavingRows"));
            ASSERT_TRUE(leavingRows);
            QStringList leaving;
            for (QQuickItem *child : leavingRows->childItems())
                if (child->objectName() == QLatin1String("leavingRow"))
                    leaving << findItem(child, QStringLiteral("rowTitle"))->property("text").toString();
            EXPECT_EQ(leaving.size(), before - rows) << made.size();
            for (const QString &title : std::as_const(leaving))
                EXPECT_TRUE(title.startsWith(QStringLiteral("Item meet"))) << title.toStdString();
            EXPECT_TRUE(test::waitUntil([&] { return leavingRows->x() < -20 && leavingRows->opacity() < 0.8; }));
            EXPECT_TRUE(test::waitUntil([&] {
                const auto children = leavingRows->childItems();
                return std::none_of(children.begin(), children.end(), [](QQuickItem *c) { return c->objectName() == QLatin1String("leavingRow"); });
            }));
            EXPECT_TRUE(card->property("easing").toBool());
            EXPECT_DOUBLE_EQ(card->property("swapResponse").toDouble(), 0.2);
            view.made->setProperty("filter", QString());
            EXPECT_DOUBLE_EQ(card->property("swapResponse").toDouble(), 0.3);
        }
        // The header counts to a new number rather than standing there at once.
        if (c.issues == 10 && c.projects == 0) {
            QQuickItem *header = findItem(card, QStringLiteral("decisionsCount"));
            const QVariantList queue = card->property("queue").toList();
            ASSERT_EQ(queue.size(), 9);
            card->setProperty("queue", queue.mid(0, 5));
            EXPECT_EQ(header->property("text").toString(), QStringLiteral("9"));
            EXPECT_TRUE(test::waitUntil([&] { return header->property("text").toString() == QStringLiteral("5"); }));
            card->setProperty("queue", queue);
            EXPECT_EQ(header->property("text").toString(), QStringLiteral("5"));
            EXPECT_TRUE(test::waitUntil([&] { return header->property("text").toString() == QStringLiteral("9"); }));
        }
    }
}

// The agents in their columns: waiting ones in the order given, the working one apart, each
// column counting its own; today's runs counted in all and the latest six listed; "Changes"
// asks about the agent's project's folder.
TEST(WorkItems, TheAgentsStandInTheirColumns)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Rig rig;
    AgentProcess working = rig.agent;
    working.pid = 4240;
    working.status.working = true;
    working.started = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - (3 * 3600 + 5 * 60);
    AgentProcess waitingA = rig.agent;
    waitingA.pid = 4241;
    waitingA.folder = QStringLiteral("alpha");
    AgentProcess waitingB = rig.agent;
    waitingB.pid = 4242;
    waitingB.folder = QStringLiteral("beta");
    rig.agents = {working, waitingA, waitingB};
    // Nine runs ended today.
    QList<AgentRun> runs;
    // Each began and ended after this day's midnight, however soon after it the test runs.
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    const double midnight = double(QDate::currentDate().startOfDay().toMSecsSinceEpoch()) / 1000.0;
    const double since = now - midnight;
    for (int i = 0; i < 9; ++i)
        runs << AgentRun{100 + i, QStringLiteral("Claude Code"),
                         // The latest in a folder whose name is longer than its column is wide.
                         i == 8 ? QStringLiteral("a-folder-with-a-name-far-too-long-for-its-column-").repeated(3) : QStringLiteral("run%1").arg(i),
                         rig.repo, midnight + since * (0.1 + 0.01 * i), midnight + since * (0.5 + 0.01 * i)};
    rig.settings.setValue(QLatin1String(kAgentRunsKey), QString::fromUtf8(encodeRuns(runs)));
    QStringList asked;
    WorkPage::Services services = rig.services(nullptr, nullptr);
    services.ask = [&asked](const QString &text) { asked << text; };
    WorkPage page(std::move(services));
    WorkPageView view;
    ASSERT_TRUE(view.open(page));
    ASSERT_TRUE(test::waitUntil([&] { return page.loaded() && !page.reloading() && page.agentRows().size() == 3; }));
    ASSERT_TRUE(pickPart(view.item, QStringLiteral("agents")));
    QQuickItem *columns = findItem(view.item, QStringLiteral("agentColumns"));
    ASSERT_TRUE(columns && columns->isVisible());
    const auto folders = [&](const char *column) {
        QStringList out;
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *at) {
            for (QQuickItem *child : at->childItems()) {
                if (child->objectName() == QLatin1String("agentFolder"))
                    out << child->property("text").toString();
                walk(child);
            }
        };
        walk(findItem(columns, QLatin1String(column)));
        return out;
    };
    EXPECT_EQ(folders("waitingColumn"), (QStringList{QStringLiteral("alpha"), QStringLiteral("beta")}));
    EXPECT_EQ(folders("workingColumn"), QStringList{QStringLiteral("atlas")});
    EXPECT_EQ(findItem(findItem(columns, QStringLiteral("doneColumn")), QStringLiteral("doneRunRows"))->property("count").toInt(), 6);
    EXPECT_EQ(page.doneRunCount(), 9);
    // Every run's folder and line stay inside the column, the long one cut.
    QQuickItem *doneColumn = findItem(columns, QStringLiteral("doneColumn"));
    int inColumn = 0;
    const std::function<void(QQuickItem *)> within = [&](QQuickItem *at) {
        for (QQuickItem *child : at->childItems()) {
            if (child->objectName() == QLatin1String("doneRunFolder") || child->objectName() == QLatin1String("doneRunText")) {
                const QRectF box = child->mapRectToItem(doneColumn, QRectF(0, 0, child->width(), child->height()));
                EXPECT_LE(box.right(), doneColumn->width()) << child->property("text").toString().toStdString();
                ++inColumn;
            }
            within(child);
        }
    };
    within(doneColumn);
    EXPECT_EQ(inColumn, 12);
    const QVariantMap workingRow = page.agentRows()[0].toMap();
    EXPECT_EQ(workingRow.value("clock").toString(), QStringLiteral("running 3 h 05"));
    QQuickItem *changes = findItem(findItem(columns, QStringLiteral("workingColumn")), QStringLiteral("changesButton"));
    ASSERT_TRUE(changes && changes->isVisible());
    QMetaObject::invokeMethod(changes, "clicked");
    EXPECT_EQ(asked, QStringList{QStringLiteral("Summarise the uncommitted changes in ") + rig.repo +
                                 QStringLiteral(" — what changed and why, in a few lines.")});
    QQuickItem *show = findItem(findItem(columns, QStringLiteral("workingColumn")), QStringLiteral("answerAgentButton"));
    EXPECT_EQ(show->property("text").toString(), QStringLiteral("Show"));
}

// No agent and no run today: each column says so, the working one with the sleeping icon; the
// counts read 0.
TEST(WorkItems, EmptyAgentColumnsSaySo)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Rig rig;
    rig.agents = {};
    WorkPage page(rig.services(nullptr, nullptr));
    WorkPageView view;
    ASSERT_TRUE(view.open(page));
    ASSERT_TRUE(test::waitUntil([&] { return page.loaded() && !page.reloading(); }));
    ASSERT_TRUE(pickPart(view.item, QStringLiteral("agents")));
    QQuickItem *columns = findItem(view.item, QStringLiteral("agentColumns"));
    ASSERT_TRUE(columns && columns->isVisible());
    struct Case {
        const char *column;
        const char *note;
        const char *text;
    };
    for (const Case c : {Case{"waitingColumn", "waitingNote", "Nothing is waiting on you"}, Case{"doneColumn", "doneNote", "Finished runs show here"},
                         Case{"workingColumn", "idleSleep", "z z"}}) {
        SCOPED_TRACE(c.column);
        QQuickItem *note = findItem(findItem(columns, QLatin1String(c.column)), QLatin1String(c.note));
        ASSERT_TRUE(note);
        EXPECT_TRUE(note->isVisible());
        EXPECT_EQ(note->property("text").toString(), QLatin1String(c.text));
    }
    QQuickItem *idle = findItem(findItem(columns, QStringLiteral("workingColumn")), QStringLiteral("idleNote"));
    ASSERT_TRUE(idle && idle->isVisible());
    // Working's own note is an empty line in the note's style, above the idle note.
    QQuickItem *empty = findItem(findItem(columns, QStringLiteral("workingColumn")), QStringLiteral("workingNote"));
    ASSERT_TRUE(empty && empty->isVisible());
    EXPECT_TRUE(empty->property("text").toString().isEmpty());
    EXPECT_GT(empty->height(), 12 + 12);
    EXPECT_LT(empty->y(), idle->y());
    EXPECT_EQ(page.doneRunCount(), 0);
}

// The page's spring of response 0.3 s, critically damped: from 0.35 to 1 it is still short of
// 95 % of the way at 180 ms (its true time is about 226 ms), never passes 1, and comes to rest.
TEST(WorkItems, TheSpringSettlesWithoutOvershoot)
{
    QQmlEngine engine;
    prepareWorkPage(engine);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Mivel.Work\nItem { id: box; property real v: 1\n"
                      "WorkSpring { objectName: \"spring\"; target: box; property: \"v\"; to: 1; response: 0.3 } }",
                      QUrl(QStringLiteral("qrc:/spring-test.qml")));
    std::unique_ptr<QObject> box(component.create());
    ASSERT_TRUE(box) << component.errorString().toStdString();
    QObject *spring = box->findChild<QObject *>(QStringLiteral("spring"));
    ASSERT_TRUE(spring);
    box->setProperty("v", 0.35);
    QMetaObject::invokeMethod(spring, "start");
    QElapsedTimer clock;
    clock.start();
    double most = 0;
    qint64 nearly = -1;
    while (spring->property("running").toBool() && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        const double v = box->property("v").toDouble();
        const qint64 at = clock.elapsed();
        most = std::max(most, v);
        if (nearly < 0 && v >= 0.35 + 0.95 * 0.65)
            nearly = at;
    }
    EXPECT_FALSE(spring->property("running").toBool());
    EXPECT_GE(nearly, 180);
    EXPECT_LE(most, 1.0005);
    EXPECT_NEAR(box->property("v").toDouble(), 1.0, 0.003);
}

// Drawn by the software renderer on black: a card's edge is its top colour at the top, fading to
// its bottom colour at the bottom, with nothing inside; its glow lies outside it only, deeper
// below than above (it is moved down), and fades outwards.
// Tomorrow's stretch on the dial shades from sky blue low on the dial to violet high on it: an arc
// round the bottom (11–13) is drawn sky blue, one round the top (22–24) violet.
TEST(WorkItems, TheStretchDialShadesFromSkyToViolet)
{
    // The arcs' middles: the dial's centre is 59 in, the ring 59 from it.
    const QImage shot = drawnOnBlack("Item { width: 300; height: 160\n"
                                     "StretchDial { x: 20; y: 20; start: 11; end: 13 }\n"
                                     "StretchDial { x: 160; y: 20; start: 22; end: 24 } }",
                                     QSize(300, 160), [](const QImage &shot) {
                                         return shot.pixelColor(20 + 59, 20 + 118).blue() > 100 && shot.pixelColor(160 + 59, 20).blue() > 100;
                                     });
    ASSERT_FALSE(shot.isNull());
    const QColor low = shot.pixelColor(20 + 59, 20 + 118);
    const QColor high = shot.pixelColor(160 + 59, 20);
    const auto near = [](const QColor &seen, const QColor &want) {
        return std::abs(seen.red() - want.red()) < 12 && std::abs(seen.green() - want.green()) < 12 && std::abs(seen.blue() - want.blue()) < 12;
    };
    EXPECT_TRUE(near(low, QColor(0x7D, 0xD3, 0xFC))) << low.name().toStdString();
    EXPECT_TRUE(near(high, QColor(0xA7, 0x8B, 0xFA))) << high.name().toStdString();
}

TEST(WorkItems, TheCardEdgeAndGlowDrawWhereTheySay)
{
    const QImage shot = drawnOnBlack(
        "Item { width: 200; height: 200\n"
        "WorkGlow { x: 50; y: 50; width: 100; height: 60; color: \"#ff0000\"; radius: 18; dropY: 8; cornerRadius: 20; strength: 0.6 }\n"
        "WorkEdge { x: 50; y: 50; width: 100; height: 60; radius: 20; line: 2; topColour: \"#00ff00\"; bottomColour: \"#1a00ff00\" } }",
        QSize(200, 200), [](const QImage &shot) { return shot.pixelColor(100, 50).green() > 0; });
    ASSERT_FALSE(shot.isNull());
    // The edge: bright green at the top middle, faint at the bottom middle, nothing in the middle.
    EXPECT_GT(shot.pixelColor(100, 50).green(), 200);
    EXPECT_LT(shot.pixelColor(100, 109).green(), 60);
    EXPECT_GT(shot.pixelColor(100, 109).green(), 5);
    EXPECT_EQ(shot.pixelColor(100, 80), QColor(Qt::black));
    // The glow: red just outside, more just below than just above, fading further out, and
    // nothing under the card itself.
    const int above = shot.pixelColor(100, 47).red(), below = shot.pixelColor(100, 113).red();
    EXPECT_GT(above, 0);
    EXPECT_GT(below, above);
    EXPECT_GT(below, shot.pixelColor(100, 125).red());
    EXPECT_EQ(shot.pixelColor(100, 80).red(), 0);
    EXPECT_EQ(shot.pixelColor(100, 20).red(), 0); // above the blur and its drop
}

// The sun's path from 07:00 to 21:00: 14:00 at the top middle, the ends at 10 from each side,
// no sun at either end or outside, and an all-day event gets no dot.
TEST(WorkItems, TheSunArcPlacesTheDay)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQmlEngine engine;
    prepareWorkPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Work/SunArc.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    const QDate day(2026, 6, 10);
    const auto at = [&](int h, int m) { return double(QDateTime(day, QTime(h, m)).toMSecsSinceEpoch()); };
    const QVariantList events{
        QVariantMap{{"id", "a"}, {"start", at(9, 0)}, {"end", at(10, 0)}, {"allDay", false}, {"tip", "09:00 Stand-up"}},
        QVariantMap{{"id", "b"}, {"start", at(0, 0)}, {"end", at(23, 59)}, {"allDay", true}, {"tip", "Holiday"}},
    };
    std::unique_ptr<QObject> made(component.createWithInitialProperties(
        {{"dayStart", double(day.startOfDay().toMSecsSinceEpoch())}, {"now", at(14, 0)}, {"events", events}}));
    ASSERT_TRUE(made);
    auto *arc = qobject_cast<QQuickItem *>(made.get());
    arc->setWidth(300);
    const auto position = [&](double t) {
        QVariant out;
        QMetaObject::invokeMethod(arc, "position", Q_RETURN_ARG(QVariant, out), Q_ARG(QVariant, t));
        const QVariantMap p = out.toMap();
        return QPointF(p.value("x").toDouble(), p.value("y").toDouble());
    };
    const auto near = [](QPointF a, QPointF b) { return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6; };
    EXPECT_TRUE(near(position(at(14, 0)), QPointF(150, 12)));
    EXPECT_TRUE(near(position(at(7, 0)), QPointF(10, 64)));
    EXPECT_TRUE(near(position(at(21, 0)), QPointF(290, 64)));
    EXPECT_TRUE(near(position(at(6, 0)), QPointF(10, 64)));
    EXPECT_TRUE(near(position(at(22, 0)), QPointF(290, 64)));
    const auto sun = [&] {
        QVariant shown;
        QMetaObject::invokeMethod(arc, "sunShown", Q_RETURN_ARG(QVariant, shown));
        return shown.toBool();
    };
    EXPECT_TRUE(sun());
    QVariant steps;
    QMetaObject::invokeMethod(arc, "goneSteps", Q_RETURN_ARG(QVariant, steps));
    EXPECT_EQ(steps.toInt(), 30);
    for (const double t : {at(7, 0), at(21, 0), at(6, 30)}) {
        arc->setProperty("now", t);
        EXPECT_FALSE(sun());
    }
    QQuickItem *dots = findItem(arc, QStringLiteral("sunEvents"));
    ASSERT_TRUE(dots);
    EXPECT_EQ(dots->property("count").toInt(), 1);

    // Drawn at 14:00 on black: the sun is pale in its middle and amber at its rim, in a glow.
    arc->setProperty("now", at(14, 0));
    QQuickWindow window;
    window.setColor(Qt::black);
    window.resize(300, 80);
    arc->setParentItem(window.contentItem());
    window.show();
    QImage shot;
    ASSERT_TRUE(test::waitUntil([&] {
        shot = window.grabWindow();
        return !shot.isNull() && shot.pixelColor(150, 12).red() > 200;
    }));
    const QColor middle = shot.pixelColor(150, 12), rim = shot.pixelColor(150 + 7, 12), glow = shot.pixelColor(150, 12 - 11);
    EXPECT_GT(middle.blue(), 150) << middle.name().toStdString(); // #FFF3C4
    EXPECT_LT(rim.blue(), 90) << rim.name().toStdString();        // towards #F59E0B
    EXPECT_GT(rim.red(), 200);
    EXPECT_GT(glow.red(), 20) << glow.name().toStdString();
}

// The kind's tile and a person's initial draw their marks in their tint mixed with white: the
// tile's symbol 35 % of the way to white on a 14 % film with corners of 0.3 of its size, the
// initial 40 % of the way on an 18 % disc edged at 35 %.
TEST(WorkItems, TheKindTileAndTheInitialMixTheirTintWithWhite)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQmlEngine engine;
    prepareWorkPage(engine);
    const auto make = [&](const char *name, const QVariantMap &properties) {
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Work/") + QLatin1String(name) + QStringLiteral(".qml")));
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
        return std::unique_ptr<QObject>(component.createWithInitialProperties(properties));
    };
    const auto near = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 && std::abs(a.blue() - b.blue()) <= 1;
    };
    const auto markColour = [](QObject *glyph) {
        for (QQuickItem *child : qobject_cast<QQuickItem *>(glyph)->childItems())
            if (child->metaObject()->indexOfProperty("color") >= 0)
                return child->property("color").value<QColor>();
        return QColor();
    };
    const struct {
        const char *view;
        QVariantMap properties;
        double radius;
        double film;
        QColor mark;
    } cases[] = {
        {"WorkKindIcon", {{"symbol", "calendar"}, {"tint", "#38BDF8"}, {"kindName", "meeting"}, {"size", 24}}, 7.2, 0.14,
         QColor(126, 212, 250)},
        {"WorkInitial", {{"letter", "A"}, {"tint", "#FB923C"}, {"personName", "Ana"}, {"size", 32}}, 16, 0.18, QColor(253, 190, 138)},
    };
    for (const auto &c : cases) {
        auto glyph = make(c.view, c.properties);
        ASSERT_TRUE(glyph) << c.view;
        EXPECT_DOUBLE_EQ(glyph->property("radius").toDouble(), c.radius) << c.view;
        EXPECT_NEAR(glyph->property("color").value<QColor>().alphaF(), c.film, 0.01) << c.view;
        const QColor mark = markColour(glyph.get());
        EXPECT_TRUE(near(mark, c.mark)) << c.view << " " << mark.name().toStdString();
    }
}

// The work pictures draw their half sizes between whole pixels: the rings' caption, the lanes'
// hours, the skyline's times and the dial's "tomorrow" at 11.5, a leak's name at 12.5 and the
// bubble's words at 13.5.
TEST(WorkItems, TheWorkPicturesDrawTheirHalfSizes)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQmlEngine engine;
    prepareWorkPage(engine);
    const struct {
        const char *view;
        QVariantMap properties;
        const char *text;
        double size;
    } cases[] = {
        {"AgentRings", {{"running", 2}}, "ringsCaption", 11.5},
        {"AgentSwimlanes", {{"width", 600}, {"lanes", QVariantMap{{"hours", QVariantList{QVariantMap{{"text", "8"}, {"at", 0.0}}}}}}}, "laneHour", 11.5},
        {"AgentBubble", {{"text", "Tests pass."}, {"width", 300}}, "agentBubbleText", 13.5},
        {"FocusSkyline", {{"width", 400}, {"height", 160}, {"days", QVariantList{QVariantMap{{"letter", "M"}, {"label", "2 h"}, {"today", true}, {"tip", "Monday · 2 h"}, {"floors", 2}, {"lit", 4}}}}},
         "skylineTime", 11.5},
        {"LeakPool", {{"width", 400}, {"leaks", QVariantList{QVariantMap{{"name", "Slack"}, {"time", "1 h"}, {"size", 30}}}}}, "leakName", 12.5},
        {"StretchDial", {{"start", 9}, {"end", 11}}, "stretchTomorrow", 11.5},
    };
    for (const auto &c : cases) {
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Work/") + QLatin1String(c.view) + QStringLiteral(".qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        std::unique_ptr<QObject> view(component.createWithInitialProperties(c.properties));
        ASSERT_TRUE(view) << c.view;
        QQuickItem *text = findItem(qobject_cast<QQuickItem *>(view.get()), QString::fromLatin1(c.text));
        ASSERT_TRUE(text) << c.view;
        auto *label = text->property("label").value<QQuickItem *>();
        ASSERT_TRUE(label) << c.view << ": not drawn between whole pixels";
        EXPECT_DOUBLE_EQ(label->property("font").value<QFont>().pixelSize() * label->scale(), c.size) << c.view;
        EXPECT_EQ(label->property("textFormat").toInt(), int(Qt::PlainText)) << c.view;
    }
}

// The moving pictures draw no more often than they say while they move (the muncher's mouth 24
// times a second, an agent's ring 30), and stand still once they may not move.
TEST(WorkItems, TheMovingPicturesDrawAtMostAsOftenAsTheySay)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQmlEngine engine;
    prepareWorkPage(engine);
    const struct {
        const char *view;
        QVariantMap properties;
        const char *moves;   // the switch that lets it move
        const char *drawn;   // what changes with each picture
        double still;        // its value standing still
        int most;            // pictures a second at most
    } cases[] = {
        {"TokenMuncher", {{"width", 280}, {"eaten", 0.5}, {"lively", false}}, "lively", "mouth", 0.55, 24},
        {"AgentIcon", {{"kind", "Claude Code"}, {"state", "waiting"}, {"size", 40}, {"moving", false}}, "moving", "t", 0, 30},
    };
    for (const auto &c : cases) {
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Work/") + QLatin1String(c.view) + QStringLiteral(".qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        std::unique_ptr<QObject> view(component.createWithInitialProperties(c.properties));
        ASSERT_TRUE(view) << c.view;
        EXPECT_DOUBLE_EQ(view->property(c.drawn).toDouble(), c.still) << c.view;
        // How often it took a new value, looked at every 2 ms for a second.
        int changes = 0;
        double last = view->property(c.drawn).toDouble();
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            const double now = view->property(c.drawn).toDouble();
            if (now != last)
                ++changes;
            last = now;
        });
        sampler.start(2);
        view->setProperty(c.moves, true);
        QTest::qWait(1000);
        sampler.stop();
        EXPECT_GE(changes, c.most / 2) << c.view;
        EXPECT_LE(changes, c.most + 1) << c.view;
        view->setProperty(c.moves, false);
        QCoreApplication::processEvents();
        EXPECT_DOUBLE_EQ(view->property(c.drawn).toDouble(), c.still) << c.view;
    }
    // A working agent's ring turns at the clock's time, yet within one turn, which the scene's
    // single-precision transforms can draw.
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Work/AgentIcon.qml")));
    std::unique_ptr<QObject> icon(component.createWithInitialProperties({{"kind", "Codex"}, {"state", "working"}, {"size", 40}, {"moving", true}}));
    ASSERT_TRUE(icon);
    ASSERT_TRUE(test::waitUntil([&] { return icon->property("t").toDouble() > 8e8; }));
    auto *ring = findItem(qobject_cast<QQuickItem *>(icon.get()), QStringLiteral("agentIconRing"));
    ASSERT_TRUE(ring);
    EXPECT_GE(ring->rotation(), 0);
    EXPECT_LT(ring->rotation(), 360);
}

// The small agent pictures: a done pill has no meter and a faint edge, a waiting one an amber
// edge and glow; a waiting icon's ring glows; a bubble stops at four lines; the terminal types one character each 12 ms with
// "▍" after it until done, starts again on a new text, and with `flat` shows all of it, no cursor.
TEST(WorkItems, TheAgentPicturesDrawTheirStates)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQmlEngine engine;
    prepareWorkPage(engine);
    const auto make = [&](const char *name, const QVariantMap &properties) {
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Work/") + QLatin1String(name) + QStringLiteral(".qml")));
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
        return std::unique_ptr<QObject>(component.createWithInitialProperties(properties));
    };
    struct Case {
        const char *state;
        bool meter;
        QColor edge;
    };
    const Case pills[] = {
        {"done", false, QColor::fromRgbF(0.290f, 0.871f, 0.502f, 0.12f)},
        {"waiting", true, QColor::fromRgbF(0.961f, 0.620f, 0.043f, 0.55f)},
        {"working", true, QColor::fromRgbF(0.376f, 0.647f, 0.980f, 0.25f)},
    };
    for (const Case &c : pills) {
        auto pill = make("LiveActivityPill", {{"kind", "Claude Code"}, {"folder", "atlas"}, {"state", c.state}, {"detail", "Working · 2 min"}});
        ASSERT_TRUE(pill);
        auto *item = qobject_cast<QQuickItem *>(pill.get());
        EXPECT_EQ(findItem(item, QStringLiteral("pillMeter"))->property("visible").toBool(), c.meter) << c.state;
        const QColor edge = item->property("border").value<QObject *>()->property("color").value<QColor>();
        EXPECT_NEAR(edge.alphaF(), c.edge.alphaF(), 0.01) << c.state;
        EXPECT_NEAR(edge.redF(), c.edge.redF(), 0.01) << c.state;
        EXPECT_EQ(findItem(item, QStringLiteral("pillGlow"))->property("visible").toBool(), QLatin1String(c.state) == QLatin1String("waiting"));
    }

    // The icon's ring: waiting, it glows amber with its pulse, standing still at the middle of it
    // (the ring at 0.775, the glow at 0.3); no other state glows; idle has no ring.
    const struct {
        const char *state;
        bool ring;
        double glow;
    } icons[] = {{"waiting", true, 0.3}, {"working", true, 0}, {"done", true, 0}, {"idle", false, 0}};
    for (const auto &c : icons) {
        auto icon = make("AgentIcon", {{"kind", "Claude Code"}, {"state", c.state}, {"size", 28}});
        ASSERT_TRUE(icon);
        QQuickItem *ring = findItem(qobject_cast<QQuickItem *>(icon.get()), QStringLiteral("agentIconRing"));
        EXPECT_EQ(ring->property("visible").toBool(), c.ring) << c.state;
        EXPECT_NEAR(ring->property("glow").toDouble(), c.glow, 1e-9) << c.state;
        EXPECT_NEAR(0.55 + 0.45 * ring->property("pulse").toDouble(), 0.775, 1e-9) << c.state;
    }
    // Once its ring has moved, an icon that stops moving (the page off screen, motion reduced)
    // stands at the start again: the working ring at angle 0, the waiting one at mid pulse.
    for (const char *state : {"working", "waiting"}) {
        auto icon = make("AgentIcon", {{"kind", "Claude Code"}, {"state", state}, {"size", 28}, {"moving", true}});
        ASSERT_TRUE(icon);
        QQuickItem *ring = findItem(qobject_cast<QQuickItem *>(icon.get()), QStringLiteral("agentIconRing"));
        ASSERT_TRUE(test::waitUntil([&] { return icon->property("t").toDouble() > 0.5; })) << state;
        icon->setProperty("moving", false);
        EXPECT_EQ(ring->rotation(), 0.0) << state;
        EXPECT_NEAR(ring->property("pulse").toDouble(), 0.5, 1e-9) << state;
    }

    auto bubble = make("AgentBubble", {{"text", "one\ntwo\nthree\nfour\nfive\nsix"}, {"width", 300}});
    ASSERT_TRUE(bubble);
    QQuickItem *words = findItem(qobject_cast<QQuickItem *>(bubble.get()), QStringLiteral("agentBubbleText"));
    EXPECT_EQ(words->property("lineCount").toInt(), 4);
    EXPECT_TRUE(words->property("truncated").toBool());

    // The typed line is drawn at 12.5, between the whole sizes fonts come in.
    {
        const QString said = QStringLiteral("Tests pass. Shall I push?");
        auto typed = make("TypedTerminal", {{"text", said}, {"width", 400}, {"flat", true}});
        ASSERT_TRUE(typed);
        QQuickItem *line = findItem(qobject_cast<QQuickItem *>(typed.get()), QStringLiteral("typedText"));
        ASSERT_TRUE(line);
        QFont below = line->property("font").value<QFont>();
        below.setPixelSize(12);
        QFont above = below;
        above.setPixelSize(13);
        const qreal drawn = line->mapRectToScene(QRectF(0, 0, line->property("contentWidth").toReal(), 1)).width();
        EXPECT_GT(drawn, QFontMetricsF(below).horizontalAdvance(said) + 0.3);
        EXPECT_LT(drawn, QFontMetricsF(above).horizontalAdvance(said) - 0.3);
    }

    auto terminal = make("TypedTerminal", {{"text", "abc"}, {"width", 300}});
    ASSERT_TRUE(terminal);
    // What the line draws: the typed part, then the cursor when it shows (in the tint, just
    // after the last character).
    const auto drawn = [](QObject *made) {
        auto *root = qobject_cast<QQuickItem *>(made);
        QQuickItem *text = findItem(root, QStringLiteral("typedText"));
        QQuickItem *cursor = findItem(root, QStringLiteral("typedCursor"));
        return text->property("text").toString() + (cursor->isVisible() ? cursor->property("text").toString() : QString());
    };
    terminal->setProperty("tint", QColor(0xf5, 0x9e, 0x0b));
    QQuickItem *cursor = findItem(qobject_cast<QQuickItem *>(terminal.get()), QStringLiteral("typedCursor"));
    EXPECT_EQ(cursor->property("color").value<QColor>(), QColor(0xf5, 0x9e, 0x0b));
    EXPECT_EQ(findItem(qobject_cast<QQuickItem *>(terminal.get()), QStringLiteral("typedText"))->property("color").value<QColor>(), QColor(0xd4, 0xd4, 0xd8));
    EXPECT_EQ(drawn(terminal.get()), QStringLiteral("\u258D"));
    QStringList seen{drawn(terminal.get())};
    double cursorAfterA = -1;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 500 && seen.last() != QStringLiteral("abc")) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        if (drawn(terminal.get()) != seen.last()) {
            seen << drawn(terminal.get());
            if (seen.last() == QStringLiteral("a\u258D"))
                cursorAfterA = cursor->x();
        }
    }
    // Each step a longer beginning with the cursor after it (a busy machine may show two at once),
    // steps 12 ms apart (the first may have come before the clock started), then the whole text
    // and no cursor.
    const QStringList steps{QStringLiteral("\u258D"), QStringLiteral("a\u258D"), QStringLiteral("ab\u258D"), QStringLiteral("abc")};
    qsizetype last = -1;
    for (const QString &shown : seen) {
        const qsizetype at = steps.indexOf(shown);
        EXPECT_GT(at, last) << shown.toStdString();
        last = at;
    }
    EXPECT_EQ(seen.last(), QStringLiteral("abc"));
    EXPECT_GE(clock.elapsed(), 2 * 12 - 2);
    if (cursorAfterA >= 0)
        EXPECT_GT(cursorAfterA, 4); // behind the "a", not over it
    terminal->setProperty("text", QStringLiteral("e\u0301x"));
    EXPECT_EQ(drawn(terminal.get()), QStringLiteral("\u258D"));
    ASSERT_TRUE(test::waitUntil([&] { return terminal->property("shown").toInt() == 1; }));
    EXPECT_EQ(drawn(terminal.get()), QStringLiteral("e\u0301\u258D")); // the accent comes with its letter
    terminal->setProperty("flat", true);
    EXPECT_EQ(drawn(terminal.get()), QStringLiteral("e\u0301x"));
    // Made while motion is reduced (or the page stands still), the whole text stands with the
    // cursor after it; once motion comes back it is typed, not left empty.
    {
        auto still = make("TypedTerminal", {{"text", "abc"}, {"width", 300}, {"reduceMotion", true}});
        ASSERT_TRUE(still);
        EXPECT_EQ(drawn(still.get()), QStringLiteral("abc\u258D"));
        still->setProperty("reduceMotion", false);
        EXPECT_TRUE(test::waitUntil([&] { return drawn(still.get()) == QStringLiteral("abc"); })) << drawn(still.get()).toStdString();
    }

    // A line made again for the same agent (its list rebuilt) shows what it typed out already
    // whole; other words under that agent are typed anew.
    QJSValue store = engine.newObject();
    const auto line = [&](const char *text) {
        auto made = make("TypedTerminal", {{"text", QString::fromUtf8(text)}, {"width", 300}, {"key", "4240"}});
        made->setProperty("store", QVariant::fromValue(store));
        QMetaObject::invokeMethod(made.get(), "restart");
        return made;
    };
    {
        auto first = line("abc");
        ASSERT_TRUE(test::waitUntil([&] { return first->property("shown").toInt() == 3 && !first->property("cursor").toString().size(); }));
    }
    auto again = line("abc");
    EXPECT_EQ(drawn(again.get()), QStringLiteral("abc"));
    auto other = line("abd");
    EXPECT_EQ(drawn(other.get()), QStringLiteral("\u258D"));
}

// The work loader's picture at a phase: the seven bars grown full near the loop's end, the
// branches leaving the trunk at 15 %, 43 % and 71 % of 220 points, the muncher as far along its
// made-up window as the loop, and a still loader at 0.6.
TEST(WorkItems, TheLoaderDrawsItsPhase)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQmlEngine engine;
    prepareWorkPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Work/WorkLoader.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> loader(component.createWithInitialProperties({{"kind", "focus"}, {"text", "Reading your week from memory…"}, {"still", true}}));
    ASSERT_TRUE(loader);
    const double bars[] = {46.0, 35.7, 4, 20.4, 50.0, 23.1, 4};
    for (int b = 0; b < 7; ++b) {
        QVariant height;
        QMetaObject::invokeMethod(loader.get(), "barHeight", Q_RETURN_ARG(QVariant, height), Q_ARG(QVariant, b), Q_ARG(QVariant, 0.9999));
        EXPECT_NEAR(height.toDouble(), bars[b], 0.05) << b;
    }
    const double starts[] = {33, 94.6, 156.2};
    for (int b = 0; b < 3; ++b) {
        QVariant x;
        QMetaObject::invokeMethod(loader.get(), "branchStart", Q_RETURN_ARG(QVariant, x), Q_ARG(QVariant, b), Q_ARG(QVariant, 220));
        EXPECT_NEAR(x.toDouble(), starts[b], 1e-9) << b;
    }
    EXPECT_DOUBLE_EQ(loader->property("phase").toDouble(), 0.6);
    loader->setProperty("still", false);
    loader->setProperty("t", 3.0);
    EXPECT_NEAR(loader->property("phase").toDouble(), 0.25, 1e-9);
    // Moving, it keeps to the clock (seconds since 1 January 2001): a loader made later stands
    // at the same point of the loop.
    (void)test::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    std::unique_ptr<QObject> later(component.createWithInitialProperties({{"kind", "code"}, {"text", "Reading your pull requests…"}, {"still", false}}));
    ASSERT_TRUE(later);
    (void)test::waitUntil([] { return false; }, std::chrono::milliseconds(150));
    const double since = double(QDateTime::currentMSecsSinceEpoch()) / 1000 - 978307200;
    const auto apart = [](double a, double b) { return std::min(std::abs(a - b), 1 - std::abs(a - b)); };
    EXPECT_LT(apart(loader->property("phase").toDouble(), later->property("phase").toDouble()), 0.04);
    EXPECT_LT(apart(later->property("phase").toDouble(), std::fmod(since, 2.4) / 2.4), 0.04);

    // `tokens`: the muncher crosses its row once a loop, its ghost there only near the loop's
    // end; still, it stands 60 % along.
    std::unique_ptr<QObject> tokens(component.createWithInitialProperties({{"kind", "tokens"}, {"text", "Reading your token use…"}, {"still", true}}));
    ASSERT_TRUE(tokens);
    auto *item = qobject_cast<QQuickItem *>(tokens.get());
    QQuickItem *muncher = findItem(item, QStringLiteral("loaderMuncher"));
    ASSERT_TRUE(muncher && muncher->property("visible").toBool());
    EXPECT_FALSE(findItem(item, QStringLiteral("loaderBar"))->property("visible").toBool() && findItem(item, QStringLiteral("loaderBar"))->parentItem()->property("visible").toBool());
    EXPECT_NEAR(muncher->property("eaten").toDouble(), 0.6, 1e-6);
    EXPECT_FALSE(muncher->property("nearEnd").toBool());
    EXPECT_EQ(muncher->property("label").toString(), QStringLiteral("60% through the five-hour window"));
    EXPECT_TRUE(muncher->property("lively").toBool());
    tokens->setProperty("still", false);
    const struct {
        double t;
        double eaten;
        bool ghost;
    } steps[] = {{0.0, 0.0, false}, {1.2, 0.5, false}, {2.064, 0.86, false}, {2.1, 0.875, true}, {2.39, 0.99583, true}, {2.4, 0.0, false}};
    for (const auto &step : steps) {
        tokens->setProperty("t", step.t);
        EXPECT_NEAR(muncher->property("eaten").toDouble(), step.eaten, 1e-3) << step.t;
        EXPECT_EQ(muncher->property("nearEnd").toBool(), step.ghost) << step.t;
    }
}

// Skip walks down the queue and wraps, each item easing in: three items after four skips show
// the second, "2 of 3", and keep it across a refresh; one item shows no position and no Skip. A
// reason of 80 or more is the warm one, a pinned item's starts "always first · ".
TEST(WorkItems, SkipWalksTheQueueAndWraps)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    for (const int count : {3, 1}) {
        Rig rig;
        QList<Item> made{madeItem(QStringLiteral("a"), ItemKind::Issue, 90, 30), madeItem(QStringLiteral("b"), ItemKind::Issue, 79.9, 30),
                         madeItem(QStringLiteral("c"), ItemKind::Issue, 78, 30)};
        made = made.mid(0, count);
        WorkPage::Services services = rig.services(nullptr, nullptr);
        services.issues = [made](QDateTime) -> QCoro::Task<QList<Item>> { co_return made; };
        WorkPage page(std::move(services));
        WorkPageView view;
        ASSERT_TRUE(view.open(page));
        ASSERT_TRUE(test::waitUntil([&] { return page.loaded() && !page.reloading() && page.items().size() == made.size(); }));
        QQuickItem *card = findItem(view.item, QStringLiteral("nextMoveCard"));
        ASSERT_TRUE(card);
        QQuickItem *title = findItem(card, QStringLiteral("nextTitle"));
        QQuickItem *position = findItem(card, QStringLiteral("nextPosition"));
        QQuickItem *skip = findItem(card, QStringLiteral("nextSkip"));
        QQuickItem *why = findItem(card, QStringLiteral("nextWhy"));
        ASSERT_TRUE(title && position && skip && why);
        EXPECT_EQ(title->property("text").toString(), QStringLiteral("Item a"));
        EXPECT_EQ(why->property("text").toString(), QStringLiteral("why a"));
        const QColor hot = why->property("color").value<QColor>();
        if (count == 1) {
            EXPECT_FALSE(position->isVisible());
            EXPECT_FALSE(skip->isVisible());
            continue;
        }
        EXPECT_EQ(position->property("text").toString(), QStringLiteral("1 of 3"));
        ASSERT_TRUE(skip->isVisible());
        ASSERT_TRUE(test::waitUntil([&] { return !card->property("easing").toBool(); }));
        for (int i = 0; i < 4; ++i)
            QMetaObject::invokeMethod(skip, "clicked");
        // The new item eases in, a little quicker after a skip than after other changes.
        EXPECT_TRUE(card->property("easing").toBool());
        EXPECT_DOUBLE_EQ(card->property("swapResponse").toDouble(), 0.25);
        // The place counts up to its new number rather than standing there at once.
        EXPECT_EQ(position->property("text").toString(), QStringLiteral("1 of 3"));
        ASSERT_TRUE(test::waitUntil([&] { return title->property("text").toString() == QStringLiteral("Item b"); }));
        EXPECT_TRUE(test::waitUntil([&] { return position->property("text").toString() == QStringLiteral("2 of 3"); }));
        // 79.9 is below the warm mark.
        EXPECT_NE(why->property("color").value<QColor>(), hot);
        // The page's refresh builds the queue again: the skips stand.
        page.reload();
        ASSERT_TRUE(test::waitUntil([&] { return !page.reloading(); }));
        EXPECT_EQ(title->property("text").toString(), QStringLiteral("Item b"));
        EXPECT_EQ(position->property("text").toString(), QStringLiteral("2 of 3"));

        // Pinned, it comes first (78 + 15) and says so; the skips stand, so two more come round to it.
        page.togglePin(QStringLiteral("c"));
        ASSERT_TRUE(test::waitUntil([&] { return !page.reloading() && page.items().first().id == QStringLiteral("c"); }));
        EXPECT_DOUBLE_EQ(card->property("swapResponse").toDouble(), 0.3); // the pin moved another in
        QMetaObject::invokeMethod(skip, "clicked");
        QMetaObject::invokeMethod(skip, "clicked");
        ASSERT_TRUE(test::waitUntil([&] { return why->property("text").toString().startsWith(QStringLiteral("always first · ")); }));
        EXPECT_EQ(why->property("text").toString(), QStringLiteral("always first · why c"));
    }
}

namespace {

// The items under `root` named `name`, in the order they are drawn from the top.
QList<QQuickItem *> allNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    const std::function<void(QQuickItem *)> look = [&](QQuickItem *at) {
        for (QQuickItem *child : at->childItems()) {
            if (child->objectName() == name && child->isVisible())
                found << child;
            look(child);
        }
    };
    look(root);
    std::stable_sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
    });
    return found;
}

} // namespace

// "Needs you" in its sections: an issue of 80 and one of 75 under "Today", one of 74 under
// "Waiting on you", a project under "When there's time", only the first heading flush with the
// top; an age of 80 or more in the warm colour. Five titles done today: "Done today · 5" and
// the three newest, newest first, struck through in grey at half strength. Under the pointer a
// row's buttons take the age's place; away from it, the age is back and the buttons let clicks
// through. Tab opens a row too, and the next Tab reaches its buttons.
TEST(WorkItems, TheDecisionsCardSortsItsSectionsAndListsWhatWasDone)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Rig rig;
    QList<Item> made{madeItem(QStringLiteral("first"), ItemKind::Issue, 95, 30), madeItem(QStringLiteral("hot"), ItemKind::Issue, 80, 30),
                     madeItem(QStringLiteral("today"), ItemKind::Issue, 75, 30), madeItem(QStringLiteral("waiting"), ItemKind::Issue, 74, 30),
                     madeItem(QStringLiteral("proj"), ItemKind::Project, 40, 60)};
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 1; i <= 5; ++i)
        WorkPage::addDone(rig.settings, QStringLiteral("Done %1").arg(i), now);
    WorkPage::Services services = rig.services(nullptr, nullptr);
    services.issues = [made](QDateTime) -> QCoro::Task<QList<Item>> { co_return made; };
    WorkPage page(std::move(services));
    WorkPageView view;
    ASSERT_TRUE(view.open(page));
    ASSERT_TRUE(test::waitUntil([&] { return page.loaded() && !page.reloading() && page.items().size() == made.size(); }));
    QQuickItem *card = findItem(view.item, QStringLiteral("decisionsCard"));
    ASSERT_TRUE(card);
    ASSERT_TRUE(test::waitUntil([&] { return !card->property("easing").toBool(); }));

    QStringList headings;
    for (QQuickItem *title : allNamed(card, QStringLiteral("groupTitle")))
        headings << title->property("text").toString() + QLatin1Char('@') + QString::number(title->y());
    EXPECT_EQ(headings, (QStringList{"Today@0", "Waiting on you@16", "When there's time@16"}));
    const QList<QQuickItem *> rows = allNamed(card, QStringLiteral("decisionRow"));
    QStringList titles;
    for (QQuickItem *row : rows)
        titles << findItem(row, QStringLiteral("rowTitle"))->property("text").toString();
    ASSERT_EQ(titles, (QStringList{"Item hot", "Item today", "Item waiting", "Item proj"}));
    QQuickItem *hotAge = findItem(rows[0], QStringLiteral("rowAge"));
    QQuickItem *coolAge = findItem(rows[1], QStringLiteral("rowAge"));
    EXPECT_EQ(hotAge->property("color").value<QColor>(), QColor(QStringLiteral("#FDBA74")));
    EXPECT_EQ(coolAge->property("color").value<QColor>(), QColor(QStringLiteral("#8E8E96")));

    QQuickItem *done = findItem(card, QStringLiteral("doneToday"));
    ASSERT_TRUE(done && done->isVisible());
    EXPECT_EQ(findItem(done, QStringLiteral("doneCount"))->property("text").toString(), QStringLiteral("Done today \u00B7 5"));
    QStringList struck;
    for (QQuickItem *title : allNamed(done, QStringLiteral("doneTitle"))) {
        // The strike: across the title, inside its line, in its grey at half strength.
        QQuickItem *strike = findItem(title, QStringLiteral("doneStrike"));
        ASSERT_TRUE(strike && strike->isVisible());
        EXPECT_DOUBLE_EQ(strike->width(), title->width());
        EXPECT_GT(strike->y(), title->height() * 0.3);
        EXPECT_LT(strike->y(), title->height() * 0.8);
        const QColor line = strike->property("color").value<QColor>();
        EXPECT_EQ(line.rgb(), QColor(QStringLiteral("#8E8E96")).rgb());
        EXPECT_NEAR(line.alphaF(), 0.5, 0.01);
        struck << title->property("text").toString();
    }
    EXPECT_EQ(struck, (QStringList{"Done 5", "Done 4", "Done 3"}));

    // The pointer over the first row: its buttons, not its age; then away again.
    QQuickItem *buttons = findItem(rows[0], QStringLiteral("rowButtons"));
    ASSERT_TRUE(buttons);
    EXPECT_FALSE(buttons->isEnabled());
    const QPointF middle = rows[0]->mapToScene(QPointF(rows[0]->width() / 2, rows[0]->height() / 2));
    QTest::mouseMove(&view.window, middle.toPoint());
    EXPECT_TRUE(test::waitUntil([&] { return buttons->isEnabled() && buttons->opacity() == 1.0 && hotAge->opacity() == 0.0; }));
    EXPECT_EQ(findItem(rows[1], QStringLiteral("rowAge"))->opacity(), 1.0);
    QTest::mouseMove(&view.window, QPoint(2, int(view.window.height()) - 2));
    EXPECT_TRUE(test::waitUntil([&] { return !buttons->isEnabled() && buttons->opacity() == 0.0 && hotAge->opacity() == 1.0; }));

    // The keyboard: Tab onto a row opens it, and the next Tab lands on its first button with the
    // row still open.
    view.window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view.window));
    rows[1]->forceActiveFocus(Qt::TabFocusReason);
    QQuickItem *keyed = findItem(rows[1], QStringLiteral("rowButtons"));
    ASSERT_TRUE(keyed);
    EXPECT_TRUE(test::waitUntil([&] { return keyed->isEnabled(); }));
    QTest::keyClick(&view.window, Qt::Key_Tab);
    ASSERT_TRUE(view.window.activeFocusItem());
    EXPECT_EQ(view.window.activeFocusItem()->objectName(), QStringLiteral("rowAction"));
    EXPECT_TRUE(keyed->isEnabled());
    EXPECT_TRUE(test::waitUntil([&] { return keyed->opacity() == 1.0; }));
}

// Sizes between whole pixels (the next move's reason at 13.5, its footer and a section's heading
// at 11.5) are drawn at that size: wider than the whole size below, narrower than the one above,
// with a box that holds the text whole.
TEST(WorkItems, HalfSizesAreDrawnBetweenWholePixels)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Rig rig;
    const QList<Item> made{madeItem(QStringLiteral("a"), ItemKind::Issue, 90, 30), madeItem(QStringLiteral("b"), ItemKind::Issue, 60, 30)};
    WorkPage::Services services = rig.services(nullptr, nullptr);
    services.issues = [made](QDateTime) -> QCoro::Task<QList<Item>> { co_return made; };
    WorkPage page(std::move(services));
    WorkPageView view;
    ASSERT_TRUE(view.open(page));
    ASSERT_TRUE(test::waitUntil([&] { return page.loaded() && !page.reloading() && page.items().size() == made.size(); }));
    const struct {
        const char *name;
        double size;
    } cases[] = {{"nextWhy", 13.5}, {"nextFooter", 11.5}, {"groupTitle", 11.5}};
    for (const auto &c : cases) {
        QQuickItem *box = findItem(view.item, QString::fromLatin1(c.name));
        ASSERT_TRUE(box && box->isVisible()) << c.name;
        QQuickItem *words = box->childItems().value(0);
        ASSERT_TRUE(words) << c.name;
        const QString text = box->property("text").toString();
        ASSERT_FALSE(text.isEmpty()) << c.name;
        QFont below = box->property("font").value<QFont>();
        below.setPixelSize(int(std::floor(c.size)));
        QFont above = below;
        above.setPixelSize(int(std::ceil(c.size)));
        const qreal drawn = words->mapRectToScene(QRectF(0, 0, words->implicitWidth(), words->implicitHeight())).width();
        EXPECT_GT(drawn, QFontMetricsF(below).horizontalAdvance(text) + 0.3) << c.name;
        EXPECT_LT(drawn, QFontMetricsF(above).horizontalAdvance(text) - 0.3) << c.name;
        EXPECT_GE(box->implicitWidth() + 0.01, drawn) << c.name;
    }
}

// The page in the dashboard's own window, at its smallest and its first size, with mails that
// wait on long names and subjects: every text cut to fit shows itself whole in a tooltip.
TEST(WorkPage, TextsCutToFitTheWindowShowThemselvesWhole)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Rig rig;
    QList<LooseEnd> waiting;
    for (const char *who : {"Marco Bellandi-Ferraresi of the Lisbon office and its quarterly planning group, about the offsite",
                            "Anna Lindqvist"}) {
        LooseEnd end;
        end.id = QString::fromLatin1(who);
        end.person = QString::fromLatin1(who);
        end.subject = QStringLiteral("Re: the quarterly planning offsite, the budget and who books the rooms for everyone");
        end.received = QDateTime::currentDateTime().addDays(end.person.size() > 20 ? -9 : -1);
        end.source = QStringLiteral("mail");
        waiting << end;
    }
    WorkPage::Services services = rig.services(nullptr, nullptr);
    services.waiting = [&] { return waiting; };
    services.closeWaiting = [](const QString &) { return std::expected<void, QString>{}; };
    WorkPage page(std::move(services));

    AreaDashboardPage area;
    area.section = QStringLiteral("work");
    area.page = QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Work/WorkPage.qml"));
    area.properties = [&](QObject *) {
        page.reload();
        return QVariantMap{{QStringLiteral("work"), QVariant::fromValue<QObject *>(&page)}};
    };
    area.prepareEngine = [](QQmlEngine &engine) { prepareWorkPage(engine); };
    test::DashboardPage dashboard(area, DashboardSection::Work);
    QQuickItem *item = dashboard.page();
    ASSERT_TRUE(item);
    ASSERT_TRUE(test::waitUntil([&] { return page.loaded() && !page.reloading() && page.items().size() >= 2; }));
    for (const QSize size : {QSize(DashboardWindow::kMinimumWidth, DashboardWindow::kMinimumHeight),
                             QSize(DashboardWindow::kWidth, DashboardWindow::kHeight)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        dashboard.resize(size);
        QQuickItem *title = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            title = findItem(item, QStringLiteral("rowTitle"));
            return title && test::shown(title);
        }));
        const QStringList cut = test::cutTextsWithoutTip(item);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
    }
    EXPECT_EQ(test::DashboardPage::loops().join(u'\n').toStdString(), "");
}
