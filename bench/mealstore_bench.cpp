// The meal store with five years of meals (four a day, three foods each): a day's totals and the
// week's totals as the health page asks them (target: under 10 ms each), and opening the file.
#include "benchmain.h"

#include "food/mealstore.h"

#include <QTemporaryDir>

#include <memory>

using namespace mivel;
using namespace mivel::food;

namespace {

const QTimeZone kZone("Europe/Berlin");
const QDateTime kNow(QDate(2026, 3, 29), QTime(20, 0), kZone);
constexpr double kTotalsTargetMs = 10;

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<MealStore> store;
    Fixture()
    {
        const QString file = dir.filePath("meals.json");
        MealLog log;
        for (int day = 0; day < 5 * 365; ++day)
            for (int hour : {8, 13, 16, 20}) {
                Meal meal;
                meal.date = QDateTime(kNow.date().addDays(-day), QTime(hour, 15), kZone);
                meal.kind = hour == 8 ? Meal::Kind::Breakfast : hour == 13 ? Meal::Kind::Lunch
                                                            : hour == 20   ? Meal::Kind::Dinner
                                                                           : Meal::Kind::Snack;
                meal.title = QStringLiteral("meal %1").arg(day);
                for (int i = 0; i < 3; ++i) {
                    FoodItem item;
                    item.name = QStringLiteral("food %1").arg(i);
                    item.grams = 100 + i;
                    item.calories = 150 + i;
                    item.protein = 10;
                    item.carbs = 20;
                    item.fat = 5;
                    item.fiber = 2;
                    meal.items.append(item);
                }
                log.meals.append(std::move(meal));
            }
        {
            PrivateStore<MealLog> writer(file, MealLog{});
            if (!writer.update([&](MealLog &value) { value = log; })) {
                std::fprintf(stderr, "couldn't write meals.json\n");
                std::exit(1);
            }
        }
        store = std::make_unique<MealStore>(file, std::nullopt, kZone);
        std::fprintf(stderr, "meals.json: %lld meals\n", qlonglong(store->all().size()));
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_DayTotals(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.store->totals(kNow));
    state.counters["day_ms"] = benchmark::Counter(double(state.iterations()) * 1e-3,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    bench::setTarget(state, "day_ms", kTotalsTargetMs);
}
BENCHMARK(BM_DayTotals)->Unit(benchmark::kMillisecond);

void BM_WeekTotals(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.store->dayTotals(7, kNow));
    state.counters["week_ms"] = benchmark::Counter(double(state.iterations()) * 1e-3,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    bench::setTarget(state, "week_ms", kTotalsTargetMs);
}
BENCHMARK(BM_WeekTotals)->Unit(benchmark::kMillisecond);

void BM_Open(benchmark::State &state)
{
    Fixture &f = fixture();
    const QString file = f.dir.filePath("meals.json");
    for (auto _ : state)
        benchmark::DoNotOptimize(MealStore(file, std::nullopt, kZone).unreadCount());
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return mivel::bench::runBenchmarks(argc, argv);
}
