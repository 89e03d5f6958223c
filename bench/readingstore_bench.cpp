// The reading store with 50,000 mails spread over 120 days (three in five read, with two
// findings each; the rest waiting, one in ten of those written by the user): the waiting-keys
// scan and the re-application query of the last 60 days, each run on a worker thread as the
// reader runs them: wall time per call, and the processor time of the whole process (the
// findings are decoded on the worker threads). MIVEL_BENCH_KEEP=1 keeps the database file.

#include "mail/understanding/readingstore.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <future>

using namespace mivel;

namespace {

const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC);

struct Filled {
    QTemporaryDir dir;
    std::unique_ptr<ReadingStore> store;
    Filled()
    {
        dir.setAutoRemove(qEnvironmentVariableIsEmpty("MIVEL_BENCH_KEEP"));
        if (!dir.autoRemove())
            qInfo("store kept in %s", qPrintable(dir.path()));
        store = std::make_unique<ReadingStore>(dir.filePath(QStringLiteral("understanding.sqlite")));
        const ReadingStore::Place inbox{QStringLiteral("Work"), QStringLiteral("INBOX"), false,
                                        {QStringLiteral("me@work.example")}};
        ReadingStore::Place sent = inbox;
        sent.mailbox = QStringLiteral("Sent");
        sent.sent = true;
        QList<std::pair<MailHeader, std::optional<ReadingStore::Place>>> mails;
        for (int i = 0; i < 50'000; ++i) {
            MailHeader h;
            h.ref = MailHeader::Local{i, 1};
            h.messageID = QStringLiteral("<m%1@shop.example>").arg(i);
            h.subject = QStringLiteral("Your order %1 has shipped").arg(i);
            h.sender = QStringLiteral("Shop <orders@shop.example>");
            h.received = kNow.addSecs(-qint64(i) * 207); // 50,000 over ~120 days
            mails.append({h, i % 10 == 3 ? sent : inbox}); // waiting rows (i % 5 >= 3) hold the sent ones
        }
        store->queue(mails);
        MailSense::Reading parcel;
        parcel.kind = QStringLiteral("parcel");
        parcel.summary = QStringLiteral("Parcel on its way");
        parcel.tracking = QStringLiteral("1Z999AA10123456784");
        parcel.carrier = QStringLiteral("UPS");
        parcel.read = kNow;
        MailSense::Reading receipt = parcel;
        receipt.kind = QStringLiteral("receipt");
        receipt.amount = 42.5;
        receipt.currency = QStringLiteral("EUR");
        for (int i = 0; i < 50'000; ++i)
            if (i % 5 < 3)
                store->markRead({parcel, receipt}, QStringLiteral("m%1@shop.example").arg(i), kNow);
    }
};

Filled &filled()
{
    static Filled f;
    return f;
}

void BM_WaitingSentKeys(benchmark::State &state)
{
    auto &store = *filled().store;
    qsizetype n = 0;
    for (auto _ : state)
        n = std::async(std::launch::async, [&] { return store.waitingSentKeys(); }).get().size();
    state.counters["keys"] = double(n);
}
BENCHMARK(BM_WaitingSentKeys)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_ReadingsOfLast60Days(benchmark::State &state)
{
    auto &store = *filled().store;
    qsizetype n = 0;
    for (auto _ : state)
        n = std::async(std::launch::async, [&] { return store.readingsSince(kNow.addDays(-60)); }).get().size();
    state.counters["readings"] = double(n);
}
BENCHMARK(BM_ReadingsOfLast60Days)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The re-application asking for the kinds whose stores exist: here receipts only (half of the
// readings), and a kind no mail has (no row decoded).
void BM_ReadingsOfLast60DaysOfKinds(benchmark::State &state)
{
    auto &store = *filled().store;
    const QSet<QString> kinds = state.range(0) == 0 ? QSet<QString>{QStringLiteral("receipt")}
                                                    : QSet<QString>{QStringLiteral("trip")};
    qsizetype n = 0;
    for (auto _ : state)
        n = std::async(std::launch::async, [&] { return store.readingsSince(kNow.addDays(-60), kinds); }).get().size();
    state.counters["readings"] = double(n);
}
BENCHMARK(BM_ReadingsOfLast60DaysOfKinds)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The one-time re-read of tickets and receipts over the whole store (30,000 read mails, each with
// a receipt), on a copy of the filled file each time.
void BM_RequeueTicketsAndReceipts(benchmark::State &state)
{
    filled(); // made before the clock runs
    const QString source = filled().store->path();
    qsizetype n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("understanding.sqlite"));
        {
            // A consistent copy of the live database, WAL included.
            ReadingStore probe(source);
            Q_UNUSED(probe.counts());
        }
        QFile::copy(source, copy);
        for (const char *side : {"-wal", "-shm"})
            if (QFile::exists(source + QLatin1String(side)))
                QFile::copy(source + QLatin1String(side), copy + QLatin1String(side));
        ReadingStore store(copy);
        state.ResumeTiming();
        n = std::async(std::launch::async, [&] {
                return store.requeue({QStringLiteral("booking"), QStringLiteral("receipt")}, &ReadingStore::isTicketOrReceipt);
            }).get();
    }
    state.counters["put_back"] = double(n);
}
BENCHMARK(BM_RequeueTicketsAndReceipts)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(3);

// The share of the decoding: the findings of 15,000 read mails decoded, one thread.
void BM_DecodeFindingsOnly(benchmark::State &state)
{
    MailSense::Reading parcel;
    parcel.kind = QStringLiteral("parcel");
    parcel.summary = QStringLiteral("Parcel on its way");
    parcel.tracking = QStringLiteral("1Z999AA10123456784");
    parcel.read = kNow;
    const QByteArray text = *json::encode(QList<MailSense::Reading>{parcel, parcel});
    for (auto _ : state)
        for (int i = 0; i < 15'000; ++i)
            benchmark::DoNotOptimize(json::decode<QList<MailSense::Reading>>(text));
}
BENCHMARK(BM_DecodeFindingsOnly)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

BENCHMARK_MAIN();
