// Recovery and strain estimated for ten years of the phone's health data (3,650 days, 5,000
// workouts with zones, 50,000 daily values, 3,650 nights) in one fill, as a first import of a
// long export makes it: the whole fill (target 2 s), and the two holds of the store's lock, the
// copy before the computing (target 5 ms) and the merge after it (the merge's own time, the
// store in memory: target 100 ms).
#include "benchmain.h"
#include "healthstore/recoverystrain.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace mivel;

namespace {

const QTimeZone kZone("Europe/Berlin");
constexpr int kDays = 3650;

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

health::HealthData tenYears(QList<QDateTime> &days)
{
    const QString apple = QString::fromLatin1(health::kAppleHealth);
    const QDate first(2016, 3, 1);
    health::HealthData data;
    const health::MetricKind kinds[] = {health::MetricKind::Hrv, health::MetricKind::RestingHR, health::MetricKind::Sleep,
                                        health::MetricKind::RespiratoryRate, health::MetricKind::WristTemp,
                                        health::MetricKind::ActiveEnergy, health::MetricKind::Steps,
                                        health::MetricKind::Weight, health::MetricKind::Water, health::MetricKind::Spo2,
                                        health::MetricKind::Exercise, health::MetricKind::Flights,
                                        health::MetricKind::StandMinutes, health::MetricKind::Daylight};
    for (int i = 0; i < kDays; ++i) {
        const QDateTime day = first.addDays(i).startOfDay(kZone);
        days << day.addSecs(12 * 3600);
        // 50,000 values: every kind on most days.
        for (qsizetype k = 0; k < std::size(kinds) && data.metrics.size() < 50000; ++k)
            if ((i + int(k)) % 14 != 0)
                data.metrics << health::DailyMetric{day, kinds[k], 40.0 + double((i * 7 + int(k) * 13) % 30), apple};
        health::SleepNight night;
        night.end = day.addSecs(7 * 3600);
        night.start = night.end.addSecs(-8 * 3600);
        night.asleep = 6 + (i % 5) * 0.4;
        night.hrv = 40 + (i * 11) % 25;
        night.breathing = 14 + (i % 4) * 0.5;
        night.source = apple;
        data.nights << night;
    }
    for (int w = 0; w < 5000; ++w) {
        health::Workout workout;
        workout.id = QStringLiteral("w%1").arg(w);
        workout.source = apple;
        workout.start = first.addDays(w * kDays / 5000).startOfDay(kZone).addSecs(18 * 3600);
        workout.end = workout.start.addSecs(3600);
        workout.calories = 300 + w % 200;
        workout.zones = QList<double>{10, 15, 20, 10, double(w % 6)};
        data.workouts << workout;
    }
    return data;
}

void BM_FillTenYears(benchmark::State &state)
{
    QList<QDateTime> days;
    const health::HealthData seeded = tenYears(days);
    double fillMs = 0;
    double copyMs = 0;
    double mergeMs = 0;
    double found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        health::HealthStore store(std::nullopt, nullptr, kZone);
        (void)store.change([&](health::HealthEdit &edit) {
            health::Merged m = edit.addMetrics(seeded.metrics);
            m += edit.mergeWorkouts(seeded.workouts);
            m += edit.importAppleHealth(health::AppleBatch{{}, seeded.nights, std::nullopt, {}},
                                        QDateTime(QDate(2026, 3, 1), QTime(12, 0), kZone));
            return m;
        });
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        const auto copyStart = std::chrono::steady_clock::now();
        const health::HealthData data = store.data();
        copyMs = std::max(copyMs, msSince(copyStart));
        const QList<health::DailyMetric> estimates = day::estimates::estimate(days, data, store.zone());
        const auto mergeStart = std::chrono::steady_clock::now();
        const auto merged = store.change([&](health::HealthEdit &edit) { return edit.addMetrics(estimates); });
        mergeMs = std::max(mergeMs, msSince(mergeStart));
        fillMs = std::max(fillMs, msSince(start));
        if (!merged)
            state.SkipWithError("the merge failed");
        found = double(estimates.size());
        benchmark::DoNotOptimize(merged);
    }
    state.counters["estimates"] = found;
    state.counters["fill_ms"] = fillMs;
    state.counters["copy_ms"] = copyMs;
    state.counters["merge_ms"] = mergeMs;
    bench::setTarget(state, "fill_ms", 2000);
    bench::setTarget(state, "copy_ms", 5);
    bench::setTarget(state, "merge_ms", 100);
}
BENCHMARK(BM_FillTenYears)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
