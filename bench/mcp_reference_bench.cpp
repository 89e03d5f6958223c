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
//    Its calls take turns with echo calls to a reference server of its own, 50 of each per
//    iteration (which goes first alternates), and the targets are that server's figures: both
//    meet the same load on a shared machine, where figures taken one after the other don't.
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
#include "privatehome.h"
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
constexpr int kTurnCalls = 50; // calls to one server before the other's turn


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
    (void)roundTrips(state, reference, QStringLiteral("echo"), {{QStringLiteral("message"), QStringLiteral("hello")}},
                     "Echo: hello", 1);
}

// A fresh home for this process and the bridges it starts: the fact and activity files must not
// be opened before the environment points there.
using Home = bench::FreshHome;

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
    StdioServer reference({QByteArray(MIVEL_NODE), QByteArray(MIVEL_REFERENCE_SERVER), QByteArray("stdio")});
    if (!reference.initialize()) {
        state.SkipWithError("the reference server didn't answer initialize");
        return;
    }
    const QJsonObject hello{{QStringLiteral("message"), QStringLiteral("hello")}};
    // 1,000 logged calls first: from here on every call adds to a full log. The reference warms up
    // alongside.
    for (int i = 0; i < kLoggedCalls; ++i) {
        (void)mivel.exchange(call(100000 + i, QStringLiteral("list_facts")), 100000 + i);
        if (i < 200)
            (void)reference.exchange(call(100000 + i, QStringLiteral("echo"), hello), 100000 + i);
    }
    if (app.log->entries().size() < std::min<qsizetype>(kLoggedCalls, ActivityLog::kMaxEntries)) {
        state.SkipWithError("the calls weren't logged");
        return;
    }
    std::vector<double> micros;
    std::vector<double> referenceMicros;
    const auto timed = [&state](StdioServer &server, const QByteArray &line, int id, const QByteArray &mustContain,
                                std::vector<double> &into) {
        const auto start = Clock::now();
        const QByteArray reply = server.exchange(line, id);
        into.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        if (reply.contains(mustContain) && !reply.contains("\"isError\":true"))
            return true;
        state.SkipWithError(("wrong reply: " + reply.left(300)).constData());
        return false;
    };
    // Calls one after the other to one server, as a client sends them: taking turns call by call
    // would measure two servers woken from sleep each time.
    const auto block = [&](bool ours, int firstId) {
        for (int id = firstId; id < firstId + kTurnCalls; ++id)
            if (!(ours ? timed(mivel, call(id, QStringLiteral("list_facts")), id, "fact number", micros)
                       : timed(reference, call(id, QStringLiteral("echo"), hello), id, "Echo: hello", referenceMicros)))
                return false;
        return true;
    };
    int turn = 0;
    for (auto _ : state) {
        const bool oursFirst = turn % 2 == 0;
        const int firstId = 1 + turn * kTurnCalls;
        if (!block(oursFirst, firstId) || !block(!oursFirst, firstId))
            break;
        ++turn;
    }
    if (!micros.empty() && !referenceMicros.empty()) {
        const double referenceP50 = percentile(referenceMicros, 0.50);
        const double referenceP95 = percentile(referenceMicros, 0.95);
        state.counters["p50_us"] = percentile(micros, 0.50);
        state.counters["p95_us"] = percentile(micros, 0.95);
        state.counters["ref_p50_us"] = referenceP50;
        state.counters["ref_p95_us"] = referenceP95;
        state.counters["x_ref_p50"] = percentile(micros, 0.50) / referenceP50;
        state.counters["x_ref_p95"] = percentile(micros, 0.95) / referenceP95;
        mivel::bench::setTarget(state, "p50_us", referenceP50);
        mivel::bench::setTarget(state, "p95_us", referenceP95);
    }
    state.counters["log_entries"] = double(app.log->entries().size());
    if (!app.log->flush())
        state.SkipWithError("the log couldn't be written");
}

BENCHMARK(BM_ReferenceEcho)->Name("Reference/Echo")->Iterations(2000)->Unit(benchmark::kMicrosecond);
// 40 turns of 50 calls to each server: 2,000 calls each.
BENCHMARK(BM_MivelMcpListFactsFullLog)->Name("MivelMcp/ListFactsFullLog")->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace
