// The life record at its full 400 days of the four recorded features: a write that changes one
// day's weather (the compare, the prune and the whole file written atomically; target: under
// 30 ms), and a write of values already recorded (one compare under the lock, no file access;
// target: under 0.1 ms). The no-change run also checks that the file was left alone.
#include "benchmain.h"

#include "healthstore/liferecord.h"

#include <QFileInfo>
#include <QTemporaryDir>

using namespace mivel;
using namespace mivel::health;

namespace {

const QTimeZone kZone("Europe/Berlin");
const QDateTime kNow(QDate(2026, 3, 12), QTime(9, 0), kZone);
constexpr double kWriteTargetMs = 30;
constexpr double kSameTargetMs = 0.1;

struct Fixture {
    QTemporaryDir dir;
    QString path = dir.filePath(QString::fromLatin1(kLifeRecordFile));
    LifeRecord record{path, kZone};
    QMap<QDate, std::map<DayFeature, double>> full;
    Fixture()
    {
        for (int back = 1; back <= kLifeRecordDays; ++back)
            full[kNow.date().addDays(-back)] = {{DayFeature::OutdoorHigh, 10 + back % 17},
                                                 {DayFeature::RainMM, (back % 5) * 1.5},
                                                 {DayFeature::TravelDay, double(back % 9 == 0)},
                                                 {DayFeature::ZoneShift, double(back % 9 == 0) * 6}};
        (void)record.record(full, kNow);
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_WriteADay(benchmark::State &state)
{
    Fixture &f = fixture();
    static double high = 0; // (the benchmark runs this more than once: every write is a new value)
    QString problem;
    for (auto _ : state) {
        high += 0.25;
        const auto done = f.record.record({{kNow.date().addDays(-1), {{DayFeature::OutdoorHigh, high}}}}, kNow);
        if (!done)
            problem = done.error();
        else if (!*done)
            problem = QStringLiteral("nothing written");
    }
    if (!problem.isEmpty())
        state.SkipWithError(("a changed day wasn't written: " + problem.toStdString()).c_str());
    state.counters["write_ms"] = benchmark::Counter(double(state.iterations()) * 1e-3,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["file_kb"] = double(QFileInfo(f.path).size()) / 1024.0;
    bench::setTarget(state, "write_ms", kWriteTargetMs);
}
BENCHMARK(BM_WriteADay)->Unit(benchmark::kMillisecond);

void BM_WriteNothingNew(benchmark::State &state)
{
    Fixture &f = fixture();
    const QMap<QDate, std::map<DayFeature, double>> week = [&] {
        QMap<QDate, std::map<DayFeature, double>> days;
        for (int back = 2; back <= 8; ++back)
            days[kNow.date().addDays(-back)] = f.full.value(kNow.date().addDays(-back));
        return days;
    }();
    const QDateTime modified = QFileInfo(f.path).lastModified();
    const qint64 size = QFileInfo(f.path).size();
    bool nothing = true;
    for (auto _ : state) {
        const auto done = f.record.record(week, kNow);
        nothing = nothing && done && !*done;
    }
    if (!nothing || QFileInfo(f.path).lastModified() != modified || QFileInfo(f.path).size() != size)
        state.SkipWithError("a write that changes nothing touched the file");
    state.counters["same_ms"] = benchmark::Counter(double(state.iterations()) * 1e-3,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    bench::setTarget(state, "same_ms", kSameTargetMs);
}
BENCHMARK(BM_WriteNothingNew)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return mivel::bench::runBenchmarks(argc, argv);
}
