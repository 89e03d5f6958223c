// The home's local backend against loopback fakes: reading 50 devices (ten each of Hue
// bridges, Shelly plugs, WLED strips, Nanoleaf panels and Elgato lights) with all answering,
// the same with two devices that never answer (the listing costs one time-out, not one per
// silent device), and one light change until the fake has it and answered.

#include "home/homestore.h"
#include "home/localbackend.h"
#include "platform/memorysecretstore.h"

#include "support/loopbackserver.h"

#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

using namespace mivel;
using test::LoopbackServer;
using Script = LoopbackServer::Script;

namespace {

Script answer(const char *body)
{
    return Script::complete(200, QByteArray(body));
}

struct Fakes {
    LoopbackServer hue, shelly, wled, nanoleaf, elgato, silentA, silentB;

    Fakes()
    {
        hue.route("/api/u/lights", [](const auto &) { return answer(R"({"1":{"name":"Desk","state":{"on":true,"bri":200}}})"); });
        hue.route("/api/u/groups", [](const auto &) { return answer(R"({"1":{"type":"Room","name":"Office","lights":["1"]}})"); });
        shelly.route("/shelly", [](const auto &) { return answer(R"({"name":"Plug","gen":2})"); });
        shelly.route("/rpc/Switch.GetStatus", [](const auto &) { return answer(R"({"output":true,"apower":3.5})"); });
        wled.route("/json", [](const auto &) { return answer(R"({"state":{"on":true,"bri":128},"info":{"name":"Strip"}})"); });
        wled.route("/json/state", [](const auto &) { return answer(R"({"success":true})"); });
        nanoleaf.route("/api/v1/t/", [](const auto &) { return answer(R"({"name":"Shapes","state":{"on":{"value":true},"brightness":{"value":40}}})"); });
        elgato.route("/elgato/lights", [](const auto &) { return answer(R"({"numberOfLights":1,"lights":[{"on":1,"brightness":35}]})"); });
        elgato.route("/elgato/accessory-info", [](const auto &) { return answer(R"({"displayName":"Key Light"})"); });
        silentA.setHandler([](const auto &) { return Script::raw().stayOpen(); });
        silentB.setHandler([](const auto &) { return Script::raw().stayOpen(); });
    }
};

struct Home {
    QTemporaryDir folder;
    HomeStore store{std::nullopt};
    MemorySecretStore secrets;
    std::unique_ptr<LocalBackend> backend;

    Home(Fakes &fakes, int silent)
    {
        QList<LocalConnection> connections;
        const auto add = [&](LocalBrand brand, const LoopbackServer &server, int index) {
            LocalConnection c;
            c.id = QStringLiteral("c%1").arg(connections.size());
            c.brand = brand;
            c.host = QStringLiteral("192.168.1.%1").arg(index + 2);
            c.testPort = server.port();
            if (localNeedsToken(brand))
                (void)QCoro::waitFor(secrets.write(QString::fromLatin1(LocalBackend::kSecretService), c.id,
                                                   brand == LocalBrand::Hue ? QStringLiteral("u") : QStringLiteral("t")));
            connections << c;
        };
        for (int i = 0; i < 10; ++i) {
            add(LocalBrand::Hue, fakes.hue, i);
            add(LocalBrand::Shelly, fakes.shelly, i);
            add(LocalBrand::Wled, i < silent ? (i % 2 ? fakes.silentB : fakes.silentA) : fakes.wled, i);
            add(LocalBrand::Nanoleaf, fakes.nanoleaf, i);
            add(LocalBrand::Elgato, fakes.elgato, i);
        }
        QFile file(folder.filePath(QStringLiteral("home-local.json")));
        (void)file.open(QIODevice::WriteOnly);
        file.write(json::encode(connections).value());
        file.close();
        backend = std::make_unique<LocalBackend>(file.fileName(), store, secrets, true);
    }
};

void BM_StatusFiftyAnswering(benchmark::State &state)
{
    Fakes fakes;
    Home home(fakes, 0);
    for (auto _ : state) {
        const QList<HomeDevice> devices = QCoro::waitFor(home.backend->devices());
        if (devices.size() != 50)
            state.SkipWithError("not every device answered");
    }
}
BENCHMARK(BM_StatusFiftyAnswering)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_StatusFiftyTwoSilent(benchmark::State &state)
{
    Fakes fakes;
    Home home(fakes, 2);
    for (auto _ : state) {
        const QList<HomeDevice> devices = QCoro::waitFor(home.backend->devices());
        if (devices.size() != 48)
            state.SkipWithError("the silent devices should have no saved copy to show");
    }
}
BENCHMARK(BM_StatusFiftyTwoSilent)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_LightChange(benchmark::State &state)
{
    Fakes fakes;
    Home home(fakes, 0);
    HomeDevice strip{QStringLiteral("local:c2:0"), QStringLiteral("Strip"), {}, QStringLiteral("light"), QStringLiteral("local")};
    int level = 0;
    for (auto _ : state) {
        const qsizetype before = fakes.wled.requests().size();
        const auto done = QCoro::waitFor(home.backend->send(strip, HomeChange::level((++level % 100) / 100.0)));
        if (!done || fakes.wled.requests().size() != before + 1)
            state.SkipWithError("the change didn't reach the strip");
    }
}
BENCHMARK(BM_LightChange)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();

} // namespace
