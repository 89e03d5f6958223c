// The command-line engines' output path: recorded Claude Code and Codex event streams, about
// 5 MB each, cut into lines and parsed into engine events (throughput in bytes per second), and
// the same Claude Code stream read from a child process through ChildRun.
#include "agent/engines/childrun.h"
#include "agent/engines/claudestream.h"
#include "agent/engines/codexstream.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

using namespace mivel;

namespace {

QByteArray repeatedFixture(const char *name, qsizetype targetBytes)
{
    QFile f(QStringLiteral(MIVEL_FIXTURES_DIR "/cli/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray one = f.readAll();
    if (!one.endsWith('\n'))
        one.append('\n');
    QByteArray all;
    while (all.size() < targetBytes)
        all += one;
    return all;
}

constexpr qsizetype kStreamBytes = 5 * 1024 * 1024;
constexpr qsizetype kChunk = 64 * 1024; // what one pipe read typically gives

template<class State, class Parse>
void parseStream(benchmark::State &bench, const QByteArray &stream, Parse parse)
{
    qsizetype events = 0;
    for (auto _ : bench) {
        State state;
        NewlineLines lines;
        for (qsizetype at = 0; at < stream.size(); at += kChunk) {
            lines.append(QByteArrayView(stream.constData() + at, std::min(kChunk, stream.size() - at)));
            while (auto line = lines.next())
                events += parse(*line, state).size();
        }
        benchmark::DoNotOptimize(events);
    }
    bench.SetBytesProcessed(int64_t(bench.iterations()) * stream.size());
}

void BM_ClaudeLines(benchmark::State &bench)
{
    static const QByteArray stream = repeatedFixture("claude-tool-turn.jsonl", kStreamBytes);
    parseStream<ClaudeLineState>(bench, stream, &parseClaudeLine);
}
BENCHMARK(BM_ClaudeLines)->Unit(benchmark::kMillisecond);

void BM_CodexLines(benchmark::State &bench)
{
    static const QByteArray stream = repeatedFixture("codex-item-turn.jsonl", kStreamBytes);
    parseStream<CodexLineState>(bench, stream, &parseCodexLine);
}
BENCHMARK(BM_CodexLines)->Unit(benchmark::kMillisecond);

QCoro::Task<qsizetype> readChild(QString file)
{
    ChildCommand command;
    command.displayName = QStringLiteral("cat");
    command.program = QStringLiteral("/bin/cat");
    command.arguments = {file};
    ChildRun child(std::move(command));
    const auto started = co_await child.start(RunHandle::make());
    if (!started)
        co_return -1;
    ClaudeLineState state;
    qsizetype events = 0;
    for (;;) {
        const auto line = co_await child.nextLine();
        if (!line || !*line)
            break;
        events += parseClaudeLine(**line, state).size();
    }
    co_await child.waitForExit();
    co_return events;
}

// From a child's pipe to engine events: process start, pipe reads, line cutting and parsing.
void BM_ClaudeChildStream(benchmark::State &bench)
{
    static const QByteArray stream = repeatedFixture("claude-tool-turn.jsonl", kStreamBytes);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("stream.jsonl"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(stream) != stream.size()) {
        bench.SkipWithError("can't write the stream");
        return;
    }
    f.close();
    for (auto _ : bench)
        benchmark::DoNotOptimize(QCoro::waitFor(readChild(file)));
    bench.SetBytesProcessed(int64_t(bench.iterations()) * stream.size());
}
BENCHMARK(BM_ClaudeChildStream)->Unit(benchmark::kMillisecond);

} // namespace
