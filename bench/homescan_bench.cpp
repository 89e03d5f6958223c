// The home scan's time bound with 50 TVs answering the SSDP search from loopback addresses
// (127.0.0.2 to 127.0.0.51, ssdp_responder.py), their answers spread over the listening time:
// how long a one-second scan takes in all (its bound is the listening time; SSDP answers need no
// address lookup) and how many of the 50 it lists. Also the SSDP half alone.
#include "home/scan/homescan.h"
#include "home/scan/ssdp.h"
#include "platform/fakeservicediscovery.h"

#include "home/scan/ssdpresponder.h" // tests/home/scan

#include <QCoro/QCoroTask>

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

using namespace mivel;
using namespace mivel::HomeScan;
using namespace std::chrono_literals;

namespace {

QList<test::SsdpResponder::Device> fiftyTvs()
{
    const QStringList servers{"WebOS/4.1.0 UPnP/1.0", "SHP, UPnP/1.0, Samsung UPnP SDK/1.0 dial", "Roku/9.3.0 UPnP/1.0",
                              "Linux/3.10 UPnP/1.0 Sony-BDP/2.0 ScalarWebAPI"};
    QList<test::SsdpResponder::Device> devices;
    for (int i = 0; i < 50; ++i)
        devices << test::SsdpResponder::Device{
            QStringLiteral("127.0.0.%1").arg(i + 2),
            test::SsdpResponder::answer({"LOCATION: http://{from}:1178/", "SERVER: " + servers.at(i % 4), "ST: upnp:rootdevice"}),
            (i % 10) * 0.08};
    return devices;
}

void BM_ScanWith50SsdpTvs(benchmark::State &state)
{
    test::SsdpResponder responder(fiftyTvs());
    if (responder.port() == 0) {
        state.SkipWithError("the loopback SSDP devices didn't start");
        return;
    }
    FakeServiceDiscovery discovery;
    double listed = 0;
    double most = 0;
    for (auto _ : state) {
        Options options{&discovery, {QStringLiteral("127.0.0.1"), responder.port()}, {}, QStringLiteral("laptop"), 2s, LocalPolicy::HomeAndLoopback};
        QElapsedTimer clock;
        clock.start();
        const QList<Found> found = QCoro::waitFor(scan(1.0, options));
        most = std::max(most, double(clock.elapsed()));
        listed = double(found.size());
    }
    state.counters["devices"] = listed;
    state.counters["slowest_ms"] = most;
}
BENCHMARK(BM_ScanWith50SsdpTvs)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_SsdpSearchWith50Tvs(benchmark::State &state)
{
    test::SsdpResponder responder(fiftyTvs());
    if (responder.port() == 0) {
        state.SkipWithError("the loopback SSDP devices didn't start");
        return;
    }
    double answers = 0;
    for (auto _ : state)
        answers = double(ssdpSearch(1000ms, {QStringLiteral("127.0.0.1"), responder.port(), LocalPolicy::HomeAndLoopback}).size());
    state.counters["answers"] = answers;
}
BENCHMARK(BM_SsdpSearchWith50Tvs)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
