// The statistics the habit-to-outcome analysis runs on every refresh: permutation tests of
// 10,000 shuffles and a ridge fit of 30 features over a year of days.
#include "app/statistics.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

std::vector<double> sample(std::mt19937_64 &random, std::size_t count, double shift)
{
    std::normal_distribution<double> normal(shift, 1.0);
    std::vector<double> values(count);
    for (double &v : values)
        v = normal(random);
    return values;
}

void permutationTest(benchmark::State &state)
{
    std::mt19937_64 random(7);
    const auto size = std::size_t(state.range(0));
    const auto a = sample(random, size, 0.0);
    const auto b = sample(random, size, 0.3);
    for (auto _ : state)
        benchmark::DoNotOptimize(mivel::permutationPValue(a, b, 10000, 42));
}
BENCHMARK(permutationTest)->Arg(30)->Arg(60)->Arg(120)->Unit(benchmark::kMillisecond);

void ridgeFitYear(benchmark::State &state)
{
    std::mt19937_64 random(11);
    const std::size_t days = 365;
    const auto features = std::size_t(state.range(0));
    mivel::Matrix rows;
    for (std::size_t d = 0; d < days; ++d)
        rows.push_back(sample(random, features, 0.0));
    const auto outcomes = sample(random, days, 0.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(mivel::ridgeFit(rows, outcomes, 1.0));
}
BENCHMARK(ridgeFitYear)->Arg(30)->Unit(benchmark::kMicrosecond);

void adjustForQuestions(benchmark::State &state)
{
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<double> p(std::size_t(state.range(0)));
    for (double &v : p)
        v = uniform(random);
    for (auto _ : state)
        benchmark::DoNotOptimize(mivel::adjustedPValues(p));
}
BENCHMARK(adjustForQuestions)->Arg(43)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
