// The health insights' worker over the day table at 120 days of all 44 features: the habit and
// outcome links with their permutation tests and adjusted p-values, the recovery forecast, the
// early warning and the sleep coach, as one refresh runs them off the main thread. Target: under
// 2 s (worker_ms). The main thread's share of the same refresh is measured with the page on
// screen by bench_healthpage_window (InsightsRefresh, under 4 ms).
#include "benchmain.h"
#include "app/statistics.h"
#include "healthcoach/insightengines.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

using namespace mivel;
using namespace mivel::health;

namespace {

const QTimeZone kZone("Europe/Berlin");
const QDateTime kToday(QDate(2026, 3, 31), QTime(12, 0), kZone);

double uniform(SplitMix64 &random)
{
    return double(random.next() >> 11) / double(1ULL << 53);
}

// 120 days, every feature on every day. Each day is a good or a bad one: the yes/no habits lean
// with it (80 % against 20 %) and every number moves with it (a third of its usual size), so
// nearly every question of the links finds a difference that matters and runs its permutation
// test, as a long record with real habits does.
QList<LifeDay> table()
{
    SplitMix64 random(20260331);
    const QList<DayFeature> yesNo{DayFeature::HardTraining, DayFeature::LateMeal, DayFeature::LateCaffeine,
                                  DayFeature::LateScreen, DayFeature::Weekend, DayFeature::EatingOut, DayFeature::Delivery,
                                  DayFeature::LateOut, DayFeature::TravelDay, DayFeature::LateMeetings};
    QList<LifeDay> days;
    for (int i = 119; i >= 0; --i) {
        LifeDay day;
        day.day = kToday.addDays(-i);
        const bool bad = uniform(random) < 0.5;
        for (int f = 0; f <= int(DayFeature::LateMeetings); ++f) {
            const double usual = 10 + f * 3;
            day.values[DayFeature(f)] = usual * (1 + (bad ? -0.33 : 0.33) * (0.5 + uniform(random)));
        }
        for (DayFeature feature : yesNo)
            day.values[feature] = uniform(random) < (bad ? 0.8 : 0.2) ? 1 : 0;
        day.values[DayFeature::Sleep] = (bad ? 6.2 : 7.8) + uniform(random) * 0.8;
        day.values[DayFeature::Recovery] = (bad ? 45 : 72) + uniform(random) * 12;
        day.values[DayFeature::Hrv] = (bad ? 41 : 58) + uniform(random) * 8;
        day.values[DayFeature::RestingHR] = (bad ? 60 : 52) + uniform(random) * 4;
        day.values[DayFeature::Bedtime] = (bad ? 24.2 : 22.8) + uniform(random) * 0.6;
        days << day;
    }
    return days;
}

void InsightsWorker(benchmark::State &state)
{
    const QList<LifeDay> days = table();
    const HealthInsights::Engines engines = insightEngines();
    double worst = 0;
    std::size_t kept = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const QList<LifeFinding> findings = engines.findings(days, 0.75);
        const auto forecast = engines.forecast(days);
        const auto warning = engines.warning(days);
        const auto sleep = engines.sleep(days);
        benchmark::DoNotOptimize(forecast.has_value());
        benchmark::DoNotOptimize(warning.has_value());
        benchmark::DoNotOptimize(sleep.has_value());
        worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        kept = std::size_t(findings.size());
    }
    if (kept == 0)
        state.SkipWithError("the links found nothing to test");
    state.counters["worker_ms"] = worst;
    state.counters["findings"] = double(kept);
    mivel::bench::setTarget(state, "worker_ms", 2000);
}
BENCHMARK(InsightsWorker)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return mivel::bench::runBenchmarks(argc, argv);
}
