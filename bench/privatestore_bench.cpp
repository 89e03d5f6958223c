// PrivateStore.save under load: 1 KB, 100 KB and 5 MB values, one writer or 8 at once.
// Every iteration changes the value and saves it. After each run the file is read back and
// must hold the last value (every increment); otherwise the run is marked as an error.
#include "app/privatestore.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>

namespace {

struct Payload {
    QString text;
    qint64 counter = 0;
    static auto jsonFields()
    {
        return std::tuple{mivel::json::field("text", &Payload::text),
                          mivel::json::field("counter", &Payload::counter)};
    }
};

std::unique_ptr<QTemporaryDir> g_dir;
std::unique_ptr<mivel::PrivateStore<Payload>> g_store;
std::atomic<qint64> g_failures{0};

void BM_PrivateStoreSave(benchmark::State &state)
{
    const qsizetype bytes = qsizetype(state.range(0));
    if (state.thread_index() == 0) {
        g_dir = std::make_unique<QTemporaryDir>();
        g_store = std::make_unique<mivel::PrivateStore<Payload>>(g_dir->filePath(QStringLiteral("bench.json")),
                                                                 Payload{QString(bytes, QLatin1Char('x')), 0});
        g_failures = 0;
    }
    for (auto _ : state) {
        g_store->modify([](Payload &p) { ++p.counter; });
        if (!g_store->save())
            g_failures.fetch_add(1);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * bytes);
    if (state.thread_index() == 0) {
        // After the loop every thread has finished: the file must hold the final count.
        const qint64 expected = g_store->value().counter;
        QFile file(g_dir->filePath(QStringLiteral("bench.json")));
        qint64 onDisk = -1;
        if (file.open(QIODevice::ReadOnly))
            if (auto decoded = mivel::json::decode<Payload>(file.readAll()))
                onDisk = decoded->counter;
        state.counters["increments"] = double(expected);
        state.counters["on_disk"] = double(onDisk);
        if (onDisk != expected || g_failures.load() != 0)
            state.SkipWithError("the file does not hold the last value");
        g_store.reset();
        g_dir.reset();
    }
}

BENCHMARK(BM_PrivateStoreSave)
    ->Arg(1 << 10)
    ->Arg(100 << 10)
    ->Arg(5 << 20)
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
