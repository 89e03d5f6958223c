// Orders: the duplicate merge walk over a large confirmed list (every life pass and every
// reading pass), the on-the-way query every reader calls, one mail's order added to a long list
// (the match copies the list and walks it), and one live tracking pass of 12 parcels against a
// transport that answers at once (the two saves per ask dominate).

#include "app/settingsstore.h"
#include "paperwork/ordersmail.h"
#include "paperwork/parceltracking.h"

#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

using namespace mivel;

namespace {

const QDateTime kNow(QDate(2026, 3, 10), QTime(9, 0));

std::vector<Finding<Order>> orders(int count)
{
    std::vector<Finding<Order>> found;
    for (int i = 0; i < count; ++i) {
        Order o;
        o.merchant = i % 3 == 0 ? QStringLiteral("DHL") : QStringLiteral("Shop %1").arg(i % 200);
        o.number = QStringLiteral("N%1").arg(i);
        o.carrier = i % 2 ? QStringLiteral("inpost") : QStringLiteral("dhl");
        o.tracking = QStringLiteral("T%1").arg(i, 10, 10, QLatin1Char('0'));
        o.status = Order::Status::InTransit;
        o.eta = kNow.addDays(i % 20 - 5);
        o.updated = kNow.addDays(-(i % 60));
        if (i % 3 == 0)
            o.shop = QStringLiteral("Shop %1").arg((i + 1) % 200);
        found.push_back({o, 0.9, {}});
    }
    return found;
}

void BM_MergeWalk(benchmark::State &state)
{
    const std::vector<Finding<Order>> list = orders(int(state.range(0)));
    std::vector<Order> plain;
    for (const Finding<Order> &f : list)
        plain.push_back(f.item);
    for (auto _ : state)
        benchmark::DoNotOptimize(ordersmail::mergeDuplicatesOf(plain));
}
BENCHMARK(BM_MergeWalk)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_OnTheWay(benchmark::State &state)
{
    Orders list(std::nullopt);
    list.list().add(orders(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(list.onTheWay(kNow));
}
BENCHMARK(BM_OnTheWay)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_AddFromMail(benchmark::State &state)
{
    QTemporaryDir dir;
    Orders list(dir.filePath(QStringLiteral("orders.json")));
    list.list().add(orders(int(state.range(0))));
    MailSense::Reading r;
    r.kind = QStringLiteral("parcel");
    r.summary = QStringLiteral("Out for delivery");
    r.tracking = QStringLiteral("T0000000042");
    r.status = QStringLiteral("out_for_delivery");
    for (auto _ : state)
        benchmark::DoNotOptimize(ordersmail::addFindings(list, {*ordersmail::fromReading(r, QStringLiteral("InPost <a@inpost.it>"), kNow)}));
}
BENCHMARK(BM_AddFromMail)->Arg(5000)->Unit(benchmark::kMillisecond);

class InstantTransport final : public CarrierTransport
{
public:
    QCoro::Task<std::expected<HttpAnswer, HttpError>> send(HttpRequest) override
    {
        HttpAnswer a;
        a.status = 200;
        a.body = R"({"status":"out_for_delivery"})";
        co_return a;
    }
};

void BM_TrackingPass(benchmark::State &state)
{
    QTemporaryDir dir;
    SettingsStore settings(dir.path(), QStringLiteral("bench"));
    settings.setValue(QLatin1String(LiveTracking::kInPostHostKey), QStringLiteral("inpost.test"));
    settings.setValue(QLatin1String(LiveTracking::kPosteHostKey), QStringLiteral("dhl.test"));
    Orders list(dir.filePath(QStringLiteral("orders.json")));
    list.list().add(orders(int(state.range(0))));
    InstantTransport transport;
    qint64 pass = 0;
    for (auto _ : state) {
        ParcelTracking tracking(ParcelTracking::Services{&list, &transport, &settings}, dir.filePath(QStringLiteral("checks-%1.json").arg(++pass)));
        benchmark::DoNotOptimize(QCoro::waitFor(tracking.refresh(kNow)));
    }
}
BENCHMARK(BM_TrackingPass)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
