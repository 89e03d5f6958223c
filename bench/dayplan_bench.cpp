// Day planning's main-thread work: the plan over a brief of 200 events and 40 reminders and
// promises (target 1 ms at the 95th percentile), the free stretches around 200 events and 50
// ghosts (1 ms), a day's work statistics over 5,000 screen sessions (25 ms, on the week
// readers' worker), today's events from a vdir folder of 5,000 files as each pass reads them
// (kept while the folder doesn't change: 16 ms of main thread; the worker's read of every file
// with a warm parse cache, after a change, reported beside); the today page's rebuild over
// the day read from those files and 200 events more (16 ms of main thread), and 100 overlapping
// events placed side by side (1 ms); the energy plan over 200 events (1 ms fresh, 0.1 ms kept).
// The rebuild carries the energy planner's suggestions, one event in ten read as focus: the
// calendar's own facts of the day are read once per set of events (its first pass, reported
// as first_ms, 50 ms), every later pass keeps them.
#include "benchmain.h"
#include "app/vdircalendar.h"
#include "brief/briefevent.h"
#include "day/dayplan.h"
#include "day/energyday.h"
#include "brief/eventcache.h"
#include "day/daystats.h"
#include "day/todaymodel.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace mivel;

namespace {

const QTimeZone kZone("Europe/Berlin");
const QDateTime kNow(QDate(2026, 3, 10), QTime(8, 0), kZone);

QList<brief::Event> events(int count)
{
    QList<brief::Event> list;
    for (int i = 0; i < count; ++i) {
        brief::Event e;
        e.uid = QStringLiteral("e%1").arg(i);
        e.title = QStringLiteral("Block %1").arg(i);
        e.start = kNow.addSecs(i * 137 % 40000);
        e.end = e.start.addSecs(600 + i % 5 * 300);
        e.busy = i % 7 != 0;
        e.allDay = i % 50 == 0;
        e.id = brief::eventId(e.uid, e.start);
        list << e;
    }
    return list;
}

// The 95th percentile of the times.
double p95(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[std::min(times.size() - 1, size_t(double(times.size()) * 0.95))];
}

template<class F>
double millisecondsOf(F &&f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void MakePlan200Events(benchmark::State &state)
{
    brief::Brief b;
    b.events = events(200);
    for (int i = 0; i < 30; ++i)
        b.reminders << brief::Reminder{QStringLiteral("r%1").arg(i), QStringLiteral("Task %1").arg(i),
                                       i % 3 ? std::optional<QDateTime>(kNow.addSecs(i * 600)) : std::nullopt, {}, {}};
    for (int i = 0; i < 10; ++i) {
        brief::Promise p;
        p.text = QStringLiteral("I'll send the report %1").arg(i);
        p.to = QStringLiteral("Anna");
        b.promises << p;
    }
    UserProfile profile;
    std::vector<double> times;
    for (auto _ : state)
        times.push_back(millisecondsOf([&] { benchmark::DoNotOptimize(day::makePlan(b, profile, kNow, kZone)); }));
    state.counters["p95_ms"] = p95(times);
    bench::setTarget(state, "p95_ms", 1.0);
}
BENCHMARK(MakePlan200Events)->Iterations(200);

void FreeStretches200Events(benchmark::State &state)
{
    const QList<brief::Event> list = events(200);
    QList<day::Interval> ghosts;
    for (int i = 0; i < 50; ++i)
        ghosts << day::Interval{kNow.addSecs(i * 700), kNow.addSecs(i * 700 + 900)};
    std::vector<double> times;
    for (auto _ : state)
        times.push_back(millisecondsOf([&] { benchmark::DoNotOptimize(day::freeStretches(list, ghosts, kNow, 18, kZone)); }));
    state.counters["p95_ms"] = p95(times);
    bench::setTarget(state, "p95_ms", 1.0);
}
BENCHMARK(FreeStretches200Events)->Iterations(200);

void DayStats5000Sessions(benchmark::State &state)
{
    QList<MemorySession> sessions;
    const QDateTime from(QDate(2026, 3, 10), QTime(0, 0), kZone);
    for (int i = 0; i < 5000; ++i) {
        MemorySession s;
        s.app = QStringLiteral("app%1").arg(i % 17);
        s.desktopId = s.app + QStringLiteral(".desktop");
        s.start = from.addSecs(i * 17);
        s.end = s.start.addSecs(15);
        if (i % 9 == 0)
            s.url = QStringLiteral("https://www.youtube.com/watch?v=%1").arg(i);
        sessions << s;
    }
    double worst = 0;
    for (auto _ : state) {
        double ms = millisecondsOf([&] {
            benchmark::DoNotOptimize(day::computeStats(sessions, from, from.addDays(1), {QStringLiteral("youtube.com")}, kZone));
        });
        worst = std::max(worst, ms);
    }
    state.counters["worst_ms"] = worst;
    bench::setTarget(state, "worst_ms", 25.0); // on a worker: the week readers
}
BENCHMARK(DayStats5000Sessions)->Iterations(50);

// The energy plan over 200 events, one in ten a focus block: made fresh (1 ms at the 95th
// percentile), and kept by the planner while its inputs stay (0.1 ms).
void EnergyPlan200Events(benchmark::State &state)
{
    const QList<brief::Event> list = events(200);
    QList<day::EnergyDay::Block> blocks =
        day::EnergyDay::blocks(list, [](const QString &) { return std::optional<bool>(true); }, {}, {});
    for (qsizetype i = 0; i < blocks.size(); ++i)
        blocks[i].focus = i % 10 == 0;
    const day::EnergyDay::Inputs in{70, 1};
    std::vector<double> fresh;
    std::vector<double> kept;
    day::EnergyPlanner planner;
    for (auto _ : state) {
        fresh.push_back(millisecondsOf([&] { benchmark::DoNotOptimize(day::EnergyDay::plan(blocks, kNow, 9, 18, in, kZone)); }));
        kept.push_back(millisecondsOf([&] { benchmark::DoNotOptimize(planner.plan(blocks, kNow, 9, 18, in, kZone)); }));
    }
    state.counters["moves"] = double(day::EnergyDay::plan(blocks, kNow, 9, 18, in, kZone).moves.size());
    state.counters["p95_ms"] = p95(fresh);
    state.counters["kept_p95_ms"] = p95(kept);
    bench::setTarget(state, "p95_ms", 1.0);
    bench::setTarget(state, "kept_p95_ms", 0.1);
}
BENCHMARK(EnergyPlan200Events)->Iterations(200);

void TodayFrom5000VdirEvents(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("cal"));
    QDir().mkpath(folder);
    for (int i = 0; i < 5000; ++i) {
        NewEvent e;
        e.title = QStringLiteral("Event %1").arg(i);
        e.start = kNow.addDays(i % 365 - 180).addSecs(i % 40 * 900);
        e.end = e.start.addSecs(1800);
        (void)VdirCalendar::addEvent(folder, e, kZone);
    }
    brief::EventReach reach;
    reach.folders = {folder};
    reach.allowed = true;
    reach.zone = kZone;
    const QDateTime dayFrom(kNow.date(), QTime(0, 0), kZone);
    // The worker's read of every file once the parse cache is warm (what a change of the folder
    // costs, off the main thread).
    (void)day::EventCache::readFolders(reach, dayFrom, dayFrom.addDays(1));
    double worker = 0;
    for (int i = 0; i < 5; ++i)
        worker = std::max(worker, millisecondsOf([&] {
                              benchmark::DoNotOptimize(day::EventCache::readFolders(reach, dayFrom, dayFrom.addDays(1)));
                          }));
    // The main thread's share of each pass: today's events as the day area reads them, kept
    // while the folder doesn't change (the first two reads fill it).
    day::EventCache cache;
    for (int i = 0; i < 2; ++i)
        (void)QCoro::waitFor(cache.events(reach, dayFrom, dayFrom.addDays(1)));
    if (!cache.kept(reach, dayFrom, dayFrom.addDays(1)))
        state.SkipWithError("the read was not kept (no inotify?)");
    double worst = 0;
    qsizetype events = 0;
    for (auto _ : state) {
        double ms = millisecondsOf([&] { events = QCoro::waitFor(cache.events(reach, dayFrom, dayFrom.addDays(1))).events.size(); });
        worst = std::max(worst, ms);
    }
    state.counters["events"] = double(events);
    state.counters["worker_ms"] = worker;
    state.counters["worst_ms"] = worst;
    bench::setTarget(state, "worst_ms", 16.0);
}
BENCHMARK(TodayFrom5000VdirEvents)->Iterations(10)->Unit(benchmark::kMillisecond);

void PlaceEvents100Overlapping(benchmark::State &state)
{
    QList<day::Interval> list;
    for (int i = 0; i < 100; ++i)
        list << day::Interval{kNow.addSecs(i * 120), kNow.addSecs(i * 120 + 3600 + i % 4 * 600)};
    std::vector<double> times;
    for (auto _ : state)
        times.push_back(millisecondsOf([&] { benchmark::DoNotOptimize(day::placeEvents(list)); }));
    state.counters["p95_ms"] = p95(times);
    bench::setTarget(state, "p95_ms", 1.0);
}
BENCHMARK(PlaceEvents100Overlapping)->Iterations(200);

void TodayPageRebuild(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("cal"));
    QDir().mkpath(folder);
    for (int i = 0; i < 5000; ++i) {
        NewEvent e;
        e.title = QStringLiteral("Event %1").arg(i);
        e.start = kNow.addDays(i % 365 - 180).addSecs(i % 40 * 900);
        e.end = e.start.addSecs(1800);
        (void)VdirCalendar::addEvent(folder, e, kZone);
    }
    const VdirCalendar calendar({folder}, kZone);
    const QDateTime dayFrom(kNow.date(), QTime(0, 0), kZone);
    brief::Brief today;
    today.date = kNow;
    today.events = brief::readEvents(calendar, true, dayFrom, dayFrom.addDays(1)).events + events(200);
    for (int i = 0; i < 30; ++i)
        today.reminders << brief::Reminder{QStringLiteral("r%1").arg(i), QStringLiteral("Task %1").arg(i),
                                           i % 3 ? std::optional<QDateTime>(kNow.addSecs(i * 600)) : std::nullopt, {}, {}};
    day::TodayLoaders loaders;
    loaders.brief = [today](QDateTime) -> QCoro::Task<brief::Brief> { co_return today; };
    day::TodaySources sources(loaders);
    QCoro::waitFor(sources.load(kNow));
    day::TodayServices services;
    services.sources = &sources;
    services.now = [] { return kNow; };
    services.profile = [] { return UserProfile{}; };
    services.clock = [] {
        TripClock clock;
        clock.zone = kZone;
        return clock;
    };
    services.focusReading = [](const QString &title) { return std::optional<bool>(title.endsWith(u'0')); };
    services.energyCalendar = [&calendar] {
        day::EnergyCalendar c;
        c.allowed = true;
        c.zone = kZone;
        c.read = [&calendar](const QDateTime &from, const QDateTime &to) {
            QList<std::pair<CalendarEvent, bool>> read;
            for (const CalendarEvent &e : calendar.events(from, to))
                read.append({e, true});
            return read;
        };
        return c;
    };
    double first = 0;
    std::optional<day::TodayModel> model;
    first = millisecondsOf([&] { model.emplace(services); });
    model->openPlan();
    double worst = 0;
    for (auto _ : state) {
        double ms = millisecondsOf([&] { model->refresh(); });
        worst = std::max(worst, ms);
    }
    state.counters["events"] = double(today.events.size());
    state.counters["suggestions"] = double(model->suggestions().size());
    state.counters["first_ms"] = first;
    state.counters["worst_ms"] = worst;
    bench::setTarget(state, "worst_ms", 16.0);
    bench::setTarget(state, "first_ms", 50.0);
}
BENCHMARK(TodayPageRebuild)->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return mivel::bench::runBenchmarks(argc, argv);
}
