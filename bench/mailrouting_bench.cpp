// Routing of mail readings over a reading store of 50,000 mails spread over 120 days (three in
// five read, two findings each, as the reading store's benchmark fills it), with a do-nothing
// handler registered for every feature:
//
// - the re-apply of the last 60 days (about 15,000 mails, 30,000 readings): wall time per call,
//   the processor time of the whole process, and the longest stretch the calling thread's event
//   loop went without running (a 1 ms timer's largest gap): the store is read on a worker thread;
// - routing one mail's two readings to their features.

#include "app/settingsstore.h"
#include "mail/understanding/mailrouting.h"
#include "mail/understanding/readingstore.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

using namespace mivel;

namespace {

const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC);

class Idle : public FeatureHandler
{
public:
    qsizetype seen = 0;
    QCoro::Task<HandOffResult> takeFromMail(MailItem, bool, QDateTime) override { co_return false; }
    QCoro::Task<HandOffResult> applyRecent(QList<StoredReading> readings, QDateTime, bool) override
    {
        seen = readings.size();
        co_return false;
    }
};

MailSense::Reading parcel()
{
    MailSense::Reading r;
    r.kind = QStringLiteral("parcel");
    r.summary = QStringLiteral("Parcel on its way");
    r.tracking = QStringLiteral("1Z999AA10123456784");
    r.carrier = QStringLiteral("UPS");
    r.read = kNow;
    return r;
}

struct Filled {
    QTemporaryDir dir;
    std::unique_ptr<ReadingStore> store;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<MailRouting> routing;
    std::shared_ptr<Idle> orders = std::make_shared<Idle>();
    Filled()
    {
        store = std::make_unique<ReadingStore>(dir.filePath(QStringLiteral("understanding.sqlite")));
        settings = std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("config")), QStringLiteral("bench"));
        QList<std::pair<MailHeader, std::optional<ReadingStore::Place>>> mails;
        for (int i = 0; i < 50'000; ++i) {
            MailHeader h;
            h.ref = MailHeader::Local{i, 1};
            h.messageID = QStringLiteral("<m%1@shop.example>").arg(i);
            h.subject = QStringLiteral("Your order %1 has shipped").arg(i);
            h.sender = QStringLiteral("Shop <orders@shop.example>");
            h.received = kNow.addSecs(-qint64(i) * 207);
            mails.append({h, std::nullopt});
        }
        store->queue(mails);
        MailSense::Reading receipt = parcel();
        receipt.kind = QStringLiteral("receipt");
        receipt.amount = 42.5;
        receipt.currency = QStringLiteral("EUR");
        for (int i = 0; i < 50'000; ++i)
            if (i % 5 < 3)
                store->markRead({parcel(), receipt}, QStringLiteral("m%1@shop.example").arg(i), kNow);
        routing = std::make_unique<MailRouting>(*store, *settings, SenderCheckSources{});
        for (const ReadingFeature feature : readingFeatures())
            routing->registerHandler(feature, feature == ReadingFeature::Orders ? orders : std::make_shared<Idle>());
    }
};

Filled &filled()
{
    static Filled f;
    return f;
}

void BM_ReapplyLast60Days(benchmark::State &state)
{
    auto &f = filled();
    qint64 longestGap = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            longestGap = std::max(longestGap, now - last);
            last = now;
        });
        tick.start();
        QCoro::waitFor(f.routing->applyRecentReadings(kNow));
        tick.stop();
        longestGap = std::max(longestGap, clock.elapsed() - last);
    }
    state.counters["readings"] = double(f.orders->seen);
    state.counters["longest_loop_gap_ms"] = double(longestGap);
}
BENCHMARK(BM_ReapplyLast60Days)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_RouteOneMail(benchmark::State &state)
{
    auto &f = filled();
    MailItem mail;
    mail.header.messageID = QStringLiteral("<one@shop.example>");
    mail.header.sender = QStringLiteral("Shop <orders@shop.example>");
    mail.header.received = kNow;
    mail.body = QStringLiteral("Your parcel 1Z999AA10123456784 is on its way.");
    MailSense::Reading receipt = parcel();
    receipt.kind = QStringLiteral("receipt");
    receipt.period = QStringLiteral("monthly");
    const QList<MailSense::Reading> readings{parcel(), receipt};
    for (auto _ : state)
        QCoro::waitFor(f.routing->routeReadings(readings, mail, false, kNow));
}
BENCHMARK(BM_RouteOneMail)->Unit(benchmark::kMicrosecond);

} // namespace
