// Your day's refresh at size: a ledger of 100,000 expenses over three years (groceries among
// them), 300 orders, 2,000 recorded answers, 20 mails waiting, 10 documents to renew and a
// short night, read and picked as the app's day input does (the ledger copied and sorted newest
// first, the usual grocery day, the money flags, the candidates, the pick, the effects learned
// from 120 recorded days). The ledger's part (the sort, the grocery day, the flags) runs on a
// worker while the main thread waits in its event loop. Target: the 95th percentile of the main
// thread's processor time for one forced refresh under 16 ms (wall time reported beside it).
#include "benchmain.h"
#include "posledger.h"

#include "app/settingsstore.h"
#include "money/moneystore.h"
#include "morning/yourday.h"

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>

using namespace mivel;

namespace {

const QDateTime g_now(QDate(2026, 3, 18), QTime(8, 0));

QList<Expense> ledger(int count)
{
    return posLedger(count, g_now, false); // in the ledger's own order; the refresh sorts it
}

QList<MoneyWatch::OrderState> orders()
{
    QList<MoneyWatch::OrderState> list;
    for (int i = 0; i < 300; ++i) {
        MoneyWatch::OrderState o;
        o.merchant = QStringLiteral("Shop %1").arg(i % 40);
        o.number = QString::number(1000 + i);
        o.total = 20 + i;
        o.status = i % 4 == 0 ? MoneyWatch::OrderState::Status::Returned
                   : i % 4 == 1 ? MoneyWatch::OrderState::Status::Cancelled
                                : MoneyWatch::OrderState::Status::Delivered;
        o.updated = g_now.addDays(-(i % 120));
        list << o;
    }
    return list;
}

// The main thread's processor time so far.
double mainThreadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

double p95(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[std::min(times.size() - 1, size_t(double(times.size()) * 0.95))];
}

void BM_YourDayRefresh100k(benchmark::State &state)
{
    QTemporaryDir dir;
    SettingsStore settings(dir.path(), QStringLiteral("bench"));
    Outcomes outcomes(dir.filePath(QStringLiteral("outcomes.json")));
    for (int i = 0; i < 2000; ++i)
        (void)outcomes.record(QStringLiteral("bedtime:%1").arg(i), i % 3 ? QStringLiteral("bedtime") : QStringLiteral("reply"),
                              i % 4 ? Outcomes::Choice::Done : Outcomes::Choice::Skipped, g_now.addSecs(-qint64(i) * 3600));
    const QList<Expense> expenses = ledger(100000);
    const QList<MoneyWatch::OrderState> orderList = orders();
    QList<LooseEnd> waiting;
    for (int i = 0; i < 20; ++i)
        waiting << LooseEnd{QStringLiteral("mail-%1").arg(i), QStringLiteral("Person %1").arg(i), {}, QStringLiteral("Subject %1").arg(i),
                            g_now.addDays(-i), {}, QStringLiteral("mail"), {}, {}};
    QList<LifeDocument> renewals;
    for (int i = 0; i < 10; ++i) {
        LifeDocument d;
        d.title = QStringLiteral("Document %1").arg(i);
        d.expires = g_now.addDays(10 + i);
        renewals << d;
    }
    QList<LifeDay> days;
    for (int i = 0; i < 120; ++i)
        days << LifeDay{g_now.addDays(-i), {{DayFeature::Sleep, 6.5 + (i % 5) * 0.3}, {DayFeature::Bedtime, 23.0 + (i % 3) * 0.25}}};

    std::vector<double> inputTimes;
    morning::YourDayModel model{{&settings, &outcomes,
                                 [&](QDateTime now) {
                                     const auto from = std::chrono::steady_clock::now();
                                     morning::DayInput in{.now = now, .profile = UserProfile::load(settings)};
                                     in.waiting = waiting;
                                     in.renewals = renewals;
                                     in.slept = morning::lastNightSleep(days, now);
                                     in.usualBed = morning::usualBedtime(days);
                                     in.sleepNeed = 8;
                                     inputTimes.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count());
                                     return in;
                                 },
                                 [] { return g_now; }, [&days] { return days; },
                                 [&](QDateTime now) {
                                     // As the app's: copies taken here, the work on a worker.
                                     return QtConcurrent::run([all = expenses, orderList, now]() mutable {
                                         sortNewestFirst(all);
                                         morning::LedgerPart part;
                                         part.groceryDay = morning::usualGroceryDay(all, now);
                                         part.flags = MoneyWatch::flags(all, orderList, now, {});
                                         return part;
                                     });
                                 }}};
    std::vector<double> times;
    std::vector<double> walls;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu = mainThreadMs();
        model.refreshAt(g_now, true);
        // Waiting for the worker costs the main thread nothing: it sleeps in the event loop.
        while (model.working())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        times.push_back(mainThreadMs() - cpu);
        walls.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(model.day());
    }
    state.counters["wall_p95_ms"] = p95(walls);
    if (model.day().items.isEmpty())
        state.SkipWithError("the refresh picked nothing");
    state.counters["p95_ms"] = p95(times);
    state.counters["input_p95_ms"] = p95(inputTimes); // the day input's share
    bench::setTarget(state, "p95_ms", 16.0);
}
BENCHMARK(BM_YourDayRefresh100k)->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return mivel::bench::runBenchmarks(argc, argv);
}
