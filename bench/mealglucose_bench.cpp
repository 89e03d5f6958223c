// A month of meals against a glucose sensor's readings every five minutes: the ranking of 150
// meals by their rise over 31 days of 8,928 readings (sorted once, each meal's window found by a
// binary search; target: under 10 ms), and one meal's response as its card asks it (under 1 ms).
#include "benchmain.h"

#include "food/mealglucose.h"

#include <cmath>

using namespace mivel;
using namespace mivel::food;

namespace {

const QTimeZone kZone("Europe/Berlin");
const QDateTime kNow(QDate(2026, 3, 29), QTime(22, 0), kZone);
constexpr double kRankTargetMs = 10;
constexpr double kOneTargetMs = 1;

struct Fixture {
    QList<Meal> meals;
    QList<health::HealthReading> readings;
    Fixture()
    {
        const QDateTime from = kNow.addDays(-31);
        for (qint64 s = 0; s < 31 * 86400; s += 300)
            readings.append(health::HealthReading{QStringLiteral("glucose"), from.addSecs(s),
                                                  95 + 30 * std::sin(double(s) / 5400.0), std::nullopt, {}});
        // Newest first, as a store hands them over unsorted.
        std::reverse(readings.begin(), readings.end());
        for (int day = 0; day < 30; ++day)
            for (int hour : {8, 11, 13, 16, 20}) {
                Meal meal;
                meal.date = QDateTime(kNow.date().addDays(-day - 1), QTime(hour, 10), kZone);
                meal.title = QStringLiteral("meal %1").arg(day);
                meals.append(meal);
            }
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_Ranked(benchmark::State &state)
{
    Fixture &f = fixture();
    qsizetype ranked = 0;
    for (auto _ : state)
        ranked = rankedByGlucose(f.meals, f.readings).size();
    if (ranked != f.meals.size())
        state.SkipWithError("not every meal had a response");
    state.counters["rank_ms"] = benchmark::Counter(double(state.iterations()) * 1e-3,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    bench::setTarget(state, "rank_ms", kRankTargetMs);
}
BENCHMARK(BM_Ranked)->Unit(benchmark::kMillisecond);

void BM_OneMeal(benchmark::State &state)
{
    Fixture &f = fixture();
    // The card's window: an hour before to four after.
    const QDateTime meal = f.meals.first().date;
    QList<health::HealthReading> window;
    for (const health::HealthReading &r : f.readings)
        if (r.date >= meal.addSecs(-3600) && r.date <= meal.addSecs(4 * 3600))
            window.append(r);
    for (auto _ : state)
        benchmark::DoNotOptimize(glucoseResponse(meal, window));
    state.counters["one_ms"] = benchmark::Counter(double(state.iterations()) * 1e-3,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    bench::setTarget(state, "one_ms", kOneTargetMs);
}
BENCHMARK(BM_OneMeal)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return mivel::bench::runBenchmarks(argc, argv);
}
