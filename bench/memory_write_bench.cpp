// Writing to the screen memory as the recorder does (one transaction per captured item), and
// the redaction every captured text goes through.
#include "memory/memorydatabase.h"
#include "memory/memoryfilters.h"
#include "memory/memorystore.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

using namespace mivel;

namespace {

const QDateTime kStart = QDateTime(QDate(2025, 3, 20), QTime(9, 0), Qt::UTC);

QString screenText(std::mt19937 &random)
{
    static const char *words[] = {"invoice", "meeting", "budget", "review",  "deploy",   "flight", "rome",   "report",
                                  "draft",   "notes",   "pull",   "request", "calendar", "lunch",  "parcel", "update"};
    QStringList parts;
    for (int i = 0; i < 25; ++i)
        parts.append(QLatin1String(words[random() % std::size(words)]));
    return parts.join(QLatin1Char(' '));
}

// One screen capture per call, each its own transaction with its full-text row, on the database
// directly (the cost of the work itself).
void BM_InsertScreen(benchmark::State &state)
{
    QTemporaryDir dir;
    MemoryDatabase db;
    (void)db.open(dir.filePath(QStringLiteral("memory.sqlite")));
    db.migrate();
    std::mt19937 random(1);
    qint64 i = 0;
    for (auto _ : state) {
        auto id = db.insertScreen(std::nullopt, kStart.addSecs(i++), QStringLiteral("Firefox"),
                                  QStringLiteral("firefox"), QStringLiteral("Page"), screenText(random));
        benchmark::DoNotOptimize(id);
    }
    state.SetItemsProcessed(state.iterations());
}

// The recorder's path: a session insert awaited for its id, then clips submitted without
// waiting; throughput including the hop to the store's queue.
void BM_StoreInsertClips(benchmark::State &state)
{
    QTemporaryDir dir;
    MemoryStore store(dir.filePath(QStringLiteral("memory.sqlite")));
    (void)store.opened().result();
    std::mt19937 random(2);
    qint64 i = 0;
    for (auto _ : state) {
        QFuture<MemoryResult<qint64>> last;
        for (int k = 0; k < 100; ++k)
            last = store.insertClip(kStart.addSecs(i++), QStringLiteral("Slack"), QStringLiteral("slack"),
                                    screenText(random));
        benchmark::DoNotOptimize(last.result());
    }
    state.SetItemsProcessed(state.iterations() * 100);
}

void BM_InsertSession(benchmark::State &state)
{
    QTemporaryDir dir;
    MemoryStore store(dir.filePath(QStringLiteral("memory.sqlite")));
    (void)store.opened().result();
    qint64 i = 0;
    for (auto _ : state) {
        const MemorySession session{0,
                                    QStringLiteral("Code"),
                                    QStringLiteral("code"),
                                    QStringLiteral("main.cpp - proj"),
                                    QStringLiteral("/home/u/proj/main.cpp"),
                                    std::nullopt,
                                    kStart.addSecs(i),
                                    kStart.addSecs(i + 60)};
        ++i;
        benchmark::DoNotOptimize(store.insertSession(session).result());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Redact20000Characters(benchmark::State &state)
{
    std::mt19937 random(3);
    QString text;
    while (text.size() < 20000) {
        text += screenText(random) + QLatin1Char('\n');
        if (random() % 20 == 0)
            text += QStringLiteral("token: ghp_abcdefghijklmnopqrstuvwxyz0123456789 Xq7Lm2Pz9Rt4Vw8Ks1Nb6Yc3Hd5Jf0\n");
    }
    text.truncate(20000);
    for (auto _ : state)
        benchmark::DoNotOptimize(redactSecrets(text));
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

} // namespace

BENCHMARK(BM_InsertScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreInsertClips)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InsertSession)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Redact20000Characters)->Unit(benchmark::kMicrosecond);
