// The health store at three years of data (~130,000 daily values, 115,000 timed readings, 2,000
// workouts): a save of the whole file on a worker thread, a sync's 30-day batch of every kind
// merged, the file opened, and the per-day source choice computed in full and answered from its
// cache. The figures with targets fail the run above them.
#include "benchmain.h"
#include "privatehome.h"

#include "app/settingsstore.h"
#include "healthstore/healthstore.h"

#include <QFileInfo>
#include <QVariantMap>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace mivel;
using namespace mivel::health;

const QTimeZone kZone("Europe/Rome");
const QDateTime kNow(QDate(2026, 3, 5), QTime(18, 0), kZone);
constexpr int kDays = 3 * 365;

constexpr double kSaveTargetMs = 200;
constexpr double kMergeTargetMs = 100;
constexpr double kRecomputeTargetMs = 20;
constexpr double kCachedTargetUs = 10;

double msSince(std::chrono::steady_clock::time_point begin)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Three years: every kind from the phone, WHOOP and Fitbit and the hand-logged totals each day
// (131,400 values); a glucose reading every five minutes for the last 400 days; two workouts of
// two sources on ten days of eleven.
HealthData threeYears()
{
    HealthData d;
    const QString apple = QString::fromLatin1(kAppleHealth);
    const QString whoop = QString::fromLatin1(kWhoop);
    const QString fitbit = QString::fromLatin1(kFitbit);
    for (int day = 0; day < kDays; ++day) {
        const QDateTime start = kNow.date().addDays(-day).startOfDay(kZone);
        for (const MetricKindInfo &k : metricKinds()) {
            const double v = 10 + (day * 7 + int(k.kind)) % 50;
            d.metrics.push_back(DailyMetric{start, k.kind, v, apple});
            d.metrics.push_back(DailyMetric{start, k.kind, v + 1, whoop});
            d.metrics.push_back(DailyMetric{start, k.kind, v + 2, fitbit});
        }
        for (MetricKind hand : {MetricKind::Caffeine, MetricKind::Water, MetricKind::Mood})
            d.metrics.push_back(DailyMetric{start, hand, 3, QString::fromLatin1(kMivel)});
        if (day % 11 != 0) {
            const QDateTime run = start.addSecs(7 * 3600);
            d.workouts.push_back(Workout{QStringLiteral("AH:%1").arg(day), QStringLiteral("Run"), run, run.addSecs(3000), apple,
                                         std::nullopt, 150, 175, 600, 8000, std::nullopt});
            d.workouts.push_back(Workout{QStringLiteral("WHOOP:%1").arg(day), QStringLiteral("Running"), run.addSecs(120),
                                         run.addSecs(3100), whoop, 11.5, 151, 176, 610, std::nullopt,
                                         QList<double>{5, 10, 20, 10, 5}});
        }
    }
    const QDateTime firstReading = kNow.addDays(-400);
    for (int i = 0; i < 115000; ++i)
        d.readings.push_back(HealthReading{QStringLiteral("glucose"), firstReading.addSecs(qint64(i) * 300),
                                           80 + (i * 13) % 60 + 0.5, std::nullopt, apple});
    return d;
}

struct Fixture {
    QString folder = bench::usePrivateHome("healthstore");
    QString file = folder + QStringLiteral("/data/health.json");
    SettingsStore settings{folder + QStringLiteral("/config"), QStringLiteral("healthbench")};
    std::unique_ptr<HealthStore> store;

    Fixture()
    {
        settings.setValue(QString::fromLatin1(kSourcesKey), QVariantMap{{QStringLiteral("sleep"), QStringLiteral("WHOOP")}});
        // Written once through the store, then opened as the app opens it.
        {
            HealthStore filling(file, &settings, kZone);
            const HealthData data = threeYears();
            const auto filled = filling.change([&](HealthEdit &e) {
                Merged m = e.addMetrics(data.metrics);
                m += e.mergeWorkouts(data.workouts);
                AppleBatch batch;
                batch.readings = data.readings;
                m += e.importAppleHealth(batch, kNow);
                return m;
            });
            if (!filled) {
                std::fprintf(stderr, "couldn't fill the store: %s\n", qPrintable(filled.error()));
                std::exit(1);
            }
        }
        store = std::make_unique<HealthStore>(file, &settings, kZone);
        const HealthData d = store->data();
        std::fprintf(stderr, "health.json: %lld values, %lld readings, %lld workouts, %.1f MB\n",
                     qlonglong(d.metrics.size()), qlonglong(d.readings.size()), qlonglong(d.workouts.size()),
                     double(QFileInfo(file).size()) / 1e6);
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// One hand log stored and the whole file rewritten, on a worker thread as every writer runs.
void BM_SaveThreeYears(benchmark::State &state)
{
    Fixture &f = fixture();
    std::vector<double> ms;
    int i = 0;
    for (auto _ : state) {
        double took = 0;
        std::thread worker([&] {
            const auto begin = std::chrono::steady_clock::now();
            const auto saved = f.store->addLog(HealthLog{QUuid::createUuid(), QStringLiteral("water"), 250, std::nullopt,
                                                         kNow.addSecs(-60 * ++i)});
            took = msSince(begin);
            if (!saved) {
                std::fprintf(stderr, "save failed: %s\n", qPrintable(saved.error()));
                std::exit(1);
            }
        });
        worker.join();
        ms.push_back(took);
    }
    state.counters["save_ms"] = median(ms);
    state.counters["save_max_ms"] = *std::max_element(ms.begin(), ms.end());
    bench::setTarget(state, "save_ms", kSaveTargetMs);
}
BENCHMARK(BM_SaveThreeYears)->Iterations(15)->Unit(benchmark::kMillisecond);

// The whole file's text alone (the rest of a save is the write and its flush to disk).
void BM_EncodeThreeYears(benchmark::State &state)
{
    Fixture &f = fixture();
    const HealthData data = f.store->data();
    std::vector<double> ms;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        const auto text = json::encode(data);
        ms.push_back(msSince(begin));
        benchmark::DoNotOptimize(text->size());
    }
    state.counters["encode_ms"] = median(ms);
}
BENCHMARK(BM_EncodeThreeYears)->Iterations(10)->Unit(benchmark::kMillisecond);

// A sync's 30 days of all 39 kinds merged into the full store in memory (the save is timed
// above), its values changed on every round so each merge replaces 1,170 values.
void BM_MergeThirtyDayBatch(benchmark::State &state)
{
    Fixture &f = fixture();
    HealthStore inMemory(std::nullopt, &f.settings, kZone);
    const HealthData full = f.store->data();
    (void)inMemory.change([&](HealthEdit &e) {
        Merged m = e.addMetrics(full.metrics);
        m += e.mergeWorkouts(full.workouts);
        return m;
    });
    std::vector<double> ms;
    int round = 0;
    for (auto _ : state) {
        QList<DailyMetric> batch;
        ++round;
        for (int day = 0; day < 30; ++day)
            for (const MetricKindInfo &k : metricKinds())
                batch.push_back(DailyMetric{kNow.addDays(-day), k.kind, double(round * 1000 + day), QString::fromLatin1(kWhoop)});
        const auto begin = std::chrono::steady_clock::now();
        const auto merged = inMemory.change([&](HealthEdit &e) { return e.addMetrics(batch); });
        ms.push_back(msSince(begin));
        if (!merged || merged->added + merged->replaced != 30 * 39) {
            std::fprintf(stderr, "the batch wasn't merged whole\n");
            std::exit(1);
        }
    }
    state.counters["merge_ms"] = median(ms);
    bench::setTarget(state, "merge_ms", kMergeTargetMs);
}
BENCHMARK(BM_MergeThirtyDayBatch)->Iterations(20)->Unit(benchmark::kMillisecond);

// The file opened and read, as at launch.
void BM_LoadThreeYears(benchmark::State &state)
{
    Fixture &f = fixture();
    std::vector<double> ms;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        HealthStore opened(f.file, &f.settings, kZone);
        benchmark::DoNotOptimize(opened.version());
        ms.push_back(msSince(begin));
    }
    state.counters["load_ms"] = median(ms);
}
BENCHMARK(BM_LoadThreeYears)->Iterations(5)->Unit(benchmark::kMillisecond);

// The per-day view computed in full over every stored value and workout: asked for two days in
// turn, so every call recomputes.
void BM_ChosenFullRecompute(benchmark::State &state)
{
    Fixture &f = fixture();
    std::vector<double> ms;
    int i = 0;
    for (auto _ : state) {
        const QDateTime when = kNow.addDays(-(i++ % 2));
        const auto begin = std::chrono::steady_clock::now();
        const auto view = f.store->chosen(when);
        ms.push_back(msSince(begin));
        benchmark::DoNotOptimize(view->metrics.size());
    }
    state.counters["recompute_ms"] = median(ms);
    bench::setTarget(state, "recompute_ms", kRecomputeTargetMs);
}
BENCHMARK(BM_ChosenFullRecompute)->Iterations(20)->Unit(benchmark::kMillisecond);

// The same view answered from the cache, as every number drawn asks it (the picks read from
// the settings each time).
void BM_ChosenCached(benchmark::State &state)
{
    Fixture &f = fixture();
    (void)f.store->chosen(kNow);
    for (auto _ : state)
        benchmark::DoNotOptimize(f.store->chosen(kNow));
    state.counters["cached_us"] = benchmark::Counter(double(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    bench::setTarget(state, "cached_us", kCachedTargetUs);
}
BENCHMARK(BM_ChosenCached)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return mivel::bench::runBenchmarks(argc, argv);
}
