// The life page's model over a ledger of 50,000 records (three years, a few currencies), 40
// subscriptions and 200 bills: the main thread's share of LifeModel.reload (writing a new load
// into the model and the views reading what changed, which must stay under a 16 ms frame), for a
// load that changed and one that didn't; and the worker's share (reading and computing every
// list) for comparison.
#include "app/settingsstore.h"
#include "life/lifefeature.h"
#include "life/lifemodel.h"
#include "money/bills.h"
#include "money/lockedfiles.h"
#include "money/moneystore.h"
#include "money/moneywatch.h"
#include "money/subscription.h"
#include "privatehome.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <memory>

using namespace mivel;

namespace {

const QDateTime g_now(QDate(2026, 3, 18), QTime(12, 0));

struct Fixture {
    QString folder = bench::usePrivateHome("life");
    SettingsStore settings{folder + "/config", QStringLiteral("life-bench")};
    LifeSettings life{settings};
    MoneyStore ledger{folder + "/data/money.json"};
    Bills bills{folder + "/data", [] { return g_now; }};
    MoneyWatch::Stores watch{folder + "/data"};
    Subscriptions subscriptions{folder + "/data/subscriptions.json", &settings, [] { return g_now; }};
    LockedFiles locked{folder + "/data/locked-files.json", folder + "/data/unlocked", nullptr, {}};

    Fixture()
    {
        static const char *const words[] = {"CAFE", "BAR", "MARKET", "SHOP", "PHARMACY", "BAKERY", "TAXI", "CINEMA",
                                            "BOOKS", "GARAGE", "HOTEL", "DELI", "SUSHI", "PIZZA", "GYM", "FLORIST"};
        QRandomGenerator random(42);
        QList<Expense> list;
        for (int i = 0; i < 50'000; ++i) {
            Expense e;
            e.date = g_now.addSecs(-qint64(random.bounded(3 * 365 * 86400)));
            const quint32 m = random.bounded(6400u);
            e.merchant = QStringLiteral("POS %1 %2 %3")
                             .arg(QLatin1String(words[m % 16]), QLatin1String(words[(m / 16) % 16]))
                             .arg(m % 400);
            e.amount = random.bounded(30) == 0 ? double(random.bounded(1, 50000)) / 100.0
                                               : -double(random.bounded(1, 60000)) / 100.0;
            e.currency = random.bounded(20) == 0 ? QStringLiteral("$") : QStringLiteral("€");
            e.category = allCategories()[size_t(random.bounded(14))];
            e.source = QStringLiteral("/home/me/Downloads/statement-%1.csv").arg(i % 36);
            list << e;
        }
        (void)ledger.add(list);
        for (int i = 0; i < 40; ++i) {
            Subscription s;
            s.name = QStringLiteral("Service %1").arg(i);
            s.amount = 4.99 + i;
            s.currency = i % 5 ? QStringLiteral("EUR") : QStringLiteral("USD");
            s.next = g_now.addDays(i % 40);
            (void)subscriptions.upsert(s);
        }
        std::vector<Bill> kept;
        for (int i = 0; i < 200; ++i) {
            Bill b;
            b.id = QUuid::createUuid();
            b.payee = QStringLiteral("Payee %1").arg(i % 60);
            b.amount = 20 + i;
            b.currency = QStringLiteral("EUR");
            b.due = g_now.addDays(i % 90 - 45);
            b.status = i % 3 ? Bill::Status::Paid : Bill::Status::Due;
            kept.push_back(b);
        }
        bills.list().store().modify([&](FoundKept<Bill> &k) { k.list = kept; });
        (void)watch.setTypedBalance(2400, QStringLiteral("EUR"), g_now);
    }
    LifeSources sources()
    {
        return LifeSources{ledger, bills, watch, subscriptions, locked, life, nullptr, [] { return g_now; }, {}};
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// What a view reads after a write: every value whose signal fired.
void readChanged(LifeModel &model, bool all)
{
    benchmark::DoNotOptimize(model.monthValue());
    benchmark::DoNotOptimize(model.sourcesValue());
    if (all) {
        benchmark::DoNotOptimize(model.recentValue());
        benchmark::DoNotOptimize(model.outgoingValue());
        benchmark::DoNotOptimize(model.subscriptionsValue());
        benchmark::DoNotOptimize(model.upcomingValue());
        benchmark::DoNotOptimize(model.billsValue());
        benchmark::DoNotOptimize(model.flagsValue());
        benchmark::DoNotOptimize(model.balanceValue());
    }
}

// The main thread's share of a reload whose lists changed: the model takes the new load and
// the views read every list again.
void BM_LifeReloadMainThreadChanged(benchmark::State &state)
{
    Fixture &f = fixture();
    LifeModel model(f.sources());
    const LifeData a = LifeData::load(f.sources(), g_now);
    const LifeData b = LifeData::load(f.sources(), g_now.addDays(-1));
    bool flip = false;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        model.apply(flip ? a : b);
        readChanged(model, true);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        flip = !flip;
    }
}
BENCHMARK(BM_LifeReloadMainThreadChanged)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same for a reload that found nothing new: only the month and the sources are told.
void BM_LifeReloadMainThreadUnchanged(benchmark::State &state)
{
    Fixture &f = fixture();
    LifeModel model(f.sources());
    const LifeData a = LifeData::load(f.sources(), g_now);
    model.apply(a);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        model.apply(a);
        readChanged(model, false);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_LifeReloadMainThreadUnchanged)->UseManualTime()->Unit(benchmark::kMillisecond);

// The worker's share: reading every store and computing every list.
void BM_LifeReloadWorker(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(LifeData::load(f.sources(), g_now));
}
BENCHMARK(BM_LifeReloadWorker)->Unit(benchmark::kMillisecond);

} // namespace
