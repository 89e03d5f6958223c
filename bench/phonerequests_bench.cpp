// The phone's requests at size: the money snapshot over a ledger of 50,000 records (target
// 50 ms), the health snapshot with its history over a year of every daily kind from three
// sources, 800 workouts and 1,400 meals (target 1 s), the today snapshot over the same year and
// ledger with the dashboard's cards (target 1 s), and a 20 MB photo taken in through the photo handler while the main thread's longest
// stall is measured by a 5 ms timer (target 50 ms).
#include "benchmain.h"

#include "app/settingsstore.h"
#include "life/lifefeature.h"
#include "memoryconnection.h"
#include "money/bills.h"
#include "money/moneystore.h"
#include "money/subscription.h"
#include "paperwork/document.h"
#include "phone/linkmessages.h"
#include "phone/phonerequests.h"
#include "phone/requests/moneysnapshot.h"
#include "phone/requests/healthsnapshot.h"
#include "phone/requests/todayparts.h"
#include "overview/overviewfeed.h"
#include "food/mealstore.h"
#include "healthstore/healthstore.h"

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <benchmark/benchmark.h>

using namespace mivel;
using namespace mivel::phone;

namespace {

const QDateTime g_now(QDate(2026, 3, 18), QTime(12, 0));

QList<Expense> ledgerRecords(int count)
{
    QRandomGenerator random(42);
    QList<Expense> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        Expense e;
        e.date = g_now.addSecs(-qint64(random.bounded(365 * 86400)));
        e.merchant = QStringLiteral("SHOP %1").arg(random.bounded(3000));
        e.amount = -double(random.bounded(1, 20000)) / 100.0;
        e.currency = random.bounded(20) == 0 ? QStringLiteral("$") : QStringLiteral("€");
        e.category = allCategories()[size_t(random.bounded(11))];
        e.source = QStringLiteral("/home/u/statement-%1.csv").arg(i % 24);
        list << e;
    }
    return list;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_MoneySnapshot(benchmark::State &state)
{
    MoneyStore ledger(std::nullopt);
    (void)ledger.add(ledgerRecords(50000));
    Bills bills{QString()};
    Subscriptions subscriptions(std::nullopt);
    DocumentStore documents(std::nullopt);
    const MoneySources sources{ledger, bills, subscriptions, nullptr, &documents, true, HomeRegion{QStringLiteral("IT"), {}}};
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        benchmark::DoNotOptimize(moneySnapshot(sources, g_now));
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    state.counters["median_ms"] = median(ms);
    bench::setTarget(state, "median_ms", 50);
}
BENCHMARK(BM_MoneySnapshot)->Unit(benchmark::kMillisecond)->Iterations(10);

// A year of every daily kind from three sources, 800 workouts and 1,400 meals.
void fillAYear(health::HealthStore &store, food::MealStore &meals)
{
    QRandomGenerator random(7);
    QList<health::DailyMetric> metrics;
    const QStringList names{QStringLiteral("WHOOP"), QStringLiteral("Apple Health"), QStringLiteral("Fitbit")};
    for (int day = 0; day < 365; ++day)
        for (int kind = 0; kind < health::kMetricKindCount; ++kind)
            for (const QString &source : names)
                metrics << health::DailyMetric{g_now.date().addDays(-day).startOfDay(), health::MetricKind(kind),
                                               double(random.bounded(1, 200)), source};
    (void)store.change([&](health::HealthEdit &e) { return e.addMetrics(metrics); });
    QList<health::Workout> workouts;
    for (int i = 0; i < 800; ++i) {
        health::Workout w;
        w.id = QStringLiteral("w%1").arg(i);
        w.sport = i % 3 ? QStringLiteral("Running") : QStringLiteral("Functional Fitness");
        w.start = g_now.addSecs(-qint64(random.bounded(365 * 86400)));
        w.end = w.start.addSecs(45 * 60);
        w.source = QStringLiteral("WHOOP");
        workouts << w;
    }
    (void)store.importWorkouts(workouts);
    for (int i = 0; i < 1400; ++i) {
        food::Meal meal;
        meal.date = g_now.addSecs(-qint64(random.bounded(365 * 86400)));
        meal.title = QStringLiteral("Meal %1").arg(i);
        meal.items = {food::FoodItem{QStringLiteral("Rice"), 150.0, std::nullopt, 200, 4, 45, 1},
                      food::FoodItem{QStringLiteral("Chicken"), 120.0, std::nullopt, 180, 30, 0, 6}};
        (void)meals.add(meal);
    }
}

void BM_HealthSnapshotOverAYear(benchmark::State &state)
{
    health::HealthStore store(std::nullopt);
    food::MealStore meals(std::nullopt, std::nullopt);
    fillAYear(store, meals);
    HealthSources sources;
    sources.store = &store;
    sources.meals = &meals;
    std::vector<double> ms;
    qsizetype days = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const HealthSnapshot snapshot = healthSnapshot(sources, g_now);
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        days = snapshot.history ? snapshot.history->days.size() : 0;
    }
    state.counters["median_ms"] = median(ms);
    state.counters["days"] = double(days);
    bench::setTarget(state, "median_ms", 1000);
}
BENCHMARK(BM_HealthSnapshotOverAYear)->Unit(benchmark::kMillisecond)->Iterations(5);

// The today snapshot over the same year with the 50,000 ledger records: the readiness, today's
// food against the goals, the money of the day and the month, and the dashboard's section cards
// over the overview's stores (no brief, no pull).
void BM_TodaySnapshotOverAYear(benchmark::State &state)
{
    QTemporaryDir dir;
    SettingsStore settings(dir.path(), QStringLiteral("bench"));
    LifeSettings life(settings);
    health::HealthStore store(std::nullopt);
    food::MealStore meals(std::nullopt, std::nullopt);
    fillAYear(store, meals);
    MoneyStore ledger(std::nullopt);
    (void)ledger.add(ledgerRecords(50000));
    Bills bills{QString()};
    Subscriptions subscriptions(std::nullopt);
    DocumentStore documents(std::nullopt);
    overview::StoreReach reach;
    reach.settings = &settings;
    reach.ledger = &ledger;
    reach.subscriptions = &subscriptions;
    reach.documents = &documents;
    reach.health = [&store]() -> const health::HealthStore * { return &store; };
    reach.meals = [&meals](QDateTime now) { return meals.meals(now); };
    QThreadPool pool;
    std::vector<double> ms;
    qsizetype cards = 0;
    for (auto _ : state) {
        TodaySources sources{life, ledger, bills, &documents};
        sources.figures = FigureSources{&store, &meals, &settings, &ledger, nullptr, HomeRegion{QStringLiteral("IT"), {}}};
        sources.pool = &pool;
        sources.overviewStores = [&reach](QDateTime now, QList<Trip> trips) { return overview::readStores(reach, now, trips); };
        QElapsedTimer clock;
        clock.start();
        const TodaySnapshot snapshot = QCoro::waitFor(todaySnapshot(std::move(sources), g_now));
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        cards = snapshot.sections ? snapshot.sections->size() : 0;
        if (!snapshot.spentMonth || !snapshot.sections)
            state.SkipWithError("the year's figures weren't read");
    }
    state.counters["median_ms"] = median(ms);
    state.counters["cards"] = double(cards);
    bench::setTarget(state, "median_ms", 1000);
}
BENCHMARK(BM_TodaySnapshotOverAYear)->Unit(benchmark::kMillisecond)->Iterations(5);

// A photo of about 20 MB: a JPEG of noise at full quality.
QByteArray twentyMegabytePhoto()
{
    QImage image(3700, 2760, QImage::Format_RGB32);
    QRandomGenerator random(9);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "jpeg", 100);
    return bytes;
}

void BM_PhotoMainThreadStall(benchmark::State &state)
{
    const QByteArray photo = twentyMegabytePhoto();
    QTemporaryDir dir;
    SettingsStore settings(dir.path(), QStringLiteral("bench"));
    LifeSettings life(settings);
    MoneyStore ledger(std::nullopt);
    Bills bills{QString()};
    Subscriptions subscriptions(std::nullopt);
    PhoneRequests::Stores stores{settings, life, ledger, bills, subscriptions};
    stores.inbox = dir.filePath(QStringLiteral("phone-inbox"));
    PhoneRequests requests(stores);
    auto computerEnd = std::make_shared<test::MemoryConnection>();
    auto channel = std::make_shared<LinkChannel>(computerEnd, QByteArray(32, 'c'), QByteArray(32, 'p'));
    std::vector<double> stalls;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        qint64 longest = 0;
        QTimer ticks;
        ticks.setInterval(5);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            const qint64 at = clock.elapsed();
            longest = std::max(longest, at - last);
            last = at;
        });
        ticks.start();
        const bool answered = QCoro::waitFor(requests.handler()(request::Photo{QUuid::createUuid(), photo}, channel, QUuid()));
        longest = std::max(longest, clock.elapsed() - last);
        ticks.stop();
        computerEnd->written.clear();
        if (!answered)
            state.SkipWithError("the photo wasn't answered");
        stalls.push_back(double(longest));
    }
    state.counters["photo_mb"] = double(photo.size()) / 1e6;
    state.counters["stall_ms"] = *std::max_element(stalls.begin(), stalls.end());
    bench::setTarget(state, "stall_ms", 50);
}
BENCHMARK(BM_PhotoMainThreadStall)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
