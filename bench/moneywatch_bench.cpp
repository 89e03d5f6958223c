// The money forecast at size: the payments going out in 30 days and the spending flags over a
// ledger of 50,000 records spread over three years (about 1,400 in the last 30 days, a few
// hundred bills), with 50 subscriptions, 300 bills and 300 orders, as money_forecast and the
// life window's reload compute them; and the two parts alone.
#include "posledger.h"

#include "money/forecast.h"
#include "money/moneyflags.h"
#include "money/moneystore.h"
#include "money/moneywatch.h"


#include <benchmark/benchmark.h>

using namespace mivel;

namespace {

const QDateTime g_now(QDate(2026, 3, 18), QTime(12, 0));

QList<Expense> ledger(int count)
{
    QList<Expense> list = posLedger(count, g_now, true);
    sortNewestFirst(list);
    return list;
}

QList<MoneyWatch::SubscriptionDue> subscriptions()
{
    QList<MoneyWatch::SubscriptionDue> list;
    for (int i = 0; i < 50; ++i)
        list << MoneyWatch::SubscriptionDue{QUuid::createUuid(), QStringLiteral("Service %1").arg(i), 4.99 + i,
                                            i % 5 ? QStringLiteral("EUR") : QStringLiteral("usd"),
                                            g_now.addDays(i % 40), std::nullopt};
    return list;
}

std::vector<Bill> bills()
{
    std::vector<Bill> list;
    for (int i = 0; i < 300; ++i) {
        Bill b;
        b.id = QUuid::createUuid();
        b.payee = QStringLiteral("Utility %1 S.p.A.").arg(i);
        b.amount = 30 + i;
        b.due = g_now.addDays(i % 90 - 45);
        if (i % 3 == 0)
            b.status = Bill::Status::Paid;
        list.push_back(b);
    }
    return list;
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

void BM_MoneyForecast50k(benchmark::State &state)
{
    const QList<Expense> expenses = ledger(50000);
    const auto subs = subscriptions();
    const auto billList = bills();
    const auto orderList = orders();
    for (auto _ : state) {
        const QJsonObject o = moneyForecast(30, g_now, expenses, subs, billList, orderList,
                                            MoneyWatch::Balance{1500, "EUR", g_now.addDays(-2), "statement"}, {},
                                            HomeRegion{"IT", std::nullopt});
        benchmark::DoNotOptimize(o);
    }
}
BENCHMARK(BM_MoneyForecast50k)->Unit(benchmark::kMillisecond);

void BM_Outgoing50k(benchmark::State &state)
{
    const QList<Expense> expenses = ledger(50000);
    const auto subs = subscriptions();
    const auto billList = bills();
    for (auto _ : state)
        benchmark::DoNotOptimize(MoneyWatch::outgoing(30, g_now, expenses, subs, billList, {"IT", std::nullopt}));
}
BENCHMARK(BM_Outgoing50k)->Unit(benchmark::kMillisecond);

void BM_Flags50k(benchmark::State &state)
{
    const QList<Expense> expenses = ledger(50000);
    const auto orderList = orders();
    for (auto _ : state)
        benchmark::DoNotOptimize(MoneyWatch::flags(expenses, orderList, g_now, {}, {"IT", std::nullopt}));
}
BENCHMARK(BM_Flags50k)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
