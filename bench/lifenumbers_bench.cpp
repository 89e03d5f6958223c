// The money bento's figures at size: LifeNumbers built for each range over ledgers of 10,000,
// 50,000 and 200,000 records spread over three years (one in twenty in another currency, a third
// from statements, a third paid by phone), as the bento's worker builds them off the main thread;
// the account list and the newest payments beside them; a whole pass of the bento from reload()
// to its figures on the main thread, and what the main thread itself spends on a pass (the
// query it reads from the settings and the cards' texts afterwards).
#include "app/settingsstore.h"
#include "life/cards/lifebento.h"
#include "life/cards/lifenumbers.h"
#include "money/moneystore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrent>

#include <benchmark/benchmark.h>

#include <map>

using namespace mivel;

namespace {

const QDateTime g_now(QDate(2026, 9, 14), QTime(12, 0));

QList<Expense> ledger(int count)
{
    static std::map<int, QList<Expense>> made;
    auto found = made.find(count);
    if (found != made.end())
        return found->second;
    static const char *const words[] = {"CAFE", "BAR", "MARKET", "SHOP", "PHARMACY", "BAKERY", "TAXI", "CINEMA"};
    QRandomGenerator random(7);
    QList<Expense> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        Expense e;
        // Stored as instants in UTC, as the ledger keeps them.
        e.date = g_now.addSecs(-qint64(random.bounded(3 * 365 * 86400))).toUTC();
        e.merchant = QStringLiteral("%1 %2").arg(QLatin1String(words[i % 8])).arg(random.bounded(500));
        e.amount = random.bounded(30) == 0 ? double(random.bounded(1, 300000)) / 100.0 : -double(random.bounded(1, 30000)) / 100.0;
        e.currency = random.bounded(20) == 0 ? QStringLiteral("CHF") : (i % 7 ? QStringLiteral("€") : QStringLiteral("EUR"));
        e.category = allCategories()[size_t(random.bounded(14))];
        switch (i % 3) {
        case 0:
            e.source = QStringLiteral("/home/me/statements/statement-%1.csv").arg(i % 12);
            break;
        case 1:
            e.source = QStringLiteral("Apple Pay · Visa •••• 1234");
            break;
        default:
            break;
        }
        list << e;
    }
    made[count] = list;
    return list;
}

LifeQuery query(LifeRange range)
{
    LifeQuery q;
    q.range = range;
    q.now = g_now;
    q.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    q.region = QStringLiteral("IT");
    q.homeCurrency = QStringLiteral("EUR");
    q.own = {{ExpenseCategory::Groceries, {400, "EUR"}}};
    return q;
}

void BM_LifeNumbersBuild(benchmark::State &state)
{
    const QList<Expense> records = ledger(int(state.range(0)));
    const LifeRange range = allLifeRanges()[size_t(state.range(1))];
    const LifeQuery q = query(range);
    for (auto _ : state)
        benchmark::DoNotOptimize(LifeNumbersBuild::build(records, q));
    state.SetLabel(lifeRangeRaw(range).toStdString());
}
BENCHMARK(BM_LifeNumbersBuild)
    ->ArgsProduct({{10000, 50000, 200000}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond);

void BM_LifeNumbersAccountsAndNewest(benchmark::State &state)
{
    const QList<Expense> records = ledger(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(LifeNumbersBuild::accounts(records));
        benchmark::DoNotOptimize(LifeNumbersBuild::newest(records, 30));
    }
}
BENCHMARK(BM_LifeNumbersAccountsAndNewest)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

// A whole pass: reload() on the main thread, the worker's build, the figures handed back.
// Reported: the wall time, and the main thread's own share (reload() itself and the seven cards'
// texts) as "main_ms".
void BM_BentoPass(benchmark::State &state)
{
    QTemporaryDir dir;
    MoneyStore money(std::nullopt);
    QList<Expense> records = ledger(int(state.range(0)));
    (void)money.add(records);
    SettingsStore settings(dir.path(), QStringLiteral("bench"));
    LifeBento bento(money, settings);
    bento.setClock([] { return g_now; });
    bento.setRange(lifeRangeRaw(allLifeRanges()[size_t(state.range(1))]));
    double mainMs = 0;
    int turn = 0;
    for (auto _ : state) {
        QElapsedTimer main;
        main.start();
        bento.setRecentCount(++turn); // a new key: one pass
        qint64 mainNs = main.nsecsElapsed();
        while (bento.loading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        main.restart();
        benchmark::DoNotOptimize(bento.spentView());
        benchmark::DoNotOptimize(bento.ringView());
        benchmark::DoNotOptimize(bento.budgetsView());
        benchmark::DoNotOptimize(bento.walletView());
        benchmark::DoNotOptimize(bento.calendarView());
        benchmark::DoNotOptimize(bento.safeView());
        benchmark::DoNotOptimize(bento.week(QString(), -1));
        benchmark::DoNotOptimize(bento.spendLine(760, 128, -1));
        benchmark::DoNotOptimize(bento.ringArcs(172, 15));
        mainNs += main.nsecsElapsed();
        mainMs += double(mainNs) / 1e6;
    }
    state.counters["main_ms"] = benchmark::Counter(mainMs / double(state.iterations()));
    state.SetLabel(bento.range().toStdString());
}
BENCHMARK(BM_BentoPass)
    ->ArgsProduct({{10000, 50000, 200000}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

namespace {

// The first figures, built at once on the main thread when the bento first shows.
void BM_BentoFirstFigures(benchmark::State &state)
{
    QTemporaryDir dir;
    MoneyStore money(std::nullopt);
    (void)money.add(ledger(int(state.range(0))));
    SettingsStore settings(dir.path(), QStringLiteral("bench"));
    for (auto _ : state) {
        LifeBento bento(money, settings);
        bento.setClock([] { return g_now; });
        bento.firstFigures();
        benchmark::DoNotOptimize(bento.ready());
    }
}
BENCHMARK(BM_BentoFirstFigures)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace
