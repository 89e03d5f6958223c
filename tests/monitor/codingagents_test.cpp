// The monitor's coding agents: the "ai_usage" reply (its entries and edges, one line with sorted
// keys as `jq -S -c .` writes it), the tool run through the tool registry while a fake Claude Code
// writes a real-shaped session log, the agent order, the freshness rules, and the coding-agents
// card drawn in a window in the light and the dark look.
#include "agent/tools/toolregistry.h"
#include "app/jsontext.h"
#include "codingagents/agentwatch.h"
#include "memory/memoryfilters.h"
#include "monitor/aiusagetool.h"
#include "monitor/codingagentmonitor.h"
#include "monitor/codingagentscard.h"
#include "monitor/macmonitor.h"
#include "monitor/monitorpage.h"
#include "monitor/qml/monitorviews.h"
#include "ui/fakeappearancesettings.h"
#include "ui/uiservices.h"

#include "../agent/tooltestsupport.h"
#include "support/coro.h"
#include "support/fakeprograms.h"
#include "support/testenv.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace mivel::test {
namespace {

QString jq(const QString &text)
{
    QProcess p;
    p.start(QStringLiteral("jq"), {QStringLiteral("-S"), QStringLiteral("-c"), QStringLiteral(".")});
    p.write(text.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

AgentProcess agent(std::int32_t pid, bool working, double started, double since = 0)
{
    AgentProcess a;
    a.pid = pid;
    a.kind = QStringLiteral("Claude Code");
    a.folder = QStringLiteral("site");
    a.started = started;
    a.status = {working, since};
    return a;
}

// The commands an agent started reach the engine through the app's own redactor, whole, and are
// cut only afterwards: a secret that starts near the cut is never handed on in part.
TEST(AIUsage, ACommandIsRedactedWholeBeforeItIsCut)
{
    const double now = 1'000'000;
    const QString key = QStringLiteral("sk-proj-abcdefghijklmnopqrstuvwxyz0123456789");
    const QStringList commands = {
        QStringLiteral("node ./scripts/deploy-the-site-to-staging.js --region eu-west-1 --verbose ") + key,
        QStringLiteral("git push https://ann:hunter2-and-more@example.com/team/a-rather-long-repository-name.git main"),
        QStringLiteral("psql --host db.internal.example.com --port 5432 --username app --dbname site --password Xyzzy1"),
    };
    AgentProcess a = agent(10, true, now - 60);
    for (const QString &c : commands) {
        AgentProcess::Child child;
        child.command = AgentWatch::commandText(c.split(QLatin1Char(' ')), AgentProcess::Child::kCommandLimit);
        a.children.append(child);
    }
    const Redact redact = [](const QString &t) { return redactSecrets(t); };
    const QJsonArray started = agentEntry(a, now, redact).value(QStringLiteral("started_processes")).toArray();
    ASSERT_EQ(started.size(), 3);
    for (const QJsonValue &v : started) {
        const QString text = v.toString();
        EXPECT_LE(text.size(), AgentProcess::Child::kShownLimit) << text.toStdString();
        for (const QString &secret : {QStringLiteral("sk-proj"), QStringLiteral("hunter2"), QStringLiteral("Xyzzy")})
            EXPECT_FALSE(text.contains(secret)) << text.toStdString();
    }
    EXPECT_TRUE(started.at(1).toString().startsWith(QStringLiteral("git push https://ann:•••@example.com/"))) << started.at(1).toString().toStdString();
}

TEST(AIUsage, EntriesAndEdges)
{
    const double now = 1'000'000;
    AgentProcess waiting = agent(10, false, now - 59, now - 90);
    AgentProcess::Child a, b;
    a.command = QStringLiteral("vite --port 5173");
    a.ports = {5173};
    b.command = QStringLiteral("node server.js OPENAI_API_KEY=sk-proj-abcdefghijklmnopqrstuvwxyz0123456789");
    b.ports = {3000, 5173};
    waiting.children = {a, b};
    waiting.cpu = 12.25;
    const Redact redact = [](const QString &t) { return QString(t).replace(QStringLiteral("sk-proj-abcdefghijklmnopqrstuvwxyz0123456789"), QStringLiteral("•••")); };
    const QJsonObject w = agentEntry(waiting, now, redact);
    EXPECT_EQ(w.value(QStringLiteral("waiting_minutes")).toInt(), 1);
    EXPECT_EQ(w.value(QStringLiteral("running_minutes")).toInt(), 0);
    EXPECT_EQ(w.value(QStringLiteral("status")).toString(), QStringLiteral("waiting for the user"));
    EXPECT_EQ(w.value(QStringLiteral("ports")).toArray(), (QJsonArray{3000, 5173}));
    EXPECT_DOUBLE_EQ(w.value(QStringLiteral("cpu_percent")).toDouble(), 12.3);
    EXPECT_FALSE(w.value(QStringLiteral("started_processes")).toArray().at(1).toString().contains(QStringLiteral("sk-proj")));
    const QJsonObject working = agentEntry(agent(11, true, now - 600), now, redact);
    EXPECT_FALSE(working.contains(QStringLiteral("waiting_minutes")));
    EXPECT_EQ(working.value(QStringLiteral("running_minutes")).toInt(), 10);

    TokenTotals t{100, 20, 300, 0, 5000, 7, 0.12345, 0};
    QJsonObject e = totalsEntry(t);
    EXPECT_EQ(e.value(QStringLiteral("total")).toInteger(), 5420);
    EXPECT_DOUBLE_EQ(e.value(QStringLiteral("api_equivalent_usd")).toDouble(), 0.12);
    t.unpriced = 1;
    EXPECT_FALSE(totalsEntry(t).contains(QStringLiteral("api_equivalent_usd")));

    // Without a summary: exactly the agents and the words.
    const QJsonObject none = usageObject({}, std::nullopt, now, redact);
    EXPECT_EQ(none.keys(), (QStringList{QStringLiteral("agents"), QStringLiteral("tokens")}));
    EXPECT_EQ(none.value(QStringLiteral("tokens")).toString(), QStringLiteral("Couldn't read the logs just now."));

    TokenUsage::Summary s;
    for (int i = 0; i < 12; ++i)
        s.projects.append({QStringLiteral("p%1").arg(i), QStringLiteral("/w/p%1").arg(i), {}, {}});
    for (int i = 0; i < 3; ++i)
        s.models.append({QStringLiteral("m%1").arg(i), TokenUsage::Tool::ClaudeCode, {}});
    s.windows.append({TokenUsage::Tool::Codex, now, now + 18000, {}});
    s.week = {TokenUsage::UsageDay{now, {}, {}}};
    const QJsonObject full = usageObject({waiting}, s, now, redact);
    EXPECT_EQ(full.keys(), (QStringList{QStringLiteral("agents"), QStringLiteral("by_folder_7_days"), QStringLiteral("by_model_7_days"),
                                        QStringLiteral("last_7_days"), QStringLiteral("today"), QStringLiteral("windows")}));
    EXPECT_EQ(full.value(QStringLiteral("by_folder_7_days")).toArray().size(), 8);
    EXPECT_EQ(full.value(QStringLiteral("by_model_7_days")).toArray().size(), 3);
    EXPECT_EQ(full.value(QStringLiteral("windows")).toArray().at(0).toObject().value(QStringLiteral("tool")).toString(), QStringLiteral("Codex"));
    EXPECT_EQ(full.value(QStringLiteral("by_model_7_days")).toArray().at(0).toObject().value(QStringLiteral("tool")).toString(),
              QStringLiteral("Claude Code"));
    const auto text = jsonText(full);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, jq(*text));
}

TEST(AIUsage, WorkingAgentsComeFirstThenTheOldest)
{
    QList<AgentProcess> list{agent(1, false, 100, 100), agent(2, true, 200), agent(3, true, 150), agent(4, false, 50, 50)};
    CodingAgentMonitor::sortAgents(list);
    QList<std::int32_t> pids;
    for (const auto &a : list)
        pids.append(a.pid);
    EXPECT_EQ(pids, (QList<std::int32_t>{3, 2, 4, 1}));
}

// A Claude Code of the test: it writes one real-shaped assistant turn into the private HOME's
// session log of its working folder, then waits as the real one does.
// A stand-in Claude Code that writes a session and sleeps; with `ignoreTerm` it ignores SIGTERM.
void addFakeClaude(FakePrograms &fakes, bool ignoreTerm = false)
{
    const QString versions = fakes.folder() + QStringLiteral("/share/claude/versions");
    QDir().mkpath(versions);
    QFile::copy(QStringLiteral("/bin/sleep"), versions + QStringLiteral("/2.0.0"));
    QFile::setPermissions(versions + QStringLiteral("/2.0.0"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    fakes.add(QStringLiteral("claude"),
              "key=$(pwd | sed 's/[^A-Za-z0-9]/-/g')\n"
              "dir=\"$HOME/.claude/projects/$key\"\n"
              "mkdir -p \"$dir\"\n"
              "now=$(date -u +%Y-%m-%dT%H:%M:%S.000Z)\n"
              "printf '%s\\n' '{\"type\":\"user\",\"cwd\":\"'\"$(pwd)\"'\",\"timestamp\":\"'\"$now\"'\",\"message\":{\"role\":\"user\",\"content\":\"hi\"}}' >> \"$dir/session.jsonl\"\n"
              "printf '%s\\n' '{\"type\":\"assistant\",\"cwd\":\"'\"$(pwd)\"'\",\"timestamp\":\"'\"$now\"'\",\"requestId\":\"req_1\",\"message\":{\"id\":\"msg_1\",\"model\":\"claude-sonnet-4-5-20250929\",\"role\":\"assistant\",\"usage\":{\"input_tokens\":1200,\"cache_creation_input_tokens\":0,\"cache_read_input_tokens\":30000,\"output_tokens\":345}}}' >> \"$dir/session.jsonl\"\n"
              + QByteArray(ignoreTerm ? "trap '' TERM\n" : "") +
              "exec \"" + versions.toUtf8() + "/2.0.0\" 60\n");
}

TEST(AIUsage, TheToolThroughTheRegistryReportsAFakeClaudeCodeAndItsTokens)
{
    FakePrograms fakes;
    addFakeClaude(fakes);
    TempFolder home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    TempFolder project;
    QProcess claude;
    claude.setWorkingDirectory(project.path());
    claude.start(QStringLiteral("claude"), {});
    ASSERT_TRUE(claude.waitForStarted());
    const QString log = home.path() + QStringLiteral("/.claude/projects/") + AgentWatch::projectKey(QFileInfo(project.path()).canonicalFilePath()) +
                        QStringLiteral("/session.jsonl");
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(log).size() > 300; })) << log.toStdString();

    MacHistory history(std::nullopt);
    MacMonitor::Services services;
    services.history = &history;
    MacMonitor monitor(services);
    CodingAgentMonitor::Services agentServices;
    agentServices.home = home.path();
    agentServices.secondScanAfter = std::chrono::milliseconds(200);
    CodingAgentMonitor agents(monitor, agentServices);
    const ToolRegistry registry({std::make_shared<AIUsageTool>(agents, Redact{})}, ToolRegistry::Connection::Local, {});
    auto context = std::make_shared<FakeToolContext>();
    const ToolReply reply = await(registry.run(QStringLiteral("ai_usage"), ToolArguments{}, context));
    qputenv("HOME", oldHome);
    claude.kill();
    claude.waitForFinished();
    ASSERT_FALSE(reply.isError) << reply.text.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(reply.text.toUtf8()).object();
    bool found = false;
    for (const QJsonValue &a : o.value(QStringLiteral("agents")).toArray()) {
        if (a.toObject().value(QStringLiteral("folder")).toString() == QFileInfo(project.path()).fileName())
            found = a.toObject().value(QStringLiteral("kind")).toString() == QStringLiteral("Claude Code");
    }
    EXPECT_TRUE(found) << reply.text.toStdString();
    const QJsonObject today = o.value(QStringLiteral("today")).toObject();
    EXPECT_EQ(today.value(QStringLiteral("total")).toInteger(), 1200 + 30000 + 345) << reply.text.toStdString();
    EXPECT_EQ(today.value(QStringLiteral("messages")).toInteger(), 1);
    // sonnet 4.5: 1,200 × 3 + 345 × 15 + 30,000 × 0.3 per million
    EXPECT_DOUBLE_EQ(today.value(QStringLiteral("api_equivalent_usd")).toDouble(), 0.02);
    const QJsonArray folders = o.value(QStringLiteral("by_folder_7_days")).toArray();
    ASSERT_EQ(folders.size(), 1);
    EXPECT_EQ(folders[0].toObject().value(QStringLiteral("folder")).toString(), QFileInfo(project.path()).fileName());
    EXPECT_EQ(o.value(QStringLiteral("windows")).toArray().size(), 1);
    EXPECT_EQ(reply.text, jq(reply.text));
}

// Stopping an agent of the list ends it, and the scan after it no longer lists it.
TEST(CodingAgentMonitorTest, AStoppedAgentLeavesTheList)
{
    FakePrograms fakes;
    addFakeClaude(fakes);
    TempFolder home;
    TempFolder project;
    QProcess claude;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    claude.setProcessEnvironment(environment);
    claude.setWorkingDirectory(project.path());
    claude.start(QStringLiteral("claude"), {});
    ASSERT_TRUE(claude.waitForStarted());
    MacHistory history(std::nullopt);
    MacMonitor::Services services;
    services.history = &history;
    MacMonitor monitor(services);
    CodingAgentMonitor::Services agentServices;
    agentServices.home = home.path();
    agentServices.secondScanAfter = std::chrono::milliseconds(0);
    CodingAgentMonitor agents(monitor, agentServices);
    const auto ours = [&]() -> std::optional<AgentProcess> {
        for (const AgentProcess &a : agents.agents()) {
            if (a.pid == claude.processId())
                return a;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(waitUntil([&] {
        await(agents.scanAgents());
        return ours().has_value();
    }));
    await(agents.stopAgent(*ours()));
    EXPECT_TRUE(claude.state() == QProcess::NotRunning || claude.waitForFinished(5000));
    EXPECT_EQ(claude.exitStatus(), QProcess::CrashExit); // ended by its signal
    EXPECT_FALSE(ours().has_value());
}

// A stop says how it went: an agent that ignores SIGTERM is still running after the wait (and
// still listed); forced, it ends and leaves the list; an agent whose pid is another process now
// is never signalled.
TEST(CodingAgentMonitorTest, AStopSaysWhetherTheAgentWent)
{
    FakePrograms fakes;
    addFakeClaude(fakes, true);
    TempFolder home;
    TempFolder project;
    QProcess claude;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    claude.setProcessEnvironment(environment);
    claude.setWorkingDirectory(project.path());
    claude.start(QStringLiteral("claude"), {});
    ASSERT_TRUE(claude.waitForStarted());
    MacHistory history(std::nullopt);
    MacMonitor::Services services;
    services.history = &history;
    MacMonitor monitor(services);
    CodingAgentMonitor::Services agentServices;
    agentServices.home = home.path();
    agentServices.secondScanAfter = std::chrono::milliseconds(0);
    agentServices.stopWait = std::chrono::milliseconds(800);
    CodingAgentMonitor agents(monitor, agentServices);
    const auto ours = [&]() -> std::optional<AgentProcess> {
        for (const AgentProcess &a : agents.agents()) {
            if (a.pid == claude.processId())
                return a;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(waitUntil([&] {
        await(agents.scanAgents());
        return ours().has_value();
    }));
    AgentProcess other = *ours();
    other.started += 5; // the pid started again since the scan
    EXPECT_EQ(await(agents.stopAgent(other)), StopResult::NotSent);
    EXPECT_EQ(await(agents.stopAgent(*ours())), StopResult::StillRunning);
    EXPECT_EQ(claude.state(), QProcess::Running);
    EXPECT_TRUE(ours().has_value());
    EXPECT_EQ(await(agents.stopAgent(*ours(), true)), StopResult::Ended);
    EXPECT_TRUE(claude.state() == QProcess::NotRunning || claude.waitForFinished(5000));
    EXPECT_FALSE(ours().has_value());
}

TEST(CodingAgentMonitorTest, OnlyAWatchedMonitorScansOnItsOwn)
{
    MacHistory history(std::nullopt);
    MacMonitor::Services services;
    services.history = &history;
    MacMonitor monitor(services);
    TempFolder home;
    CodingAgentMonitor::Services agentServices;
    agentServices.home = home.path();
    CodingAgentMonitor agents(monitor, agentServices);
    MacSnapshot first;
    first.at = QDateTime::currentDateTime();
    monitor.take(first);
    QCoreApplication::processEvents();
    EXPECT_FALSE(agents.scanned());
    EXPECT_FALSE(agents.tokens().has_value());
    monitor.watch();
    MacSnapshot second;
    second.at = first.at.addSecs(3);
    monitor.take(second);
    ASSERT_TRUE(waitUntil([&] { return agents.scanned() && agents.tokens().has_value(); }));
    monitor.unwatch();
}

TEST(CodingAgentMonitorTest, FreshValuesAreKeptUntilTheyAreOld)
{
    MacHistory history(std::nullopt);
    MacMonitor::Services services;
    services.history = &history;
    MacMonitor monitor(services);
    TempFolder home;
    double boot = 1000;
    CodingAgentMonitor::Services agentServices;
    agentServices.home = home.path();
    agentServices.bootClock = [&] { return boot; };
    agentServices.secondScanAfter = std::chrono::milliseconds(0);
    CodingAgentMonitor agents(monitor, agentServices);
    int scans = 0, reads = 0;
    QObject::connect(&agents, &CodingAgentMonitor::agentsChanged, [&] { ++scans; });
    QObject::connect(&agents, &CodingAgentMonitor::tokensChanged, [&] { ++reads; });
    await(agents.freshAgents());
    EXPECT_EQ(scans, 2); // twice, so CPU figures are known
    boot += 9;
    await(agents.freshAgents());
    EXPECT_EQ(scans, 2);
    boot += 1;
    await(agents.freshAgents());
    EXPECT_EQ(scans, 4);
    ASSERT_TRUE(await(agents.freshTokens()).has_value());
    boot += 29;
    await(agents.freshTokens());
    EXPECT_EQ(reads, 1);
    boot += 1;
    await(agents.freshTokens());
    EXPECT_EQ(reads, 2);
}

QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The card on the real computer page over a monitor whose tokens were read from a real-shaped
// log, in the light and the dark look.
TEST(CodingAgentsCardView, ShowsTheTokensOnTheComputerPageInTheLightAndTheDarkLook)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    TempFolder home;
    home.write(QStringLiteral(".claude/projects/-w-site/s.jsonl"),
               QByteArray(R"({"type":"assistant","cwd":"/w/site","timestamp":")") +
                   QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8() +
                   R"(","message":{"id":"m1","model":"claude-opus-4-5","usage":{"input_tokens":1500000,"output_tokens":20000}}})" + "\n");
    MacHistory history(std::nullopt);
    MacMonitor::Services services;
    services.history = &history;
    MacMonitor monitor(services);
    // No processes: an agent running on the machine the test runs on must not fill the card.
    TempFolder noProcesses;
    CodingAgentMonitor::Services agentServices;
    agentServices.home = home.path();
    agentServices.proc = ProcSource(noProcesses.path(), noProcesses.path());
    CodingAgentMonitor agents(monitor, agentServices);
    await(agents.readTokens());
    await(agents.scanAgents());
    CodingAgentsCard model(agents);
    MonitorPage::Services pageServices;
    pageServices.monitor = &monitor;
    MonitorPage page(pageServices);
    MacSnapshot s;
    s.at = QDateTime::currentDateTime();
    s.cores = {0.2};
    s.memoryTotal = 16ULL << 30;
    monitor.take(s);
    FakeAppearanceSettings appearance;
    UiServices::instance().setAppearance(&appearance);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        appearance.setColorScheme(dark ? AppearanceSettings::ColorScheme::PreferDark : AppearanceSettings::ColorScheme::PreferLight);
        QQmlEngine engine;
        prepareMonitorPage(engine);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Monitor/MonitorPage.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        QQuickWindow window;
        window.resize(1200, 2200);
        std::unique_ptr<QObject> made(component.createWithInitialProperties(
            {{QStringLiteral("monitor"), QVariant::fromValue<QObject *>(&page)}, {QStringLiteral("agents"), QVariant::fromValue<QObject *>(&model)}}));
        ASSERT_TRUE(made) << component.errorString().toStdString();
        auto *item = qobject_cast<QQuickItem *>(made.get());
        item->setParentItem(window.contentItem());
        item->setSize(QSizeF(1200, 2200));
        window.show();
        QQuickItem *today = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            today = findItem(item, QStringLiteral("tokensToday"));
            return today && today->isVisible() && today->property("text").toString() == QStringLiteral("1.5M");
        }));
        QQuickItem *folder = findItem(item, QStringLiteral("projectRow"));
        ASSERT_TRUE(folder);
        EXPECT_TRUE(folder->property("text").toString().startsWith(QStringLiteral("site   1.5M   $8.00"))) << folder->property("text").toString().toStdString();
        EXPECT_TRUE(findItem(item, QStringLiteral("agentsEmpty"))->isVisible());
        QImage picture;
        ASSERT_TRUE(waitUntil([&] {
            picture = window.grabWindow();
            return !picture.isNull();
        }));
        picture.save(QStringLiteral("/tmp/codingagents-card-%1.png").arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
        // Today's figure is drawn in its words' colour.
        const QColor ink = today->property("color").value<QColor>();
        const QRect area = today->mapRectToScene(QRectF(0, 0, today->width(), today->height())).toAlignedRect() & picture.rect();
        int inked = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor p = picture.pixelColor(x, y);
                inked += std::abs(p.red() - ink.red()) + std::abs(p.green() - ink.green()) + std::abs(p.blue() - ink.blue()) <= 12;
            }
        }
        EXPECT_GT(inked, 20);
    }
    UiServices::instance().setAppearance(nullptr);
}

} // namespace
} // namespace mivel::test
