// The home's TV listing: N paired TVs on loopback, k of them silent (they accept the connection
// and never answer). Every TV is read at once, so the listing takes about the longest read
// (one 2.5-second request time-out), not the sum of the silent ones.
#include "home/tv/tvbackend.h"

#include <QCoro/QCoroTask>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace mivel::tv;

namespace {

// A Roku that answers every request at once, or never.
struct LoopbackRoku {
    QTcpServer server;
    explicit LoopbackRoku(bool answers)
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, answers] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                if (!answers)
                    continue;
                QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
                    s->readAll();
                    const QByteArray body = "<device-info><power-mode>PowerOn</power-mode></device-info>";
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + QByteArray::number(body.size())
                             + "\r\n\r\n" + body);
                });
            }
        });
    }
};

void listing(benchmark::State &state)
{
    const int all = int(state.range(0));
    const int silent = int(state.range(1));
    std::vector<std::unique_ptr<LoopbackRoku>> tvs;
    QTemporaryDir folder;
    TVContext context;
    context.policy = LocalPolicy::HomeAndLoopback;
    context.testPorts = true;
    TVBackend backend(folder.filePath("home-tvs.json"), context, {}, folder.filePath("no-neighbours"));
    for (int i = 0; i < all; ++i) {
        tvs.push_back(std::make_unique<LoopbackRoku>(i >= silent));
        TVConnection tv{QStringLiteral("tv%1").arg(i), TVBrand::roku, QStringLiteral("192.168.1.%1").arg(i + 2)};
        tv.testHTTPPort = tvs.back()->server.serverPort();
        (void)backend.add(tv);
    }
    int unreachable = 0;
    for (auto _ : state) {
        const QList<TVDevice> devices = QCoro::waitFor(backend.devices());
        unreachable = int(std::count_if(devices.begin(), devices.end(), [](const TVDevice &d) { return d.unreachable; }));
    }
    state.counters["unreachable"] = unreachable;
}

} // namespace

BENCHMARK(listing)->Args({20, 0})->Args({20, 5})->Args({20, 20})->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
