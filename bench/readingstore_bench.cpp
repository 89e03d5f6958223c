// The reading store with 50,000 mails spread over 120 days (three in five read, with two
// findings each; the rest waiting, one in ten of those written by the user): the waiting-keys
// scan and the re-application query of the last 60 days, each run on a worker thread as the
// reader runs them: wall time per call, and the processor time of the whole process (the
// findings are decoded on the worker threads). MIVEL_BENCH_KEEP=1 keeps the database file.

#include "mail/understanding/readingstore.h"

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
