// The money ledger at size: a 5,000-line CSV statement read and added to a ledger that already
// holds 50,000 records (saved to "money.json"), first as new lines and then again as the same
// statement; and the money summary of this month and this year over 50,000 records.
#include "money/moneystore.h"
#include "money/moneysummary.h"
#include "money/statements.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace mivel;

namespace {

const QDateTime g_now(QDate(2025, 12, 18), QTime(12, 0));

QString merchantOf(quint32 i)
{
    static const char *const words[] = {"CAFE", "BAR", "MARKET", "SHOP", "PHARMACY", "BAKERY", "TAXI", "CINEMA",
                                        "BOOKS", "GARAGE", "HOTEL", "DELI", "SUSHI", "PIZZA", "GYM", "FLORIST"};
    return QStringLiteral("POS %1 %2 %3").arg(QLatin1String(words[i % 16]), QLatin1String(words[(i / 16) % 16]))
        .arg(i % 400);
}

QList<Expense> ledgerRecords(int count)
{
    QRandomGenerator random(42);
    QList<Expense> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        Expense e;
        e.date = g_now.addSecs(-qint64(random.bounded(365 * 86400)));
        e.merchant = merchantOf(random.bounded(6400u));
        e.amount = -double(random.bounded(1, 20000)) / 100.0;
        e.currency = random.bounded(20) == 0 ? QStringLiteral("$") : QStringLiteral("€");
        e.category = allCategories()[size_t(random.bounded(11))];
        const quint32 kind = random.bounded(10);
        if (kind == 0)
            e.ref = QStringLiteral("mail:%1").arg(i);
        else if (kind == 1)
            e.source = QStringLiteral("Apple Pay · Visa");
        else
            e.source = QStringLiteral("/home/u/statement-%1.csv").arg(i % 24);
        list << e;
    }
    return list;
}

QString statement(int lines)
{
    QRandomGenerator random(7);
    QString text = QStringLiteral("Data operazione;Data valuta;Descrizione;Importo;Divisa\n");
    for (int i = 0; i < lines; ++i) {
        const QDate day = g_now.date().addDays(-qint64(random.bounded(60)));
        text += QStringLiteral("%1;%1;%2;-%3,%4;EUR\n")
                    .arg(day.toString(QStringLiteral("dd/MM/yyyy")), merchantOf(random.bounded(100000u)))
                    .arg(random.bounded(1, 300))
                    .arg(random.bounded(100), 2, 10, QLatin1Char('0'));
    }
    return text;
}

void BM_ImportStatement(benchmark::State &state)
{
    const bool again = state.range(0) == 1;
    const QList<Expense> base = ledgerRecords(50000);
    const QString text = statement(5000);
    QTemporaryDir dir;
    std::int64_t added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(dir.filePath(QStringLiteral("money.json")));
        auto store = std::make_unique<MoneyStore>(dir.filePath(QStringLiteral("money.json")));
        (void)store->add(base);
        if (again)
            (void)store->add(money::parseCSV(text, QStringLiteral("/home/u/new.csv"), {}, g_now));
        state.ResumeTiming();
        const QList<Expense> records = money::parseCSV(text, QStringLiteral("/home/u/new.csv"), {}, g_now);
        added = store->add(records).value_or(-1);
        state.counters["read"] = double(records.size());
        benchmark::DoNotOptimize(added);
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["added"] = double(added);
}
BENCHMARK(BM_ImportStatement)->Arg(0)->Arg(1)->ArgName("again")->Unit(benchmark::kMillisecond)->Iterations(5);

// The merge alone, on a ledger kept in memory.
void BM_MergeOnly(benchmark::State &state)
{
    const QList<Expense> base = ledgerRecords(50000);
    const QList<Expense> records = money::parseCSV(statement(5000), QStringLiteral("/home/u/new.csv"), {}, g_now);
    for (auto _ : state) {
        state.PauseTiming();
        QList<Expense> stored;
        MoneyStore::merge(base, stored, QTimeZone::systemTimeZone());
        state.ResumeTiming();
        benchmark::DoNotOptimize(MoneyStore::merge(records, stored, QTimeZone::systemTimeZone()));
    }
}
BENCHMARK(BM_MergeOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

// Writing the ledger file: the JSON text of 55,000 records, and the atomic write.
void BM_LedgerEncode(benchmark::State &state)
{
    Ledger ledger;
    ledger.records = ledgerRecords(55000);
    for (auto _ : state)
        benchmark::DoNotOptimize(json::encode(ledger));
}
BENCHMARK(BM_LedgerEncode)->Unit(benchmark::kMillisecond);

void BM_LedgerWrite(benchmark::State &state)
{
    Ledger ledger;
    ledger.records = ledgerRecords(55000);
    const QByteArray bytes = *json::encode(ledger);
    QTemporaryDir dir;
    for (auto _ : state)
        benchmark::DoNotOptimize(writeFileAtomically(dir.filePath("money.json"), bytes, FileMode::OwnerOnly));
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_LedgerWrite)->Unit(benchmark::kMillisecond);

void BM_ParseStatement(benchmark::State &state)
{
    const QString text = statement(5000);
    for (auto _ : state)
        benchmark::DoNotOptimize(money::parseCSV(text, QStringLiteral("/home/u/new.csv"), {}, g_now));
}
BENCHMARK(BM_ParseStatement)->Unit(benchmark::kMillisecond);

void BM_Summary(benchmark::State &state)
{
    MoneyStore store(std::nullopt);
    (void)store.add(ledgerRecords(50000));
    const auto [from, to] = money::period(state.range(0) == 0 ? QStringLiteral("this_month") : QStringLiteral("this_year"),
                                          g_now);
    for (auto _ : state)
        benchmark::DoNotOptimize(money::summary(from, to, store, nullptr, std::nullopt, std::nullopt, g_now));
}
BENCHMARK(BM_Summary)->Arg(0)->Arg(1)->ArgName("year")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
