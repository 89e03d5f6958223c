// An outside AI app's call through `mivel --mcp` against the reference MCP server, with one and the
// same client: this program, which starts each server as an MCP client does (standard input and
// output over pipes), says "initialize" and "notifications/initialized", then sends one
// "tools/call" at a time and waits for its reply.
//
//  - Reference/Echo: the reference server (@modelcontextprotocol/server-everything, the SDK's own
//    McpServer, run by node over stdio) answering its "echo" tool;
//  - MivelMcp/ListFactsFullLog: `mivel --mcp` to the app's tool socket, "list_facts" after 1,000
//    logged calls, so every call adds to a full "activity.json" (target: p50 and p95 at most the
//    reference echo's, the program exits 1 above them; the ratios are `x_ref_p50` and `x_ref_p95`).
//
// The app's side is the tool socket as the app serves it (on a thread of its own with its event
// loop, with the fact tools, the activity log and sharing on), at the path `mivel --mcp` computes
// from the environment. p50 and p95 are counters (microseconds).
#include "agent/chat/activitylog.h"
#include "mcp/facts.h"
#include "mcp/facttools.h"
#include "mcp/toolsocket.h"
#include "mcp/unixsocket.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "benchmain.h"
#include "lineio.h"
#include "stdioserver.h"
#include "toolsocketfixture.h"

extern char **environ;

namespace {

using mivel::bench::StdioServer;

using mivel::bench::EchoTool;
using mivel::bench::Lines;
using mivel::bench::percentile;
using mivel::bench::request;
using mivel::bench::ToolSocketServer;
using mivel::bench::writeAll;

using namespace mivel;
using Clock = std::chrono::steady_clock;

constexpr int kLoggedCalls = 1000;


QByteArray call(int id, const QString &tool, const QJsonObject &arguments = {})
{
    return request(id, "tools/call", QJsonObject{{QStringLiteral("name"), tool}, {QStringLiteral("arguments"), arguments}});
}

// `iterations` calls of `line` (ids from `firstId` on); the round trips in microseconds.
std::vector<double> roundTrips(benchmark::State &state, StdioServer &server, const QString &tool,
                               const QJsonObject &arguments, const QByteArray &mustContain, int firstId)
{
    std::vector<double> micros;
    int id = firstId;
    for (auto _ : state) {
        const QByteArray line = call(id, tool, arguments);
        const auto start = Clock::now();
        const QByteArray reply = server.exchange(line, id);
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        ++id;
        if (!reply.contains(mustContain) || reply.contains("\"isError\":true")) {
            state.SkipWithError(("wrong reply: " + reply.left(300)).constData());
            break;
        }
    }
    if (!micros.empty()) {
        state.counters["p50_us"] = percentile(micros, 0.50);
        state.counters["p95_us"] = percentile(micros, 0.95);
    }
    return micros;
}

double g_referenceP50 = 0; // set by Reference/Echo, which runs first
double g_referenceP95 = 0;

void BM_ReferenceEcho(benchmark::State &state)
{
    StdioServer reference({QByteArray(MIVEL_NODE), QByteArray(MIVEL_REFERENCE_SERVER), QByteArray("stdio")});
    if (!reference.initialize()) {
        state.SkipWithError("the reference server didn't answer initialize");
        return;
    }
    // Warm up as the other case does: the first calls pay for the server's first run of the code.
    for (int i = 0; i < 200; ++i)
        (void)reference.exchange(call(100000 + i, QStringLiteral("echo"), {{QStringLiteral("message"), QStringLiteral("hello")}}),
                                 100000 + i);
    const auto micros = roundTrips(state, reference, QStringLiteral("echo"),
                                   {{QStringLiteral("message"), QStringLiteral("hello")}}, "Echo: hello", 1);
    if (!micros.empty()) {
        g_referenceP50 = percentile(micros, 0.50);
        g_referenceP95 = percentile(micros, 0.95);
    }
}

// A fresh folder that the environment's folders point into, for this process and the bridges it
// starts. Made before anything else of the app's side: the app's folders are read once per process,
// so the fact and activity files must not be opened before the environment points here.
struct Home {
    Home()
    {
        for (const char *sub : {"data", "config", "run"})
            QDir(folder.path()).mkpath(QLatin1String(sub));
        QFile::setPermissions(folder.filePath(QStringLiteral("run")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("HOME", folder.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", folder.filePath(QStringLiteral("run")).toLocal8Bit());
    }
    QTemporaryDir folder;
};

// The app's tool socket where `mivel --mcp` looks for it.
struct App : Home {
    App()
        : facts(folder.filePath(QStringLiteral("facts.json")))
        , log(std::make_shared<ActivityLog>(folder.filePath(QLatin1String(ActivityLog::kFileName))))
    {
        const auto path = toolSocketPath();
        if (!path)
            qFatal("%s", qPrintable(path.error()));
        server.at = *path;
        server.settings.setValue(QLatin1String(kSharingSetting), true);
        (void)facts.locked([](Facts::Held &held) { return held.save(bench::someFacts()); });
        ToolRegistry::Services services;
        services.activityLog = log;
        server.start({std::make_shared<EchoTool>(), std::make_shared<ListFacts>(facts)}, services);
    }

    Facts facts;
    std::shared_ptr<ActivityLog> log;
    ToolSocketServer server;
};

void BM_MivelMcpListFactsFullLog(benchmark::State &state)
{
    static App app;
    StdioServer mivel({QByteArray(MIVEL_BINARY), QByteArray("--mcp")});
    if (!mivel.initialize()) {
        state.SkipWithError("mivel --mcp didn't answer initialize");
        return;
    }
    // 1,000 logged calls first: from here on every call adds to a full log.
    for (int i = 0; i < kLoggedCalls; ++i)
        (void)mivel.exchange(call(100000 + i, QStringLiteral("list_facts")), 100000 + i);
    if (app.log->entries().size() < std::min<qsizetype>(kLoggedCalls, ActivityLog::kMaxEntries)) {
        state.SkipWithError("the calls weren't logged");
        return;
    }
    const auto micros = roundTrips(state, mivel, QStringLiteral("list_facts"), {}, "fact number", 1);
    if (!micros.empty() && g_referenceP50 > 0) {
        state.counters["x_ref_p50"] = percentile(micros, 0.50) / g_referenceP50;
        state.counters["x_ref_p95"] = percentile(micros, 0.95) / g_referenceP95;
        mivel::bench::setTarget(state, "p50_us", g_referenceP50);
        mivel::bench::setTarget(state, "p95_us", g_referenceP95);
    }
    state.counters["log_entries"] = double(app.log->entries().size());
    if (!app.log->flush())
        state.SkipWithError("the log couldn't be written");
}

BENCHMARK(BM_ReferenceEcho)->Name("Reference/Echo")->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MivelMcpListFactsFullLog)->Name("MivelMcp/ListFactsFullLog")->Iterations(2000)->Unit(benchmark::kMicrosecond);

} // namespace
