// The trips page's tick, as its timeline runs it every 30 seconds while the page is on screen:
// every pass's stub, countdown, route texts and colours and the board, rebuilt from the clock,
// over 10 and 60 trips (a busy two months). A tick must stay far under a frame (under 2 ms for
// 60 trips): it reads no file or setting and makes no formatter of its own.

#include "trips/tripspage.h"

#include <benchmark/benchmark.h>

#include <QTimeZone>

using namespace mivel;

namespace {

const QDateTime kNow = QDateTime(QDate(2027, 3, 1), QTime(9, 0), QTimeZone::utc());
const char *const kCodes[] = {"FRA", "JFK", "FCO", "MXP", "CDG", "LHR", "MAD", "BCN", "IST", "DXB", "NRT", "SIN"};

QList<Trip> trips(int count)
{
    QList<Trip> list;
    for (int i = 0; i < count; ++i) {
        Trip t;
        t.kind = i % 5 == 0 ? Trip::Kind::Train : Trip::Kind::Flight;
        t.number = QStringLiteral("LH %1").arg(400 + i);
        t.carrier = QStringLiteral("Lufthansa");
        t.from = {QString::fromLatin1(kCodes[i % 12]), QStringLiteral("From")};
        t.to = {QString::fromLatin1(kCodes[(i + 5) % 12]), QStringLiteral("To")};
        t.departs = kNow.addSecs(qint64(i) * 86400 - 3600);
        t.arrives = t.departs.addSecs(9000);
        t.seat = QStringLiteral("12A");
        list << t;
    }
    return list;
}

void BM_TripsPageTick(benchmark::State &state)
{
    QDateTime now = kNow;
    TripsPage::Services services;
    services.clock = [&now] { return now; };
    TripsPage page(std::move(services));
    page.setTrips(trips(int(state.range(0))));
    for (auto _ : state) {
        now = now.addSecs(30);
        page.tick();
        benchmark::DoNotOptimize(page.passes());
    }
}
BENCHMARK(BM_TripsPageTick)->Arg(10)->Arg(60)->Unit(benchmark::kMicrosecond);

} // namespace
