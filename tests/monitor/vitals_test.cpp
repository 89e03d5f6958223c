// The "mac_vitals" reply: its figures and edges, and that its text is what `jq -S -c .` makes of
// it (keys sorted at every level, one line, "/" not escaped); and one call through a monitor over
// a synthetic /proc tree.
#include "monitor/devservers.h"
#include "monitor/macmonitor.h"
#include "monitor/macvitalstool.h"

#include "../agent/tooltestsupport.h"
#include "app/jsontext.h"
#include "proctree.h"
#include "support/coro.h"
#include "support/wait.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

AppUsage app(const QString &id, double cpu, std::uint64_t memory, int pids = 1)
{
    AppUsage a;
    a.id = a.name = id;
    a.cpu = cpu;
    a.memory = memory;
    for (int i = 0; i < pids; ++i)
        a.pids.append(100 + i);
    return a;
}

QString jq(const QString &text)
{
    QProcess process;
    process.start(QStringLiteral("jq"), {QStringLiteral("-S"), QStringLiteral("-c"), QStringLiteral(".")});
    process.waitForStarted();
    process.write(text.toUtf8());
    process.closeWriteChannel();
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(MacVitals, FiguresAndEdges)
{
    MacSnapshot s;
    s.cpu = 0.456;
    s.cores = {0.4, 0.5};
    s.memoryTotal = 17'179'869'184ULL;
    s.diskFree = 1'999'999'999LL;
    s.diskTotal = 500'000'000'000LL;
    s.thermal = Thermal::Serious;
    for (int i = 0; i < 20; ++i)
        s.apps.append(app(QStringLiteral("app/%1").arg(i), 20 - i, std::uint64_t(i) * 1'000'000, i == 0 ? 14 : 1));
    s.apps[0].cpu = 12.34;
    s.awake = {{7, QStringLiteral("player"), QStringLiteral("PreventSystemSleep"), {}, {}},
               {7, QStringLiteral("player"), QStringLiteral("PreventUserIdleSleep"), QStringLiteral("video"), {}},
               {8, QStringLiteral("updater"), QStringLiteral("DelaySleep"), {}, {}}};
    const QJsonObject o = vitalsObject(s, {QStringLiteral("app/3")});
    EXPECT_EQ(o.value(QStringLiteral("cpu_percent")).toInt(), 46);
    EXPECT_EQ(o.value(QStringLiteral("cores")).toInt(), 2);
    EXPECT_EQ(o.value(QStringLiteral("memory_total")).toString(), QStringLiteral("16.0 GB")); // a memory GB is 2^30 bytes
    EXPECT_EQ(o.value(QStringLiteral("gpu_percent")).toInt(), -1);
    EXPECT_EQ(o.value(QStringLiteral("disk_free_gb")).toInt(), 1);
    EXPECT_EQ(o.value(QStringLiteral("thermal")).toString(), QStringLiteral("serious"));
    EXPECT_FALSE(o.contains(QStringLiteral("battery")));
    EXPECT_EQ(o.value(QStringLiteral("servers")).toArray(), QJsonArray{});
    EXPECT_EQ(o.value(QStringLiteral("keeping_awake")).toArray(), QJsonArray{QStringLiteral("player")});
    const QJsonArray byCpu = o.value(QStringLiteral("top_by_cpu")).toArray();
    const QJsonArray byMemory = o.value(QStringLiteral("top_by_memory")).toArray();
    ASSERT_EQ(byCpu.size(), 8);
    ASSERT_EQ(byMemory.size(), 8);
    EXPECT_EQ(byMemory.first().toObject().value(QStringLiteral("name")).toString(), QStringLiteral("app/19"));
    const QJsonObject first = byCpu.first().toObject();
    EXPECT_EQ(first.value(QStringLiteral("name")).toString(), QStringLiteral("app/1"));
    bool sawIdle = false;
    for (const QJsonValue &v : byCpu) {
        const QJsonObject e = v.toObject();
        if (e.value(QStringLiteral("name")).toString() == QLatin1String("app/0")) {
            EXPECT_DOUBLE_EQ(e.value(QStringLiteral("cpu_percent")).toDouble(), 12.3);
            EXPECT_EQ(e.value(QStringLiteral("processes")).toInt(), 14);
        }
        if (e.value(QStringLiteral("name")).toString() == QLatin1String("app/3"))
            sawIdle = e.value(QStringLiteral("idle_in_background")).toBool();
    }
    EXPECT_TRUE(sawIdle);
    // An app's traffic, received and sent together, as a rate.
    const struct {
        double in, out;
        const char *text;
    } rates[] = {{0, 0, "0 KB/s"}, {0.4, 0.4, "0 KB/s"}, {1'200'000, 34'000, "1.2 MB/s"}, {0, 999, "999 bytes/s"}};
    for (const auto &r : rates) {
        MacSnapshot one = s;
        one.apps = {app(QStringLiteral("talker"), 5, 1, 1)};
        one.apps[0].netIn = r.in;
        one.apps[0].netOut = r.out;
        const QJsonObject entry = vitalsObject(one, {}).value(QStringLiteral("top_by_cpu")).toArray().first().toObject();
        EXPECT_EQ(entry.value(QStringLiteral("network_per_s")).toString(), QLatin1String(r.text)) << r.in << " + " << r.out;
    }

    s.battery = BatteryState{80, false, false, std::nullopt, std::nullopt, std::nullopt, {}, {}};
    const QJsonObject battery = vitalsObject(s, {}).value(QStringLiteral("battery")).toObject();
    EXPECT_EQ(battery.value(QStringLiteral("health_percent")).toInt(), -1);
    EXPECT_EQ(battery.value(QStringLiteral("cycles")).toInt(), -1);
    EXPECT_EQ(battery.value(QStringLiteral("minutes_left")).toInt(), -1);

    const auto text = jsonText(vitalsObject(s, {}));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, jq(*text));
    EXPECT_FALSE(text->contains(QLatin1Char('\n')));
    EXPECT_TRUE(text->startsWith(QStringLiteral("{\"battery\":")));
    EXPECT_TRUE(text->contains(QStringLiteral("\"app/1\"")));
}

TEST(MacVitals, OneCallTakesAFreshSample)
{
    mivel::test::ProcTree tree;
    tree.write(QStringLiteral("proc/stat"), "cpu0 0 0 0 0\n");
    tree.write(QStringLiteral("proc/meminfo"), "MemTotal: 16777216 kB\nMemAvailable: 8388608 kB\n");
    tree.process(10, QStringLiteral("worker"), 0, 0, 5, 2000, QStringLiteral("/opt/worker"));
    MacSampler::Sources sources;
    sources.proc = tree.proc();
    sources.sys = tree.sys();
    // No disk to read: the disk of the machine running the test would add its own finding when it is
    // nearly full.
    sources.disk = tree.sys() + QStringLiteral("/no-disk");
    MacHistory history(std::nullopt);
    MacMonitor::Services services;
    services.sampler = std::make_shared<MacSampler>(sources);
    services.history = &history;
    MacMonitor monitor(services);
    DevServerWatch::Sources none;
    none.proc = tree.proc();
    none.log = [](const QString &) {};
    DevServerWatch servers(none);
    const MacVitalsTool tool(monitor, &servers);
    mivel::test::FakeToolContext context;
    const auto reply = mivel::test::await(tool.run(ToolArguments{}, context));
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->isError);
    EXPECT_TRUE(reply->text.contains(QStringLiteral("\"summary\":\"Running smoothly. 0% CPU, 8.0 GB of 16.0 GB memory. Nothing needs you.\"")))
        << reply->text.toStdString();
    EXPECT_TRUE(reply->text.contains(QStringLiteral("\"name\":\"worker\"")));
    EXPECT_EQ(monitor.recent().size(), 1);
}

TEST(MacVitals, ACallFromAnotherThreadSamplesOnTheMonitorsThread)
{
    mivel::test::ProcTree tree;
    tree.write(QStringLiteral("proc/stat"), "cpu0 0 0 0 0\n");
    MacSampler::Sources sources;
    sources.proc = tree.proc();
    sources.sys = tree.sys();
    MacHistory history(std::nullopt);
    MacMonitor::Services services;
    services.sampler = std::make_shared<MacSampler>(sources);
    services.history = &history;
    MacMonitor monitor(services);
    QList<QThread *> published;
    QObject::connect(&monitor, &MacMonitor::snapshotChanged, [&] { published.append(QThread::currentThread()); });
    DevServerWatch::Sources none;
    none.proc = tree.proc();
    none.log = [](const QString &) {};
    DevServerWatch servers(none);
    const MacVitalsTool tool(monitor, &servers);
    std::optional<std::expected<ToolReply, ToolError>> result;
    std::unique_ptr<QThread> caller(QThread::create([&] {
        mivel::test::FakeToolContext context;
        result = QCoro::waitFor(tool.run(ToolArguments{}, context));
    }));
    caller->start();
    ASSERT_TRUE(mivel::test::waitUntil([&] { return caller->isFinished(); }));
    caller->wait();
    ASSERT_TRUE(result && *result);
    EXPECT_TRUE((*result)->text.contains(QStringLiteral("\"summary\":")));
    ASSERT_EQ(published.size(), 1);
    EXPECT_EQ(published.first(), monitor.thread());
}

TEST(MacVitals, ServerEntriesAndTheirIdleEdges)
{
    MacSnapshot s;
    s.memoryTotal = 1;
    const double now = 100'000;
    const auto server = [now](std::int32_t pid, std::optional<double> idleFor, bool connected = false, bool service = false) {
        DevServer d;
        d.pid = pid;
        d.command = QStringLiteral("node");
        d.project = QStringLiteral("site/") + QString::number(pid);
        d.ports = {3000, 5173};
        d.cpu = 12.34;
        d.connected = connected;
        d.service = service;
        if (idleFor)
            d.idleSince = now - *idleFor;
        return d;
    };
    const QList<DevServer> servers{server(1, 599), server(2, 600), server(3, std::nullopt, true), server(4, 3661, false, true)};
    const QJsonArray list = vitalsObject(s, {}, servers, now).value(QStringLiteral("servers")).toArray();
    ASSERT_EQ(list.size(), 4);
    struct Want {
        bool idle;
        int minutes; // -1: no "idle_minutes"
        bool inUse;
        bool service;
    };
    const Want wants[] = {{false, -1, false, false}, {true, 10, false, false}, {false, -1, true, false}, {true, 61, false, true}};
    for (int i = 0; i < 4; ++i) {
        const QJsonObject e = list[i].toObject();
        EXPECT_EQ(e.value(QStringLiteral("idle")).toBool(), wants[i].idle) << i;
        EXPECT_EQ(e.contains(QStringLiteral("idle_minutes")), wants[i].minutes >= 0) << i;
        if (wants[i].minutes >= 0) {
            EXPECT_EQ(e.value(QStringLiteral("idle_minutes")).toInt(), wants[i].minutes) << i;
        }
        EXPECT_EQ(e.value(QStringLiteral("in_use")).toBool(), wants[i].inUse) << i;
        EXPECT_EQ(e.value(QStringLiteral("service_started_by_systemd")).toBool(), wants[i].service) << i;
        EXPECT_EQ(e.value(QStringLiteral("ports")).toArray(), (QJsonArray{3000, 5173})) << i;
        EXPECT_DOUBLE_EQ(e.value(QStringLiteral("cpu_percent")).toDouble(), 12.3) << i;
    }
    const auto text = jsonText(vitalsObject(s, {}, servers, now));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, jq(*text));
}

TEST(MacVitals, ARealServerInARepositoryIsListed)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")) || QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty())
        GTEST_FAIL() << "needs python3 and git";
    QTemporaryDir home;
    const QString repo = home.path() + QStringLiteral("/shop");
    QProcess::execute(QStringLiteral("git"), {QStringLiteral("init"), QStringLiteral("-q"), repo});
    QProcess python;
    python.setWorkingDirectory(repo);
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                                                     QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1")});
    int port = 0;
    QByteArray seen;
    for (int i = 0; i < 100 && port == 0; ++i) {
        python.waitForReadyRead(100);
        seen += python.readAll();
        if (const auto m = QRegularExpression(QStringLiteral("port (\\d+)")).match(QString::fromUtf8(seen)); m.hasMatch())
            port = m.captured(1).toInt();
    }
    ASSERT_GT(port, 0);

    mivel::test::ProcTree tree;
    tree.write(QStringLiteral("proc/stat"), "cpu0 0 0 0 0\n");
    MacSampler::Sources sources;
    sources.proc = tree.proc();
    sources.sys = tree.sys();
    MacHistory history(std::nullopt);
    MacMonitor::Services services;
    services.sampler = std::make_shared<MacSampler>(sources);
    services.history = &history;
    MacMonitor monitor(services);
    DevServerWatch::Sources real = DevServerWatch::systemSources();
    real.home = home.path();
    DevServerWatch servers(real);
    const MacVitalsTool tool(monitor, &servers);
    mivel::test::FakeToolContext context;
    const auto reply = mivel::test::await(tool.run(ToolArguments{}, context));
    ASSERT_TRUE(reply);
    bool listed = false;
    for (const QJsonValue &v : QJsonDocument::fromJson(reply->text.toUtf8()).object().value(QStringLiteral("servers")).toArray()) {
        const QJsonObject e = v.toObject();
        if (e.value(QStringLiteral("ports")).toArray() == QJsonArray{port}) {
            listed = true;
            EXPECT_EQ(e.value(QStringLiteral("project")).toString(), QStringLiteral("shop"));
            EXPECT_EQ(e.value(QStringLiteral("command")).toString(), QStringLiteral("python3"));
            EXPECT_FALSE(e.value(QStringLiteral("in_use")).toBool());
        }
    }
    EXPECT_TRUE(listed) << reply->text.toStdString();
    python.kill();
    python.waitForFinished(3000);
}
