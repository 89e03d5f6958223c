// The overview pipeline as the today page's minute runs it on the main thread: the eleven tiles,
// the four summaries, the summary line and the cards' maps for the view, over a day of 200
// events, 300 reminders, 500 documents, 40 promises, 20 trips, 60 lab markers and a week of work
// (target 1 ms at the 95th percentile). Beside it the month review as the health page's month
// button builds it: three years of meals, three a day, and 70 days of every figure's readings
// with a workout every other day (target 16 ms at the 95th percentile).
#include "benchmain.h"
#include "healthstore/healthstore.h"
#include "overview/monthreview.h"
#include "overview/overview.h"
#include "overview/overviewmodel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace mivel;
using namespace mivel::overview;

namespace {

const QTimeZone kZone("Europe/Berlin");
const QDateTime kNow(QDate(2026, 3, 10), QTime(9, 0), kZone);

Inputs inputs()
{
    Inputs in;
    in.now = kNow;
    in.clock.zone = kZone;
    in.clock.locale = QLocale(QLocale::English, QLocale::UnitedKingdom);
    in.clock.hours = HourCycle::TwentyFour;
    brief::Brief b;
    for (int i = 0; i < 200; ++i) {
        brief::Event e;
        e.uid = QStringLiteral("e%1").arg(i);
        e.title = QStringLiteral("Meeting %1").arg(i);
        e.start = kNow.addSecs((i * 137) % 40000 - 7200);
        e.end = e.start.addSecs(1800);
        e.allDay = i % 40 == 0;
        e.busy = i % 7 != 0;
        e.id = brief::eventId(e.uid, e.start);
        b.events << e;
    }
    for (int i = 0; i < 300; ++i)
        b.reminders << brief::Reminder{QStringLiteral("r%1").arg(i), QStringLiteral("Task %1").arg(i),
                                       i % 4 ? std::optional<QDateTime>(kNow.addSecs((i - 150) * 900)) : std::nullopt,
                                       {}, {}};
    QList<brief::Promise> promises;
    for (int i = 0; i < 40; ++i) {
        brief::Promise p;
        p.text = QStringLiteral("I'll send the report %1").arg(i);
        p.to = QStringLiteral("Anna");
        p.bundleID = i % 2 ? QStringLiteral("org.telegram.desktop") : QString();
        promises << p;
    }
    b.promises = promises.mid(0, 10);
    in.brief = b;
    in.promises = promises;
    for (int i = 0; i < 500; ++i) {
        LifeDocument d;
        d.kind = LifeDocument::kinds()[i % LifeDocument::kinds().size()];
        d.title = QStringLiteral("Document %1").arg(i);
        if (i % 3)
            d.expires = kNow.addDays(i % 900 - 60);
        in.documents << d;
    }
    QList<Trip> trips;
    for (int i = 0; i < 20; ++i) {
        Trip t;
        t.number = QStringLiteral("LH %1").arg(i);
        t.departs = kNow.addSecs(i * 86400 * 2 + 3600);
        t.from = {QStringLiteral("BER"), QStringLiteral("Berlin")};
        t.to = {QStringLiteral("FCO"), QStringLiteral("Rome")};
        trips << t;
    }
    in.trips = trips;
    QList<day::WorkDay> week;
    for (int i = 0; i < 7; ++i) {
        day::DayStats s;
        s.active = 3600 * (i + 1);
        s.focus = 1800 * i;
        s.switches = 40 + i;
        s.projects = {{QStringLiteral("mivel"), 3600, {}}, {QStringLiteral("docs"), 900, {}}};
        week << day::WorkDay{kNow.date().addDays(i - 6).startOfDay(kZone), s};
    }
    in.week = week;
    in.memoryOn = true;
    in.readiness.tier = health::Readiness::Tier::Steady;
    in.readiness.recovery = 64;
    in.readiness.sleep = 7.2;
    in.recoveryWeek = {55, 60, 72, 64, 58, 70, 64};
    for (int i = 0; i < 60; ++i) {
        health::LabMarker m;
        m.name = QStringLiteral("Marker %1").arg(i);
        m.value = i;
        m.low = 10;
        m.high = 50;
        m.unit = QStringLiteral("mg/dL");
        m.date = kNow.addDays(-30);
        in.markers << m;
    }
    MoneySummary money;
    money.spent = 1234.5;
    money.currency = QStringLiteral("€");
    money.byCategory = {{ExpenseCategory::Groceries, 400, 300}};
    money.count = 200;
    in.money = money;
    for (int i = 0; i < 12; ++i) {
        Subscription s;
        s.name = QStringLiteral("Service %1").arg(i);
        s.amount = 9.99;
        s.currency = QStringLiteral("€");
        s.next = kNow.addDays(i);
        in.upcoming << s;
    }
    in.training.weeks = QList<TrainingWeek>(8, TrainingWeek{120, 3});
    in.training.thisWeek = 3;
    in.training.usualMinutes = 150;
    in.training.recent = {{kNow.addDays(-1), QStringLiteral("Run")}};
    return in;
}

double p95(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[std::min(times.size() - 1, size_t(double(times.size()) * 0.95))];
}

void OverviewPipeline(benchmark::State &state)
{
    const Inputs in = inputs();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const QList<Tile> built = tiles(in);
        const QList<Summary> cards = summaries(built, in.clock.locale);
        QVariantList maps;
        for (const Summary &summary : cards)
            maps << cardMap(summary, in.clock.locale);
        benchmark::DoNotOptimize(summaryLine(built, in.clock.locale));
        benchmark::DoNotOptimize(maps);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["p95_ms"] = p95(times);
    bench::setTarget(state, "p95_ms", 1.0);
}
BENCHMARK(OverviewPipeline)->Iterations(500);

void MonthReviewBuild(benchmark::State &state)
{
    using health::DailyMetric;
    using health::MetricKind;
    health::HealthStore store(std::nullopt, nullptr, kZone);
    QList<DailyMetric> metrics;
    const MetricKind kinds[] = {MetricKind::Sleep, MetricKind::Recovery, MetricKind::Hrv, MetricKind::RestingHR,
                                MetricKind::Steps, MetricKind::Mood, MetricKind::Weight, MetricKind::Bedtime};
    for (int day = 0; day < 70; ++day)
        for (MetricKind kind : kinds)
            metrics << DailyMetric{QDateTime(kNow.date().addDays(-day), QTime(0, 0), kZone), kind, 40.0 + day % 50,
                                   QStringLiteral("WHOOP")};
    (void)store.change([&](health::HealthEdit &edit) { return edit.addMetrics(metrics); });
    QList<health::Workout> workouts;
    for (int day = 0; day < 70; day += 2) {
        health::Workout w;
        w.id = QStringLiteral("w%1").arg(day);
        w.sport = QStringLiteral("Running");
        w.start = QDateTime(kNow.date().addDays(-day), QTime(7, 0), kZone);
        w.end = w.start.addSecs(3000);
        w.source = QStringLiteral("WHOOP");
        workouts << w;
    }
    (void)store.importWorkouts(workouts);
    QList<food::Meal> meals;
    for (int day = 3 * 365; day >= 0; --day)
        for (int hour : {8, 13, 19}) {
            food::Meal m;
            m.date = QDateTime(kNow.date().addDays(-day), QTime(hour, 0), kZone);
            m.title = QStringLiteral("meal");
            food::FoodItem item;
            item.name = QStringLiteral("item");
            item.calories = 600;
            item.protein = 30;
            m.items << item;
            meals << m;
        }
    TripClock clock;
    clock.zone = kZone;
    clock.locale = QLocale(QLocale::English, QLocale::UnitedKingdom);
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(MonthReview::build(store, meals, kNow, std::nullopt, clock));
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["p95_ms"] = p95(times);
    bench::setTarget(state, "p95_ms", 16.0);
}
BENCHMARK(MonthReviewBuild)->Iterations(60);

} // namespace
