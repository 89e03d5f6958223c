// The health page's model over a large store (400 days of 39 kinds from three sources, 200 tests
// in 30 reports, five years of meals, three a day): the main thread's share of a reload, which must stay under a 16 ms frame (the
// reload itself, applying the worker's reading and the views reading every figure, counted in the
// main thread's processor time, so the wait for the worker isn't counted), and the worker's
// reading for comparison.
#include "benchmain.h"

#include "app/settingsstore.h"
#include "food/mealstore.h"
#include "healthstore/healthstore.h"
#include "healthpagedata.h"
#include "healthui/healthmodel.h"
#include "privatehome.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

using namespace mivel;
using namespace mivel::health;

namespace {

const QTimeZone kZone("Europe/London");
const QDateTime kNow(QDate(2026, 3, 30), QTime(9, 0), kZone);
constexpr double kMainThreadTargetMs = 16;

double threadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Fixture {
    QString folder = bench::usePrivateHome("healthpage");
    SettingsStore settings{folder + "/config", QStringLiteral("healthpage-bench")};
    HealthStore store{std::nullopt, &settings, kZone};
    food::MealStore meals{std::nullopt, std::nullopt, kZone};

    Fixture()
    {
        for (const food::Meal &meal : bench::fiveYearsOfMeals(kNow, kZone))
            (void)meals.add(meal);
        bench::fillHealthStore(store, kNow, kZone);
    }
    HealthModel::Services services()
    {
        HealthModel::Services s;
        s.store = [this]() -> HealthStore & { return store; };
        s.now = [] { return kNow; };
        s.settings = &settings;
        s.meals = [this]() -> food::MealStore & { return meals; };
        s.goals = [](const QDateTime &) { return food::NutritionGoals{}; };
        return s;
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// What the page reads after a reload: every figure.
void readAll(const HealthModel &model)
{
    benchmark::DoNotOptimize(model.readiness());
    benchmark::DoNotOptimize(model.statRow());
    benchmark::DoNotOptimize(model.vitals().value(QStringLiteral("stories")).toList().size());
    benchmark::DoNotOptimize(model.vitals().value(QStringLiteral("measures")).toList().size());
    benchmark::DoNotOptimize(model.blood().value(QStringLiteral("panels")).toList().size());
    benchmark::DoNotOptimize(model.blood().value(QStringLiteral("reports")).toList().size());
    benchmark::DoNotOptimize(model.food().value(QStringLiteral("meals")).toList().size());
    benchmark::DoNotOptimize(model.headline());
    benchmark::DoNotOptimize(model.contributors());
    benchmark::DoNotOptimize(model.sleepColumns());
    // The bento: its cards, the chart drawn at the page's width, the highlights and the reminder.
    benchmark::DoNotOptimize(model.bento());
    benchmark::DoNotOptimize(model.highlights().size());
    benchmark::DoNotOptimize(model.chartGeometry(740));
    benchmark::DoNotOptimize(model.windDown());
}

void BM_HealthModelReloadMainThread(benchmark::State &state)
{
    Fixture &f = fixture();
    HealthModel model(f.services());
    double worst = 0;
    for (auto _ : state) {
        // The loop sleeps while the worker reads.
        QEventLoop loop;
        QObject::connect(&model, &HealthModel::reloadingChanged, &loop, [&] {
            if (!model.reloading())
                loop.quit();
        });
        const double before = threadMs();
        model.reload();
        if (model.reloading())
            loop.exec();
        readAll(model);
        const double spent = threadMs() - before;
        worst = std::max(worst, spent);
        state.SetIterationTime(spent / 1e3);
    }
    state.counters["worst_ms"] = worst;
    bench::setTarget(state, "worst_ms", kMainThreadTargetMs);
}
BENCHMARK(BM_HealthModelReloadMainThread)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The worker's share: the reading itself.
void BM_HealthModelReadWorker(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(HealthModel::read(f.store, kNow, 30));
}
BENCHMARK(BM_HealthModelReadWorker)->Unit(benchmark::kMillisecond)->Iterations(10);

// The worker's reading of the food part over five years of meals.
void BM_HealthModelReadFoodWorker(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(HealthModel::readFood(f.meals, food::NutritionGoals{}, kNow));
}
BENCHMARK(BM_HealthModelReadFoodWorker)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
