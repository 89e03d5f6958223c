// The health page's model over a large store (400 days of 39 kinds from three sources, 200 tests
// in 30 reports, five years of meals, three a day): the main thread's share of a reload, which must stay under a 16 ms frame (the
// reload itself, applying the worker's reading and the views reading every figure, counted in the
// main thread's processor time, so the wait for the worker isn't counted), and the worker's
// reading for comparison.
#include "benchmain.h"

#include "app/settingsstore.h"
#include "food/mealstore.h"
#include "healthstore/healthstore.h"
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
        for (int day = 0; day < 5 * 365; ++day)
            for (int m = 0; m < 3; ++m) {
                food::Meal meal;
                meal.date = QDateTime(kNow.date().addDays(-day), QTime(8 + 5 * m, 0), kZone);
                meal.kind = m == 0 ? food::Meal::Kind::Breakfast : m == 1 ? food::Meal::Kind::Lunch : food::Meal::Kind::Dinner;
                meal.title = QStringLiteral("Meal %1").arg(m);
                meal.items = {food::FoodItem{QStringLiteral("Oats"), 80.0, std::nullopt, 300, 10, 54, 6, 8.0, 1.0, 5.0},
                              food::FoodItem{QStringLiteral("Milk"), std::nullopt, 200.0, 130, 7, 10, 7, std::nullopt, 10.0, 90.0}};
                (void)meals.add(meal);
            }
        QList<DailyMetric> values;
        const char *sources[] = {kAppleHealth, kWhoop, kFitbit};
        for (int day = 0; day < 400; ++day) {
            const QDateTime start = kNow.date().addDays(-day).startOfDay(kZone);
            for (const MetricKindInfo &k : metricKinds())
                for (int s = 0; s < 3; ++s)
                    values << DailyMetric{start, k.kind, double(5 + (day * 7 + int(k.kind) + s) % 50),
                                          QString::fromLatin1(sources[s])};
        }
        (void)store.change([&](HealthEdit &e) { return e.addMetrics(values); });
        // 2,000 workouts, five a day over the 400 days (the training card reads this week's).
        QList<Workout> workouts;
        for (int i = 0; i < 2000; ++i) {
            Workout w;
            w.id = QStringLiteral("whoop:%1").arg(i);
            w.sport = i % 2 ? QStringLiteral("Running") : QStringLiteral("Functional Fitness");
            w.start = kNow.addSecs(-qint64(i) * 17280 - 3600);
            w.end = w.start.addSecs(2700);
            w.source = QString::fromLatin1(kWhoop);
            w.strain = 6 + i % 12;
            workouts << w;
        }
        (void)store.importWorkouts(workouts);
        QList<LabMarker> markers;
        for (int report = 0; report < 30; ++report)
            for (int test = 0; test < 200; ++test) {
                LabMarker m;
                m.key = QStringLiteral("test%1").arg(test);
                m.name = QStringLiteral("Test %1").arg(test);
                m.value = 40 + (report * 13 + test) % 40;
                m.unit = QStringLiteral("mg/dL");
                m.low = 45;
                m.high = 70;
                m.date = kNow.addDays(-report * 60);
                m.group = test % 11 == 10 ? QStringLiteral("Other") : QStringLiteral("Lipids");
                m.report = QStringLiteral("/home/me/Downloads/report-%1.pdf").arg(report);
                m.lab = QStringLiteral("Synlab");
                markers << m;
            }
        (void)store.importMarkers(markers);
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
