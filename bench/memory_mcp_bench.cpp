// Memory search by an outside AI app through `mivel --mcp`, over a year of screen memory
// (memoryyear.h): one "memory_search" tools/call after another, each shape of query over the
// whole year and over one day of it (a different day per query, from yesterday back to a year
// ago). The time is the client's, from writing the request to reading its reply.
//
// Shapes: a word, one of the commonest words, two words, a misspelt word, two words joined as
// one ("kalomi-tesuna", which must follow each other), the same with its second word misspelt, the
// first three letters of a word still being typed, and a word with four other phrasings.
//
// The app's side is the tool socket as the app serves it (on a thread of its own with its event
// loop, sharing on, the activity log kept), at the path `mivel --mcp` computes from the
// environment, with memory_search over the memory store opened on the year and its vocabulary
// copy loaded, as the app has it when the user searches.
//
// Target (the program exits 1 above it): every shape's p95 within 15 ms; p50 and p95 are counters
// (milliseconds).
#include "agent/chat/activitylog.h"
#include "memory/memorystore.h"
#include "memory/tools/memorysearchtool.h"
#include "mcp/toolsocket.h"
#include "mcp/unixsocket.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <vector>

#include "benchmain.h"
#include "privatehome.h"
#include "memoryyear.h"
#include "stdioserver.h"
#include "toolsocketfixture.h"

namespace {

using namespace mivel;
using mivel::bench::corpus;
using mivel::bench::kNow;
using mivel::bench::percentile;
using mivel::bench::request;
using mivel::bench::StdioServer;
using mivel::bench::ToolSocketServer;
using Clock = std::chrono::steady_clock;

constexpr double kTargetP95Ms = 15;

// A fresh home for this process and the `mivel --mcp` it starts. Times are UTC, as the year's are.
struct Home : bench::FreshHome {
    Home() { qputenv("TZ", "UTC"); }
};

// The app's tool socket where `mivel --mcp` looks for it, with memory_search over the year, and
// the bridge an outside app starts, past its handshake.
struct App : Home {
    App()
        : store(corpus().path)
        , log(std::make_shared<ActivityLog>(folder.filePath(QLatin1String(ActivityLog::kFileName))))
    {
        if (!store.opened().result().has_value())
            qFatal("can't open the year");
        while (!store.run([](MemoryDatabase &db) { return db.vocabulary().prefixesMeasured(); }).result())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto path = toolSocketPath();
        if (!path)
            qFatal("%s", qPrintable(path.error()));
        server.at = *path;
        server.settings.setValue(QLatin1String(kSharingSetting), true);
        MemoryToolEnv env;
        env.store = &store;
        ToolRegistry::Services services;
        services.activityLog = log;
        server.start({std::make_shared<MemorySearchTool>(std::make_shared<const MemoryToolEnv>(std::move(env)))},
                     services);
        mivel = std::make_unique<StdioServer>(QList<QByteArray>{QByteArray(MIVEL_BINARY), QByteArray("--mcp")});
        if (!mivel->initialize())
            qFatal("mivel --mcp didn't answer initialize");
    }

    MemoryStore store;
    std::shared_ptr<ActivityLog> log;
    ToolSocketServer server;
    std::unique_ptr<StdioServer> mivel;
};

App &app()
{
    static App a;
    return a;
}

// One query: the user's words and the other phrasings the model adds.
struct Query {
    QString text;
    QStringList alsoTry;
};

// One day of the year per query, spread over the whole year, as the tool's "from" and "to".
std::pair<QString, QString> oneDay(size_t query)
{
    const QDate day = kNow.addDays(-1 - qint64((query * 37) % 364)).date();
    return {day.toString(Qt::ISODate) + QStringLiteral("T00:00:00"), day.toString(Qt::ISODate) + QStringLiteral("T23:59:59")};
}

void measure(benchmark::State &state, const std::vector<Query> &queries, bool dated)
{
    App &a = app();
    static int id = 1;
    std::vector<double> millis;
    for (auto _ : state) {
        for (size_t q = 0; q < queries.size(); ++q) {
            QJsonObject arguments{{QStringLiteral("query"), queries[q].text}};
            if (!queries[q].alsoTry.isEmpty())
                arguments.insert(QStringLiteral("also_try"), QJsonArray::fromStringList(queries[q].alsoTry));
            if (dated) {
                const auto [from, to] = oneDay(q);
                arguments.insert(QStringLiteral("from"), from);
                arguments.insert(QStringLiteral("to"), to);
            }
            const QByteArray line = request(id, "tools/call",
                                            QJsonObject{{QStringLiteral("name"), QStringLiteral("memory_search")},
                                                        {QStringLiteral("arguments"), arguments}});
            const auto start = Clock::now();
            const QByteArray reply = a.mivel->exchange(line, id);
            millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            ++id;
            if (!reply.contains("matches") || reply.contains("\"isError\":true")) {
                state.SkipWithError(("wrong reply: " + reply.left(300)).constData());
                return;
            }
            if (qEnvironmentVariableIsSet("MIVEL_BENCH_VERBOSE"))
                std::fprintf(stderr, "%8.2f ms  %s\n", millis.back(), qPrintable(queries[q].text));
        }
    }
    state.counters["p50_ms"] = percentile(millis, 0.50);
    state.counters["p95_ms"] = percentile(millis, 0.95);
    mivel::bench::setTarget(state, "p95_ms", kTargetP95Ms);
}

const QString &word(size_t rank)
{
    return corpus().words[rank];
}

QString misspelt(QString text)
{
    std::swap(text[2], text[3]); // "kalomi" -> "kaolmi"
    return text;
}

std::vector<Query> words(size_t firstRank, size_t step)
{
    std::vector<Query> list;
    for (size_t i = 0; i < 40; ++i)
        list.push_back({word(firstRank + i * step), {}});
    return list;
}

std::vector<Query> twoWords()
{
    std::vector<Query> list;
    for (size_t i = 0; i < 40; ++i)
        list.push_back({word(100 + i) + QLatin1Char(' ') + word(1000 + i * 7), {}});
    return list;
}

std::vector<Query> misspeltWords()
{
    std::vector<Query> list;
    for (size_t i = 0; i < 40; ++i)
        list.push_back({misspelt(word(500 + i * 50)), {}});
    return list;
}

// Common words joined with a hyphen: a phrase, found where the two follow each other.
std::vector<Query> phrases(bool misspell)
{
    std::vector<Query> list;
    for (size_t i = 0; i < 40; ++i)
        list.push_back({word(i) + QLatin1Char('-') + (misspell ? misspelt(word(i + 7)) : word(i + 7)), {}});
    return list;
}

std::vector<Query> prefixes()
{
    std::vector<Query> list;
    QSet<QString> seen;
    for (size_t rank = 0; list.size() < 40; ++rank) {
        const QString prefix = word(rank).left(3);
        if (!seen.contains(prefix)) {
            seen.insert(prefix);
            list.push_back({prefix, {}});
        }
    }
    return list;
}

std::vector<Query> fivePhrasings()
{
    std::vector<Query> list;
    for (size_t i = 0; i < 20; ++i) {
        Query query{word(200 + i * 30) + QLatin1Char(' ') + word(3000 + i * 11), {}};
        for (size_t k = 1; k < 5; ++k)
            query.alsoTry << word(200 + i * 30 + k * 3) + QLatin1Char(' ') + word(3000 + i * 11 + k);
        list.push_back(query);
    }
    return list;
}

void BM_Word(benchmark::State &state) { measure(state, words(300, 40), state.range(0) != 0); }
void BM_CommonestWord(benchmark::State &state) { measure(state, words(0, 1), state.range(0) != 0); }
void BM_TwoWords(benchmark::State &state) { measure(state, twoWords(), state.range(0) != 0); }
void BM_MisspeltWord(benchmark::State &state) { measure(state, misspeltWords(), state.range(0) != 0); }
void BM_Phrase(benchmark::State &state) { measure(state, phrases(false), state.range(0) != 0); }
void BM_MisspeltPhrase(benchmark::State &state) { measure(state, phrases(true), state.range(0) != 0); }
void BM_Prefix(benchmark::State &state) { measure(state, prefixes(), state.range(0) != 0); }
void BM_FivePhrasings(benchmark::State &state) { measure(state, fivePhrasings(), state.range(0) != 0); }

} // namespace

// Argument 0: the whole year; 1: one day of it.
BENCHMARK(BM_Word)->ArgName("one_day")->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommonestWord)->ArgName("one_day")->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoWords)->ArgName("one_day")->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MisspeltWord)->ArgName("one_day")->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Phrase)->ArgName("one_day")->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MisspeltPhrase)->ArgName("one_day")->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Prefix)->ArgName("one_day")->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FivePhrasings)->ArgName("one_day")->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
