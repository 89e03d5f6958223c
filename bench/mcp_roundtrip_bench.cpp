// The tool socket's hot path: one line in, MCPServer, ToolRegistry::run, one line out.
//
//  - Socket/Ping, Socket/ToolsCall: round trips of "ping" and of a trivial "tools/call" over
//    "mcp.sock" itself (target: p50 under 1 ms);
//  - Bridge/Ping, Bridge/ToolsCall: the same through `mivel --mcp-bridge`, as a coding agent's MCP
//    client sees it (target: p50 under 3 ms);
//  - Bridge/ToolsCall10MB: a tools/call whose argument is 10 MB, through the bridge;
//  - Socket/ConcurrentSlowCalls: 100 calls of a tool that takes 200 ms, sent at once: all answered
//    in about 200 ms (no head-of-line blocking), every line whole (no interleaving);
//  - Reference/Ping: "ping" to the reference MCP server (@modelcontextprotocol/server-everything,
//    run by node over stdio), as an MCP client starts it;
//  - MivelMcp/PingFirstRunWindow, MivelMcp/PingPanel: "ping" through `mivel --mcp` to the real app
//    of a new user (its first-run window showing, with its particle cloud) and of a seasoned one
//    (its panel showing), each in a fresh home with sharing on, offscreen. The app reads the
//    socket on a thread of its own and answers "ping" there; a ping that waited for the main
//    thread would show what holds it in the tail. Its pings take turns with pings to a reference
//    server of its own, in blocks of 50 (target: p50 at most 0.9x and p99 at most 1.0x that
//    server's; the ratios are `x_ref_p50` and `x_ref_p99`).
//
// The server runs on a thread of its own with its event loop, as it does on the app's main
// thread; the client side writes and reads blocking, one request at a time. p50 and p99 are
// reported as counters (microseconds).
#include "agent/tools/mivantool.h"
#include "mcp/mcpserver.h"
#include "mcp/toolsocket.h"
#include "mcp/unixsocket.h"

#include <QCoro/QCoroTimer>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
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
using mivel::bench::request;
using mivel::bench::ToolSocketServer;
using mivel::bench::writeAll;

using namespace mivel;
using Clock = std::chrono::steady_clock;

class Slow final : public MivanTool
{
public:
    Slow()
        : MivanTool(ToolTraits{QStringLiteral("slow"), QStringLiteral("Takes 200 ms."), Risk::Safe, true})
    {
    }
    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments, ToolContext &) const override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(200));
        co_return ToolReply{QStringLiteral("done"), false};
    }
};

// The app's tool socket, served for the life of the process.
ToolSocketServer &server()
{
    static ToolSocketServer s;
    static const bool started = (s.start({std::make_shared<EchoTool>(), std::make_shared<Slow>()}), true);
    (void)started;
    return s;
}

// A peer of the server: the socket itself, or a `mivel --mcp-bridge` child over its pipes.
struct Peer {
    int in = -1;  // we write here
    int out = -1; // we read here
    pid_t child = 0;
    std::unique_ptr<Lines> lines;

    static Peer socket()
    {
        Peer p;
        const auto fd = connectToolSocket(server().path());
        if (!fd)
            qFatal("can't connect to the tool socket");
        p.in = p.out = *fd;
        p.lines = std::make_unique<Lines>(p.out);
        writeAll(p.in, QJsonDocument(QJsonObject{{QStringLiteral("mivan_run"), server().token}}).toJson(QJsonDocument::Compact)
                           + '\n');
        return p;
    }

    static Peer bridge()
    {
        Peer p;
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0)
            qFatal("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        posix_spawn_file_actions_addclose(&actions, toChild[1]);
        posix_spawn_file_actions_addclose(&actions, fromChild[0]);
        const QByteArray program = MIVEL_BINARY;
        const QByteArray socketPath = server().path().toLocal8Bit();
        const QByteArray token = server().token.toLatin1();
        char *argv[] = {const_cast<char *>(program.constData()), const_cast<char *>("--mcp-bridge"),
                        const_cast<char *>(socketPath.constData()), const_cast<char *>(token.constData()), nullptr};
        if (posix_spawn(&p.child, program.constData(), &actions, nullptr, argv, environ) != 0)
            qFatal("can't start %s", program.constData());
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        p.in = toChild[1];
        p.out = fromChild[0];
        p.lines = std::make_unique<Lines>(p.out);
        return p;
    }

    ~Peer()
    {
        if (in >= 0)
            ::close(in);
        if (out >= 0 && out != in)
            ::close(out);
        if (child > 0)
            ::waitpid(child, nullptr, 0);
    }
    Peer() = default;
    Peer(Peer &&o) noexcept
        : in(std::exchange(o.in, -1))
        , out(std::exchange(o.out, -1))
        , child(std::exchange(o.child, 0))
        , lines(std::move(o.lines))
    {
    }
};

QJsonObject echoCall(const QString &text)
{
    return QJsonObject{{QStringLiteral("name"), QStringLiteral("echo")},
                       {QStringLiteral("arguments"), QJsonObject{{QStringLiteral("text"), text}}}};
}

void reportPercentiles(benchmark::State &state, std::vector<double> &micros)
{
    if (micros.empty())
        return;
    state.counters["p50_us"] = mivel::bench::percentile(micros, 0.50);
    state.counters["p99_us"] = mivel::bench::percentile(micros, 0.99);
}

// `p50Target`: the median round trip's target, in microseconds.
void roundTrips(benchmark::State &state, Peer peer, const char *method, const QJsonObject &params, double p50Target)
{
    // One warm-up exchange: the bridge connects and the first line binds the connection.
    writeAll(peer.in, request(0, "ping"));
    peer.lines->next();
    std::vector<double> micros;
    int id = 1;
    for (auto _ : state) {
        const QByteArray line = request(id++, method, params);
        const auto start = Clock::now();
        writeAll(peer.in, line);
        const QByteArray reply = peer.lines->next();
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        if (reply.isEmpty()) {
            state.SkipWithError("the connection ended");
            break;
        }
        benchmark::DoNotOptimize(reply);
    }
    reportPercentiles(state, micros);
    if (!micros.empty())
        mivel::bench::setTarget(state, "p50_us", p50Target);
}

constexpr double kSocketP50TargetUs = 1000;
constexpr double kBridgeP50TargetUs = 3000;

void BM_SocketPing(benchmark::State &state)
{
    roundTrips(state, Peer::socket(), "ping", {}, kSocketP50TargetUs);
}
void BM_SocketToolsCall(benchmark::State &state)
{
    roundTrips(state, Peer::socket(), "tools/call", echoCall(QStringLiteral("hello")), kSocketP50TargetUs);
}
void BM_BridgePing(benchmark::State &state)
{
    roundTrips(state, Peer::bridge(), "ping", {}, kBridgeP50TargetUs);
}
void BM_BridgeToolsCall(benchmark::State &state)
{
    roundTrips(state, Peer::bridge(), "tools/call", echoCall(QStringLiteral("hello")), kBridgeP50TargetUs);
}

void BM_BridgeToolsCall10MB(benchmark::State &state)
{
    Peer peer = Peer::bridge();
    const QByteArray line = request(1, "tools/call", echoCall(QString(10 * 1000 * 1000, QLatin1Char('x'))));
    std::vector<double> micros;
    for (auto _ : state) {
        const auto start = Clock::now();
        writeAll(peer.in, line);
        const QByteArray reply = peer.lines->next();
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        if (!reply.contains("10000000")) {
            state.SkipWithError("wrong reply");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * line.size());
    reportPercentiles(state, micros);
}

void BM_SocketConcurrentSlowCalls(benchmark::State &state)
{
    constexpr int kCalls = 100;
    Peer peer = Peer::socket();
    writeAll(peer.in, request(0, "ping"));
    peer.lines->next();
    int base = 1;
    for (auto _ : state) {
        QByteArray burst;
        for (int i = 0; i < kCalls; ++i)
            burst += request(base + i, "tools/call", QJsonObject{{QStringLiteral("name"), QStringLiteral("slow")}});
        const auto start = Clock::now();
        writeAll(peer.in, burst);
        QSet<int> ids;
        int whole = 0;
        for (int i = 0; i < kCalls; ++i) {
            const QJsonObject reply = QJsonDocument::fromJson(peer.lines->next()).object();
            if (reply.value(QLatin1String("result")).toObject().value(QLatin1String("content")).isArray())
                ++whole;
            ids.insert(reply.value(QLatin1String("id")).toInt());
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        state.counters["all_answered_ms"] = ms;
        state.counters["whole_lines"] = whole;
        state.counters["distinct_ids"] = double(ids.size());
        base += kCalls;
    }
}


// One ping after another, after `warmUp` untimed ones; the round trips in microseconds.
std::vector<double> pings(benchmark::State &state, StdioServer &server, int warmUp)
{
    int id = 1;
    for (int i = 0; i < warmUp; ++i, ++id)
        (void)server.exchange(request(id, "ping"), id);
    std::vector<double> micros;
    for (auto _ : state) {
        const QByteArray line = request(id, "ping");
        const auto start = Clock::now();
        const QByteArray reply = server.exchange(line, id);
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        ++id;
        if (!reply.contains("\"result\"")) {
            state.SkipWithError(("wrong reply: " + reply.left(300)).constData());
            break;
        }
    }
    reportPercentiles(state, micros);
    return micros;
}

constexpr int kPingWarmUp = 300;
constexpr int kTurnPings = 50; // pings to one server before the other's turn

void BM_ReferencePing(benchmark::State &state)
{
    StdioServer reference({QByteArray(MIVEL_NODE), QByteArray(MIVEL_REFERENCE_SERVER), QByteArray("stdio")});
    if (!reference.initialize()) {
        state.SkipWithError("the reference server didn't answer initialize");
        return;
    }
    (void)pings(state, reference, kPingWarmUp);
}
// The real app, started as the user starts it, in a fresh home with sharing on; the environment
// of this process points into that home, for the app and the `mivel --mcp` started after it.
class RealApp
{
public:
    explicit RealApp(bool firstRunDone)
    {
        for (const char *sub : {"home", "data", "config/Mivan", "cache", "run"})
            QDir(m_root.path()).mkpath(QLatin1String(sub));
        QFile::setPermissions(m_root.filePath(QStringLiteral("run")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile settings(m_root.filePath(QStringLiteral("config/Mivan/com.daliq.mivan.assistant.json")));
        if (!settings.open(QIODevice::WriteOnly))
            qFatal("can't write the settings");
        settings.write(firstRunDone ? R"({"ext.enabled": true, "onboarding.skipped": true, "understanding.consent": "no"})"
                                    : R"({"ext.enabled": true})");
        settings.close();
        qputenv("HOME", m_root.filePath(QStringLiteral("home")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", m_root.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_root.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", m_root.filePath(QStringLiteral("cache")).toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", m_root.filePath(QStringLiteral("run")).toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qunsetenv("MIVEL_TEST_HOST");
        // Where the app makes its socket (toolSocketPath() keeps the first home this process saw).
        const auto path = chooseToolSocketPath(m_root.filePath(QStringLiteral("data/Mivan")),
                                               m_root.filePath(QStringLiteral("run")), QStringLiteral("mivan"));
        if (!path)
            qFatal("%s", qPrintable(path.error()));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        char *argv[] = {const_cast<char *>(MIVEL_BINARY), nullptr};
        if (posix_spawn(&m_child, MIVEL_BINARY, &actions, nullptr, argv, environ) != 0)
            qFatal("can't start %s", MIVEL_BINARY);
        posix_spawn_file_actions_destroy(&actions);
        // Up once its tool socket answers; then a few seconds for its start-up work to settle.
        for (int i = 0; i < 300 && !m_up; ++i) {
            if (const auto fd = connectToolSocket(*path)) {
                ::close(*fd);
                m_up = true;
            } else {
                ::usleep(100 * 1000);
            }
        }
        if (m_up)
            ::sleep(3);
    }
    ~RealApp()
    {
        ::kill(m_child, SIGTERM);
        ::waitpid(m_child, nullptr, 0);
    }
    RealApp(const RealApp &) = delete;
    RealApp &operator=(const RealApp &) = delete;
    [[nodiscard]] bool up() const { return m_up; }

private:
    QTemporaryDir m_root;
    pid_t m_child = 0;
    bool m_up = false;
};

// Pings through `mivel --mcp` to the app, taking turns with pings to a reference server of
// their own: blocks of kTurnPings to one, then to the other (which goes first alternates), so
// that both meet the same load on a shared machine. One block per iteration of each.
void mivelPings(benchmark::State &state, bool firstRunDone)
{
    const RealApp app(firstRunDone);
    if (!app.up()) {
        state.SkipWithError("the app's tool socket never answered");
        return;
    }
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
    int id = 1;
    for (int i = 0; i < kPingWarmUp; ++i, ++id) {
        (void)mivel.exchange(request(id, "ping"), id);
        (void)reference.exchange(request(id, "ping"), id);
    }
    std::vector<double> micros;
    std::vector<double> referenceMicros;
    const auto block = [&](StdioServer &server, std::vector<double> &into) {
        for (int i = 0; i < kTurnPings; ++i, ++id) {
            const QByteArray line = request(id, "ping");
            const auto start = Clock::now();
            const QByteArray reply = server.exchange(line, id);
            into.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            if (!reply.contains("\"result\"")) {
                state.SkipWithError(("wrong reply: " + reply.left(300)).constData());
                return false;
            }
        }
        return true;
    };
    int turn = 0;
    for (auto _ : state) {
        const bool oursFirst = turn++ % 2 == 0;
        if (!block(oursFirst ? mivel : reference, oursFirst ? micros : referenceMicros)
            || !block(oursFirst ? reference : mivel, oursFirst ? referenceMicros : micros))
            break;
    }
    if (micros.empty() || referenceMicros.empty())
        return;
    reportPercentiles(state, micros);
    const double referenceP50 = mivel::bench::percentile(referenceMicros, 0.50);
    const double referenceP99 = mivel::bench::percentile(referenceMicros, 0.99);
    state.counters["ref_p50_us"] = referenceP50;
    state.counters["ref_p99_us"] = referenceP99;
    state.counters["x_ref_p50"] = mivel::bench::percentile(micros, 0.50) / referenceP50;
    state.counters["x_ref_p99"] = mivel::bench::percentile(micros, 0.99) / referenceP99;
    mivel::bench::setTarget(state, "p50_us", 0.9 * referenceP50);
    mivel::bench::setTarget(state, "p99_us", referenceP99);
}

void BM_MivelMcpPingFirstRunWindow(benchmark::State &state)
{
    mivelPings(state, false);
}
void BM_MivelMcpPingPanel(benchmark::State &state)
{
    mivelPings(state, true);
}

BENCHMARK(BM_SocketPing)->Iterations(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SocketToolsCall)->Iterations(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BridgePing)->Iterations(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BridgeToolsCall)->Iterations(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BridgeToolsCall10MB)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SocketConcurrentSlowCalls)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferencePing)->Name("Reference/Ping")->Iterations(5000)->Unit(benchmark::kMicrosecond);
// 100 turns of 50 pings to each server: 5,000 pings each.
BENCHMARK(BM_MivelMcpPingFirstRunWindow)->Name("MivelMcp/PingFirstRunWindow")->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MivelMcpPingPanel)->Name("MivelMcp/PingPanel")->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace
