// An outside AI app's tool call once the activity log is full, as it reaches the app's tool socket:
// one line in, MCPServer, ToolRegistry::run, the call's activity entry, one line out.
//
//  - Socket/EchoCall: the reference, a trivial "tools/call" of a chat run (nothing is logged);
//  - Socket/ListFactsFullLog: "list_facts" from an outside client after 1,000 logged calls, so
//    every call adds an entry to a full "activity.json" (target: p50 within 3x the echo's; the
//    ratio is reported as `x_echo_p50`);
//  - ActivityLog/Add: one add to a full log on the caller's thread (the file is written by the
//    log's writer);
//  - ActivityLog/AddAndFlush: one add waited until it is on disk, what every call used to pay.
//
// The server runs on a thread of its own with its event loop, as on the app's main thread; the
// client writes and reads blocking, one request at a time. p50 and p99 are counters (microseconds).
#include "agent/chat/activitylog.h"
#include "mcp/bridge.h"
#include "mcp/facts.h"
#include "mcp/facttools.h"
#include "mcp/toolsocket.h"
#include "mcp/unixsocket.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <unistd.h>

#include "lineio.h"
#include "toolsocketfixture.h"

namespace {

using mivel::bench::EchoTool;
using mivel::bench::Lines;
using mivel::bench::percentile;
using mivel::bench::request;
using mivel::bench::ToolSocketServer;
using mivel::bench::writeAll;

using namespace mivel;
using Clock = std::chrono::steady_clock;

constexpr int kLoggedCalls = 1000;

// The app's tool socket with the activity log in the run's folder.
struct Server {
    Server()
        : facts(base.folder.filePath(QStringLiteral("facts.json")))
        , log(std::make_shared<ActivityLog>(base.folder.filePath(QLatin1String(ActivityLog::kFileName))))
        , token(base.token)
    {
        base.settings.setValue(QLatin1String(kSharingSetting), true);
        (void)facts.locked([](Facts::Held &held) { return held.save(bench::someFacts()); });
        ToolRegistry::Services services;
        services.activityLog = log;
        base.start({std::make_shared<EchoTool>(), std::make_shared<ListFacts>(facts)}, services);
    }
    [[nodiscard]] QString path() const { return base.path(); }

    ToolSocketServer base;
    Facts facts;
    std::shared_ptr<ActivityLog> log;
    QString token;
};

Server &server()
{
    static Server s;
    return s;
}

// One connection to the socket, read line by line.
class Connection
{
public:
    explicit Connection(const QByteArray &firstLine)
        : m_fd(connected())
        , m_lines(m_fd)
    {
        writeAll(m_fd, firstLine + '\n');
    }
    ~Connection() { ::close(m_fd); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    QByteArray exchange(const QByteArray &line)
    {
        writeAll(m_fd, line);
        return m_lines.next();
    }

private:
    static int connected()
    {
        const auto fd = connectToolSocket(server().path());
        if (!fd)
            qFatal("can't connect to the tool socket");
        return *fd;
    }

    int m_fd;
    Lines m_lines;
};

QByteArray call(int id, const QString &tool, const QJsonObject &arguments = {})
{
    return request(id, "tools/call",
                   QJsonObject{{QStringLiteral("name"), tool}, {QStringLiteral("arguments"), arguments}});
}

double g_echoP50 = 0; // set by Socket/EchoCall, which runs first

std::vector<double> roundTrips(benchmark::State &state, Connection &connection, const QByteArray &line,
                               const QByteArray &mustContain)
{
    std::vector<double> micros;
    for (auto _ : state) {
        const auto start = Clock::now();
        const QByteArray reply = connection.exchange(line);
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        if (!reply.contains(mustContain) || reply.contains("\"isError\":true")) {
            state.SkipWithError("wrong reply");
            break;
        }
    }
    if (!micros.empty()) {
        state.counters["p50_us"] = percentile(micros, 0.50);
        state.counters["p99_us"] = percentile(micros, 0.99);
    }
    return micros;
}

void BM_SocketEchoCall(benchmark::State &state)
{
    Connection chat(runFirstLine(server().token));
    chat.exchange(request(0, "ping"));
    const auto micros =
        roundTrips(state, chat, call(1, QStringLiteral("echo"), {{QStringLiteral("text"), QStringLiteral("hello")}}),
                   "\"text\":\"5\"");
    if (!micros.empty())
        g_echoP50 = percentile(micros, 0.50);
}

void BM_SocketListFactsFullLog(benchmark::State &state)
{
    Connection outside(outsideClientFirstLine());
    outside.exchange(request(0, "initialize",
                             QJsonObject{{QStringLiteral("protocolVersion"), QStringLiteral("2025-06-18")},
                                         {QStringLiteral("capabilities"), QJsonObject{}},
                                         {QStringLiteral("clientInfo"),
                                          QJsonObject{{QStringLiteral("name"), QStringLiteral("bench-client")},
                                                      {QStringLiteral("version"), QStringLiteral("1")}}}}));
    const QByteArray line = call(1, QStringLiteral("list_facts"));
    // 1,000 logged calls first: from here on every call adds to a full log.
    const qsizetype before = server().log->entries().size();
    for (int i = 0; i < kLoggedCalls; ++i)
        outside.exchange(line);
    if (server().log->entries().size() < std::min<qsizetype>(before + kLoggedCalls, ActivityLog::kMaxEntries)) {
        state.SkipWithError("the calls weren't logged");
        return;
    }
    const auto micros = roundTrips(state, outside, line, "fact number");
    if (!micros.empty() && g_echoP50 > 0)
        state.counters["x_echo_p50"] = percentile(micros, 0.50) / g_echoP50;
    state.counters["log_entries"] = double(server().log->entries().size());
    if (!server().log->flush())
        state.SkipWithError("the log couldn't be written");
}

ActivityLog::Entry benchEntry(int n)
{
    ActivityLog::Entry e;
    e.tool = QStringLiteral("external_list_facts");
    e.title = QStringLiteral("bench-client read what you asked Mivel to remember (%1)").arg(n);
    e.detail = QString(240, QLatin1Char('d'));
    e.origin = QStringLiteral("bench-client \u00b7 via Mivel's memory");
    return e;
}

void fill(ActivityLog &log)
{
    for (int i = 0; i < ActivityLog::kMaxEntries; ++i)
        log.add(benchEntry(i));
    (void)log.flush();
}

void BM_ActivityLogAdd(benchmark::State &state)
{
    QTemporaryDir folder;
    ActivityLog log(folder.filePath(QLatin1String(ActivityLog::kFileName)));
    fill(log);
    std::vector<double> micros;
    int n = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        log.add(benchEntry(n++));
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    state.counters["p50_us"] = percentile(micros, 0.50);
    state.counters["p99_us"] = percentile(micros, 0.99);
    const auto start = Clock::now();
    if (!log.flush())
        state.SkipWithError("the log couldn't be written");
    state.counters["final_flush_ms"] = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_ActivityLogAddAndFlush(benchmark::State &state)
{
    QTemporaryDir folder;
    ActivityLog log(folder.filePath(QLatin1String(ActivityLog::kFileName)));
    fill(log);
    std::vector<double> micros;
    int n = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        log.add(benchEntry(n++));
        (void)log.flush();
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    state.counters["p50_us"] = percentile(micros, 0.50);
    state.counters["p99_us"] = percentile(micros, 0.99);
}

BENCHMARK(BM_SocketEchoCall)->Iterations(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SocketListFactsFullLog)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ActivityLogAdd)->Iterations(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ActivityLogAddAndFlush)->Iterations(200)->Unit(benchmark::kMicrosecond);

} // namespace
