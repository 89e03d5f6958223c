// Bills: brand matching over statement-like lines, settling a year of bills against a ledger of
// card and bank lines (every open bill against every expense, as the tools and notices do before
// listing), the bills due soon the jump palette reads on the main thread each time it opens, and
// one bill marked paid by id and taken back (two saves, off the main thread in the palette).

#include "money/bills.h"
#include "money/brands.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <vector>

using namespace mivel;

namespace {

const QStringList kLines = {QStringLiteral("SEPA DD ACME ENERGIA 123456 RIF 7"), QStringLiteral("PAYPAL *NETFLIX 4029357733"),
                            QStringLiteral("UBER *TRIP HELP.UBER.COM"), QStringLiteral("POS 4312 CONAD SUPERSTORE"),
                            QStringLiteral("APPLE.COM/BILL ITUNES.COM"), QStringLiteral("Amazon Prime Video"),
                            QStringLiteral("Pagamento carta CAFFE NERO MILANO"), QStringLiteral("Spotify P1A2B3C4")};

void BM_BrandMatch(benchmark::State &state)
{
    Brand::match(QStringLiteral("warm up"));
    for (auto _ : state)
        for (const QString &line : kLines)
            benchmark::DoNotOptimize(Brand::match(line));
    state.SetItemsProcessed(state.iterations() * kLines.size());
}
BENCHMARK(BM_BrandMatch);

void BM_MatchExpenses(benchmark::State &state)
{
    const int billCount = int(state.range(0));
    const int expenseCount = int(state.range(1));
    QRandomGenerator random(42);
    const QDateTime start(QDate(2025, 1, 1), QTime(12, 0));
    std::vector<Bill> bills;
    for (int i = 0; i < billCount; ++i) {
        Bill b;
        b.id = QUuid::createUuid();
        b.payee = QStringLiteral("Payee %1 Energia").arg(i % 40);
        b.amount = 20 + random.bounded(20000) / 100.0;
        b.currency = QStringLiteral("EUR");
        b.due = start.addDays(random.bounded(365));
        b.issued = b.due->addDays(-14);
        bills.push_back(b);
    }
    std::vector<BillExpense> expenses;
    for (int i = 0; i < expenseCount; ++i)
        expenses.push_back({QUuid::createUuid(), -(1 + random.bounded(30000) / 100.0), QStringLiteral("EUR"),
                            start.addDays(random.bounded(365)), QStringLiteral("SEPA DD PAYEE %1 ENERGIA %2").arg(i % 60).arg(i),
                            std::nullopt});
    for (auto _ : state)
        benchmark::DoNotOptimize(Bills::matchExpenses(bills, expenses, QStringLiteral("EUR")));
}
BENCHMARK(BM_MatchExpenses)->Args({100, 5000})->Args({300, 20000})->Unit(benchmark::kMillisecond);

std::vector<Bill> yearOfBills(int count, const QDateTime &around)
{
    QRandomGenerator random(7);
    std::vector<Bill> bills;
    for (int i = 0; i < count; ++i) {
        Bill b;
        b.id = QUuid::createUuid();
        b.payee = QStringLiteral("Payee %1 Energia").arg(i % 40);
        b.amount = 20 + random.bounded(20000) / 100.0;
        b.currency = QStringLiteral("EUR");
        // In UTC, as the bills file gives them back.
        b.due = around.addDays(random.bounded(365) - 180).toUTC();
        if (i % 3 == 0)
            b.status = Bill::Status::Paid;
        bills.push_back(b);
    }
    return bills;
}

void BM_DueSoonForThePalette(benchmark::State &state)
{
    const QDateTime now = QDateTime::currentDateTime();
    Bills bills(QString(), [now] { return now; });
    const std::vector<Bill> listed = yearOfBills(int(state.range(0)), now);
    bills.list().store().update([&](FoundKept<Bill> &k) { k.list = listed; });
    for (auto _ : state)
        benchmark::DoNotOptimize(bills.dueSoon(7, now));
    state.SetLabel("main thread, once per palette opening");
}
BENCHMARK(BM_DueSoonForThePalette)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_MarkPaidAndUndo(benchmark::State &state)
{
    QTemporaryDir folder;
    const QDateTime now = QDateTime::currentDateTime();
    Bills bills(folder.path(), [now] { return now; });
    std::vector<Bill> listed = yearOfBills(int(state.range(0)), now);
    for (Bill &b : listed)
        b.status.reset();
    bills.list().store().update([&](FoundKept<Bill> &k) { k.list = listed; });
    qsizetype i = 0;
    for (auto _ : state) {
        const auto marked = bills.markPaid(listed[std::size_t(i)].id, now);
        if (!marked || !bills.undoPaid(*marked))
            state.SkipWithError("a bill couldn't be marked and taken back");
        i = (i + 1) % qsizetype(listed.size());
    }
    state.SetLabel("worker thread: two saves of bills.json");
}
BENCHMARK(BM_MarkPaidAndUndo)->Arg(300)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
