// The money features of the health insights' day table: a ledger of three years (20,000 records
// from two bank statements, phone payments and mail receipts) read once into its covered days,
// days and nights, then the four money features of each of the table's 120 days (target: the
// whole under 50 ms, on the refresh's worker).
#include "benchmain.h"

#include "money/moneydays.h"

using namespace mivel;
using namespace mivel::money;

namespace {

const QTimeZone kZone("Europe/Rome");
const QDateTime kNow(QDate(2026, 3, 29), QTime(22, 0), kZone);
constexpr double kTargetMs = 50;
constexpr int kRecords = 20000;
constexpr int kDays = 120;

QList<Expense> ledger()
{
    static const QString sources[] = {QStringLiteral("intesa.csv"), QStringLiteral("revolut.csv"),
                                      QStringLiteral("Apple Pay"), QStringLiteral("Mail")};
    static const Expense::Category categories[] = {Expense::Category::Groceries, Expense::Category::EatingOut,
                                                   Expense::Category::Delivery, Expense::Category::Transport,
                                                   Expense::Category::Bills, Expense::Category::Income};
    QList<Expense> list;
    list.reserve(kRecords);
    const qint64 span = 3 * 365 * 86400LL;
    for (int i = 0; i < kRecords; ++i) {
        Expense e;
        e.date = kNow.addSecs(-(span * i / kRecords) - (i * 7919 % 86400));
        e.merchant = QStringLiteral("Shop %1").arg(i % 300);
        e.amount = (i % 37 == 0 ? 1500.0 : -(5.0 + i % 90));
        e.currency = i % 11 == 0 ? QStringLiteral("EUR") : QStringLiteral("€");
        e.category = categories[i % 6];
        e.source = sources[i % 4];
        list.append(e);
    }
    return list;
}

void BM_MoneyFeatures(benchmark::State &state)
{
    const QList<Expense> records = ledger();
    const QDate today = kNow.date();
    int set = 0;
    for (auto _ : state) {
        set = 0;
        const MoneyInputs inputs = moneyInputs(records, kZone);
        for (int back = kDays - 1; back >= 0; --back) {
            const DayMoney money = dayMoney(today.addDays(-back), inputs);
            set += money.spent.has_value() + money.lateOut.has_value();
        }
        benchmark::DoNotOptimize(set);
    }
    if (set < kDays)
        state.SkipWithError("the statements covered too few days");
    state.counters["features_ms"] = benchmark::Counter(double(state.iterations()) * 1e-3,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    bench::setTarget(state, "features_ms", kTargetMs);
}
BENCHMARK(BM_MoneyFeatures)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return mivel::bench::runBenchmarks(argc, argv);
}
