// The marks store at its limits: one answer recorded (and the whole file written) with 2000
// marks and 1000 shown entries kept, the checks a finder makes per finding (settled, muted) and
// the confidence bar over a full store, and opening a full file.
#include "signals/signalmarks.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using mivel::SignalKind;
using mivel::SignalMarks;

const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC);

std::unique_ptr<SignalMarks> fullStore(const QString &file)
{
    auto marks = std::make_unique<SignalMarks>(file, nullptr, [] { return kNow; });
    marks->store().modify([](SignalMarks::State &state) {
        for (int i = 0; i < SignalMarks::kMostMarks; ++i)
            state.record(SignalMarks::Mark{i % 2 ? SignalKind::Trip : SignalKind::Promise,
                                           QStringLiteral("key-%1|someone").arg(i), kNow.addSecs(-i), i % 3 == 0, false,
                                           i % 5 == 0 ? std::optional(mivel::NotRight::NotReal) : std::nullopt,
                                           QStringLiteral("Messages|chat %1").arg(i % 40)});
        for (int i = 0; i < SignalMarks::kMostShown; ++i)
            state.shown.append(SignalMarks::Shown{SignalKind::Trip, QStringLiteral("key-%1|someone").arg(i), kNow.addSecs(-i * 60)});
    });
    (void)marks->store().save();
    return marks;
}

void BM_RecordIntoAFullStore(benchmark::State &state)
{
    QTemporaryDir dir;
    auto marks = fullStore(dir.filePath(QStringLiteral("signal-marks.json")));
    int i = 0;
    for (auto _ : state)
        marks->markDone(SignalKind::Promise, QStringLiteral("new-%1").arg(i++), QStringLiteral("Slack|#team"));
}
BENCHMARK(BM_RecordIntoAFullStore)->Unit(benchmark::kMillisecond);

void BM_FinderChecksPerFinding(benchmark::State &state)
{
    QTemporaryDir dir;
    auto marks = fullStore(dir.filePath(QStringLiteral("signal-marks.json")));
    for (auto _ : state) {
        benchmark::DoNotOptimize(marks->isPromiseSettled(QStringLiteral("key-1999|someone"), QStringLiteral("x"), kNow));
        benchmark::DoNotOptimize(marks->isPlaceMuted(SignalKind::Promise, QStringLiteral("Messages|chat 7")));
    }
}
BENCHMARK(BM_FinderChecksPerFinding)->Unit(benchmark::kMicrosecond);

void BM_ConfidenceBarOfAFullStore(benchmark::State &state)
{
    QTemporaryDir dir;
    auto marks = fullStore(dir.filePath(QStringLiteral("signal-marks.json")));
    for (auto _ : state)
        benchmark::DoNotOptimize(marks->confidenceBar(SignalKind::Trip, kNow));
}
BENCHMARK(BM_ConfidenceBarOfAFullStore)->Unit(benchmark::kMicrosecond);

void BM_OpenAFullFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("signal-marks.json"));
    (void)fullStore(file);
    for (auto _ : state)
        benchmark::DoNotOptimize(SignalMarks(file).state().marks.size());
}
BENCHMARK(BM_OpenAFullFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
