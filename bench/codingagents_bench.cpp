// The coding agents' token reader: the first pass over 1 GB of synthetic Claude Code and Codex
// logs (mostly lines without usage, as real logs are: prompts, tool calls and results; one line
// in ten counted), an idle refresh over 5,000 unchanged logs, one appended line among 2,000
// logs, and the summary over 1,000,000 records. The agent scan over this machine's /proc.
#include "codingagents/agentwatch.h"
#include "codingagents/claudelimits.h"
#include "codingagents/tokenusage.h"
#include "platform/procfs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace mivel;

namespace {

QByteArray claudeLines(int file, qint64 bytes)
{
    QByteArray out;
    out.reserve(bytes + 4096);
    int n = 0;
    const QByteArray filler(900, 'x');
    while (out.size() < bytes) {
        ++n;
        if (n % 10 == 0) {
            out += R"({"type":"assistant","cwd":"/home/me/project)" + QByteArray::number(file % 40) +
                   R"(","timestamp":"2025-03-01T10:00:00.000Z","requestId":"req_)" + QByteArray::number(file) + "_" + QByteArray::number(n) +
                   R"(","message":{"id":"msg_)" + QByteArray::number(file) + "_" + QByteArray::number(n) +
                   R"(","model":"claude-sonnet-4-5-20250929","usage":{"input_tokens":1200,"cache_creation_input_tokens":400,"cache_read_input_tokens":30000,"output_tokens":345}}})"
                   "\n";
        } else {
            out += R"({"type":"user","cwd":"/home/me/project","timestamp":"2025-03-01T10:00:00.000Z","message":{"role":"user","content":[{"type":"tool_result","content":")" +
                   filler + "\"}]}}\n";
        }
    }
    return out;
}

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

void firstPass(benchmark::State &state)
{
    QTemporaryDir dir;
    const qint64 perFile = 5 * 1024 * 1024;
    const int files = int(state.range(0) / perFile);
    for (int i = 0; i < files; ++i)
        write(dir.path() + QStringLiteral("/.claude/projects/p%1/s%2.jsonl").arg(i % 50).arg(i), claudeLines(i, perFile));
    qint64 total = 0;
    for (const auto &f : TokenUsage::logFiles(dir.path() + QStringLiteral("/.claude"), dir.path() + QStringLiteral("/.codex")))
        total += QFileInfo(f.path).size();
    qint64 records = 0;
    for (auto _ : state) {
        TokenUsage usage(dir.path() + QStringLiteral("/.claude"), dir.path() + QStringLiteral("/.codex"));
        usage.refresh();
        records = usage.entries().size();
    }
    state.SetBytesProcessed(state.iterations() * total);
    state.counters["MB_per_s"] = benchmark::Counter(double(total) / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["records"] = double(records);
}
BENCHMARK(firstPass)->Arg(1024LL * 1024 * 1024)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void idleRefresh(benchmark::State &state)
{
    QTemporaryDir dir;
    const int files = int(state.range(0));
    for (int i = 0; i < files; ++i)
        write(dir.path() + QStringLiteral("/.claude/projects/p%1/s%2.jsonl").arg(i % 100).arg(i), claudeLines(i, 2000));
    TokenUsage usage(dir.path() + QStringLiteral("/.claude"), dir.path() + QStringLiteral("/.codex"));
    usage.refresh();
    for (auto _ : state)
        usage.refresh();
    state.counters["files"] = double(files);
    state.counters["opened"] = usage.filesOpened();
}
BENCHMARK(idleRefresh)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

void appendedLine(benchmark::State &state)
{
    QTemporaryDir dir;
    for (int i = 0; i < 2000; ++i)
        write(dir.path() + QStringLiteral("/.claude/projects/p%1/s%2.jsonl").arg(i % 100).arg(i), claudeLines(i, 20000));
    TokenUsage usage(dir.path() + QStringLiteral("/.claude"), dir.path() + QStringLiteral("/.codex"));
    usage.refresh();
    const QString grown = dir.path() + QStringLiteral("/.claude/projects/p7/s7.jsonl");
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile f(grown);
        f.open(QIODevice::WriteOnly | QIODevice::Append);
        f.write(claudeLines(100000 + n++, 1));
        f.close();
        state.ResumeTiming();
        usage.refresh();
    }
}
BENCHMARK(appendedLine)->Unit(benchmark::kMillisecond)->UseRealTime();

void summary(benchmark::State &state)
{
    TokenUsage usage(QStringLiteral("/nonexistent"), QStringLiteral("/nonexistent"));
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    QList<TokenUsage::Entry> entries;
    entries.reserve(state.range(0));
    const QStringList models{QStringLiteral("claude-sonnet-4-5"), QStringLiteral("claude-opus-4-5"), QStringLiteral("gpt-5-codex")};
    for (qint64 i = 0; i < state.range(0); ++i) {
        TokenUsage::Entry e;
        e.time = now - double(i % (14 * 86400));
        e.tool = i % 3 == 2 ? TokenUsage::Tool::Codex : TokenUsage::Tool::ClaudeCode;
        e.model = models[i % 3];
        e.project = QStringLiteral("/home/me/project%1").arg(i % 60);
        e.tokens = TokenTotals{1200, 345, 400, 0, 30000, 1, 0.01, 0};
        e.files.append(std::int32_t(1 + i % 500));
        e.key = std::uint64_t(i + 1);
        entries.append(std::move(e));
    }
    usage.addEntries(std::move(entries));
    for (auto _ : state)
        benchmark::DoNotOptimize(usage.summary(now));
    state.counters["records"] = double(state.range(0));
}
BENCHMARK(summary)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

void scanThisComputer(benchmark::State &state)
{
    ProcSource proc(QStringLiteral("/proc"), QStringLiteral("/sys"));
    const AgentWatch::Sources sources = AgentWatch::systemSources(proc);
    AgentScanState scanState;
    for (auto _ : state)
        benchmark::DoNotOptimize(AgentWatch::scan(sources, scanState, double(QDateTime::currentMSecsSinceEpoch()) / 1000.0));
    state.counters["processes"] = double(proc.processes().size());
}
BENCHMARK(scanThisComputer)->Unit(benchmark::kMillisecond)->UseRealTime();

// The work area reads the account limits each time it is drawn: an unchanged limits file (arg 0)
// and one Claude Code has just replaced (arg 1, as its status line does on every redraw).
void limitsRead(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mivel-limits.json"));
    const QByteArray input =
        R"({"session_id":"2f7c1d0e","cwd":"/home/me/site","model":{"id":"claude-opus-4-1","display_name":"Opus"},)"
        R"("cost":{"total_cost_usd":1.37},"rate_limits":{"five_hour":{"used_percentage":14.0,"resets_at":1785689400},)"
        R"("seven_day":{"used_percentage":3,"resets_at":1786273200}}})";
    auto replace = [&] {
        QFile next(path + QStringLiteral(".next"));
        next.open(QIODevice::WriteOnly | QIODevice::Truncate);
        next.write(input);
        next.close();
        QFile::remove(path);
        QFile::rename(path + QStringLiteral(".next"), path);
    };
    replace();
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'785'680'000, Qt::UTC);
    for (auto _ : state) {
        if (state.range(0) == 1) {
            state.PauseTiming();
            replace();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(ClaudeLimits::read(dir.path(), now));
    }
}
BENCHMARK(limitsRead)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
