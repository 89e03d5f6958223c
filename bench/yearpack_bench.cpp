// The year-end pack: gathering a year of 1,000 tagged receipts against a ledger of 20,000
// payments (every check-box change gathers again), and exporting 1,000 lines with a stored copy
// each (the copies, the CSV and the A4 PDF).

#include "guibench.h"
#include "paperwork/yearpack.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

using namespace mivel;

namespace {

const QDateTime kBase(QDate(2025, 1, 2), QTime(10, 0));

std::vector<VaultEntry> receipts(int count)
{
    std::vector<VaultEntry> list;
    for (int i = 0; i < count; ++i) {
        VaultEntry e;
        e.merchant = QStringLiteral("Farmacia %1").arg(i);
        e.title = e.merchant;
        e.amount = 10 + i % 300;
        e.currency = QStringLiteral("EUR");
        e.date = kBase.addSecs(qint64(i) * 25000);
        e.tags = QStringList{i % 3 ? QStringLiteral("medical") : QStringLiteral("donation")};
        list.push_back(e);
    }
    std::stable_sort(list.begin(), list.end(), &VaultEntry::isNewer);
    return list;
}

QList<Expense> ledger(int count)
{
    QList<Expense> list;
    for (int i = 0; i < count; ++i) {
        Expense x;
        x.merchant = QStringLiteral("POS STUDIO %1").arg(i % 700);
        x.amount = -(5 + i % 400);
        x.date = kBase.addSecs(qint64(i) * 1500);
        x.currency = QStringLiteral("EUR");
        x.category = i % 4 ? ExpenseCategory::Groceries : ExpenseCategory::Health;
        list << x;
    }
    std::sort(list.begin(), list.end(), [](const Expense &a, const Expense &b) { return a.date > b.date; });
    return list;
}

void BM_GatherYear(benchmark::State &state)
{
    const std::vector<VaultEntry> vault = receipts(int(state.range(0)));
    const QList<Expense> expenses = ledger(20000);
    const QDateTime start(QDate(2025, 1, 1), QTime(0, 0)), end(QDate(2026, 1, 1), QTime(0, 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(yearpack::lines(start, end, vault, expenses, QStringLiteral("IT"), std::nullopt, {}));
}
BENCHMARK(BM_GatherYear)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_Export(benchmark::State &state)
{
    QTemporaryDir store;
    Vault vault(store.path());
    std::vector<yearpack::Line> lines;
    const QByteArray scan(120 * 1024, 'x'); // a scanned receipt's size
    for (const VaultEntry &e : receipts(int(state.range(0)))) {
        yearpack::Line l;
        l.id = QStringLiteral("v:") + e.id.toString(QUuid::WithoutBraces).toUpper();
        l.date = *e.date;
        l.merchant = e.merchant;
        l.amount = *e.amount;
        l.currency = *e.currency;
        l.tag = e.tags->front();
        l.receipt = true;
        l.file = vault.storeFile(scan, QStringLiteral("scan.pdf"), l.date);
        lines.push_back(l);
    }
    for (auto _ : state) {
        QTemporaryDir out;
        benchmark::DoNotOptimize(yearpack::exportPack(lines, QStringLiteral("2025"), out.path()));
    }
}
BENCHMARK(BM_Export)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return mivel::bench::runGuiBenchmarks(argc, argv);
}
