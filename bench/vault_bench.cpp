// The vault search, run on every keystroke of the section's search field and by vault_search:
// 2,000 receipts with their texts (up to 4,000 characters each), a query of two words. The
// first search after a change folds every entry once; the ones after it reuse the folded texts.
// And the linking of new receipts to a ledger of 20,000 payments.

#include "paperwork/vault.h"

#include <benchmark/benchmark.h>

using namespace mivel;

namespace {

const QDateTime kBase(QDate(2025, 1, 1), QTime(10, 0));

void fill(Vault &vault, int count)
{
    std::vector<Finding<VaultEntry>> findings;
    for (int i = 0; i < count; ++i) {
        VaultEntry e;
        e.merchant = QStringLiteral("Negozio Müller %1").arg(i);
        e.title = e.merchant + QStringLiteral(" \u00B7 Lampada");
        e.items = QStringList{QStringLiteral("Lampada LED"), QStringLiteral("Cavo")};
        e.amount = 10 + i;
        e.date = kBase.addSecs(qint64(i) * 3600);
        e.tags = QStringList{i % 5 ? QStringLiteral("home") : QStringLiteral("medical")};
        e.text = QStringLiteral("Ricevuta fiscale, grazie per l'acquisto. Totale EUR %1. ").arg(i).repeated(60).left(4000);
        findings.push_back({e, 0.9, {}});
    }
    vault.list().add(findings, 5);
}

void BM_SearchPerKeystroke(benchmark::State &state)
{
    Vault vault(QString{});
    fill(vault, int(state.range(0)));
    (void)vault.search(QStringLiteral("x"), false); // the fold after the last change
    for (auto _ : state)
        benchmark::DoNotOptimize(vault.search(QStringLiteral("lampada 1999"), false));
}
BENCHMARK(BM_SearchPerKeystroke)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_SearchAfterAChange(benchmark::State &state)
{
    Vault vault(QString{});
    fill(vault, int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        (void)vault.setClaimed(vault.kept().front().id, state.iterations() % 2 == 0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(vault.search(QStringLiteral("lampada 1999"), false));
    }
}
BENCHMARK(BM_SearchAfterAChange)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_LinkToLedger(benchmark::State &state)
{
    QList<Expense> ledger;
    for (int i = 0; i < 20000; ++i) {
        Expense x;
        x.merchant = QStringLiteral("POS NEGOZIO MULLER %1").arg(i % 2000);
        x.amount = -(10 + (i % 2000));
        x.date = kBase.addSecs(qint64(i % 2000) * 3600 + 7200);
        x.currency = QStringLiteral("EUR");
        ledger << x;
    }
    std::sort(ledger.begin(), ledger.end(), [](const Expense &a, const Expense &b) { return a.date > b.date; });
    for (auto _ : state) {
        state.PauseTiming();
        Vault vault(QString{});
        fill(vault, int(state.range(0)));
        state.ResumeTiming();
        benchmark::DoNotOptimize(vault.linkToExpenses(ledger, QStringLiteral("IT"), std::nullopt));
    }
}
BENCHMARK(BM_LinkToLedger)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
