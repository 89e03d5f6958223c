// The promise finder over a full screen memory: 2,000 captures of 5 KB of the last three days
// across 40 conversation windows, with an AI double that answers at once (one promise per
// conversation, a reading per item, no twins). The first call asks about every conversation
// (20 of them), reads and folds; a second call over the same windows is all cache (target:
// under 200 ms and under 5 ms).

#include "promises/promisefinder.h"
#include "promises/promisereader.h"

#include "memory/memorystore.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace mivel;
using namespace mivel::promises;
using namespace std::chrono_literals;

namespace {

const QDateTime kNow = QDateTime::currentDateTimeUtc();

struct NoMarks final : PromiseMarkReader {
    bool isPromiseSettled(const QString &, const QString &, const QDateTime &) const override { return false; }
    bool isPlaceMuted(const QString &) const override { return false; }
    bool isPromiseConfirmed(const QString &, const QString &, const QDateTime &) const override { return false; }
    double confidenceBar(const QDateTime &) const override { return 0.75; }
};

// Answers at once: the conversation's promise line, a reading for every item, no twins.
QCoro::Task<std::optional<QString>> instantAI(QString prompt, std::shared_ptr<RunHandle>)
{
    if (prompt.startsWith(QStringLiteral("Below is a conversation"))) {
        const qsizetype at = prompt.indexOf(QStringLiteral("I'll send window "));
        co_return QStringLiteral("{\"promises\":[\"%1\"]}").arg(prompt.mid(at, prompt.indexOf(u'\n', at) - at));
    }
    if (prompt.contains(QStringLiteral("made each promise below"))) {
        QStringList members;
        for (int i = 1; i <= 8; ++i)
            members << QStringLiteral("\"%1\":{\"promise\":\"Send the report %1\",\"area\":\"work\"}").arg(i);
        co_return QStringLiteral("{") + members.join(u',') + QStringLiteral("}");
    }
    co_return QStringLiteral("{\"same\":[]}");
}

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<MemoryStore> memory;
    PromiseReader::Cache conversations{std::nullopt, {}};
    PromiseReader::Readings readings{std::nullopt, {}};
    PromiseReader::TwinStore twins{std::nullopt, {}};
    std::unique_ptr<PromiseReader> reader;
    NoMarks marks;

    Fixture()
    {
        memory = std::make_unique<MemoryStore>(dir.filePath(QStringLiteral("memory.sqlite")));
        memory->opened().waitForFinished();
        const QString filler = QString(5000, u'm');
        QList<QFuture<MemoryResult<qint64>>> writes;
        for (int i = 0; i < 2000; ++i) {
            const int window = i % 40;
            const QString text = QStringLiteral("Person %1: hello\nI'll send window %1 the report\n").arg(window) + filler
                                 + QString::number(i);
            writes << memory->insertScreen(std::nullopt, kNow.addSecs(-qint64(2000 - i) * 60), QStringLiteral("Slack"),
                                           QStringLiteral("slack"), QStringLiteral("Person %1 (DM) - Slack").arg(window),
                                           text);
        }
        for (auto &w : writes)
            w.waitForFinished();
        reader = std::make_unique<PromiseReader>(&instantAI, PromiseReader::Stores{conversations, readings, twins});
    }

    FinderServices services()
    {
        FinderServices s;
        s.screens = memoryScreens(memory.get());
        s.enabled = [] { return true; };
        s.userName = [] { return QStringLiteral("Sam"); };
        s.reader = reader.get();
        s.marks = &marks;
        return s;
    }
};

void BM_FindFirstCall(benchmark::State &state)
{
    Fixture f;
    for (auto _ : state) {
        state.PauseTiming();
        f.conversations.setValue({});
        f.readings.setValue({});
        f.twins.setValue({});
        state.ResumeTiming();
        const QList<brief::Promise> found = QCoro::waitFor(find(kNow.addDays(-14), f.services(), 12s));
        if (found.size() != 20)
            state.SkipWithError("expected 20 promises");
    }
}
BENCHMARK(BM_FindFirstCall)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FindCached(benchmark::State &state)
{
    Fixture f;
    (void)QCoro::waitFor(find(kNow.addDays(-14), f.services(), 12s));
    for (auto _ : state) {
        const QList<brief::Promise> found = QCoro::waitFor(find(kNow.addDays(-14), f.services(), 12s));
        if (found.size() != 20)
            state.SkipWithError("expected 20 promises");
    }
}
BENCHMARK(BM_FindCached)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
