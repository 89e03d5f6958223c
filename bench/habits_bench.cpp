// Habits over two weeks of screen memory: the detection over 50,000 recorded uses (about 3,500
// a day across 300 apps, documents and sites, a dozen of them daily habits), run off the main
// thread as the app runs it; and the main thread's share of one `spotted` call (waiting for the
// worker, then the routines' filter), which must stay short.
#include "app/settingsstore.h"
#include "proactive/habits.h"
#include "proactive/proactivesettings.h"

#include <QCoro/QCoroFuture>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <benchmark/benchmark.h>

using namespace mivel;

namespace {

const QTimeZone kRome("Europe/Rome");

QList<HabitUse> twoWeeks(int count)
{
    QRandomGenerator random(7);
    const QDateTime start(QDate(2026, 3, 2), QTime(0, 0), kRome);
    QList<HabitUse> uses;
    uses.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int day = int(qint64(i) * 14 / count);
        const int kind = int(random.bounded(300));
        // The first dozen are habits: at their hour, give or take 20 minutes.
        const int minutes = kind < 12 ? (7 + kind) * 60 + int(random.bounded(40)) - 20 : int(random.bounded(7 * 60, 23 * 60));
        HabitUse use;
        use.app = QStringLiteral("App %1").arg(kind % 40);
        use.appId = QStringLiteral("app%1.desktop").arg(kind % 40);
        if (kind % 3 == 0)
            use.document = QStringLiteral("/home/u/Documents/doc%1.odt").arg(kind);
        else if (kind % 3 == 1)
            use.url = QStringLiteral("https://site%1.example.org/page/%2").arg(kind).arg(i);
        use.start = start.addDays(day).addSecs(qint64(minutes) * 60);
        use.end = use.start.addSecs(20 + random.bounded(900));
        uses.append(use);
    }
    std::sort(uses.begin(), uses.end(), [](const HabitUse &a, const HabitUse &b) { return a.start < b.start; });
    return uses;
}

void BM_DetectOffTheMainThread(benchmark::State &state)
{
    const QList<HabitUse> uses = twoWeeks(int(state.range(0)));
    qsizetype found = 0;
    for (auto _ : state) {
        QFuture<QList<Habit>> detecting = QtConcurrent::run([&uses] { return detectHabits(uses, kRome); });
        found = detecting.result().size();
    }
    state.counters["habits"] = double(found);
    state.counters["uses"] = double(uses.size());
}
BENCHMARK(BM_DetectOffTheMainThread)->Arg(50000)->Unit(benchmark::kMillisecond);

QCoro::Task<std::optional<QList<HabitUse>>> give(const QList<HabitUse> *uses)
{
    co_return *uses;
}

// One uncached `spotted` with its longest wait on the main thread between event-loop turns.
void BM_SpottedMainThreadStall(benchmark::State &state)
{
    QTemporaryDir dir;
    SettingsStore store(dir.path(), QStringLiteral("bench"));
    ProactiveSettings settings(store);
    const QList<HabitUse> uses = twoWeeks(50000);
    QDateTime now(QDate(2026, 3, 16), QTime(12, 0), kRome);
    Habits habits(Habits::Parts{settings, [&uses](QDateTime, QDateTime) { return give(&uses); },
                                [] { return QStringList{QStringLiteral("Open site4.example.org every morning")}; },
                                [&now] { return now; }, kRome});
    qint64 longest = 0;
    for (auto _ : state) {
        now = now.addSecs(Habits::kCacheSeconds + 1); // never cached
        bool done = false;
        auto run = [](Habits *h, bool *flag) -> QCoro::Task<void> {
            co_await h->spotted();
            *flag = true;
        };
        QCoro::Task<void> task = run(&habits, &done);
        QElapsedTimer turn;
        while (!done) {
            turn.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            longest = std::max(longest, turn.nsecsElapsed());
        }
    }
    state.counters["longest_main_thread_turn_ms"] = double(longest) / 1e6;
}
BENCHMARK(BM_SpottedMainThreadStall)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
