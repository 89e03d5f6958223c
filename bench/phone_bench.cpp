// The phone link on loopback: a phone's whole handshake up to the computer's first sealed reply
// (target: median under 20 ms), sealing and opening 1 MB envelopes (target: 200 MB/s or more,
// that is at most 5 ms a megabyte), and one 30 MiB frame (the largest) sealed, sent and opened
// into its request (target: under 300 ms); 50 connections to the link service that never say a
// word (targets: under 10 MB more resident memory while they are open, all hung up by 11 s).
#include "app/settingsstore.h"
#include "phone/linkhandshake.h"
#include "phone/linkmessages.h"
#include "phone/linkservice.h"
#include "platform/memorysecretstore.h"
#include "platform/signalwait.h"

#include <benchmark/benchmark.h>

#include "benchmain.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>

#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

using namespace mivel;
using namespace mivel::phone;
using namespace mivel::phone::handshake;

namespace {

const QUuid kComputer = QUuid::fromString(QStringLiteral("A1B2C3D4-E5F6-4789-9ABC-DEF012345678"));
const QUuid kPhone = QUuid::fromString(QStringLiteral("6F1C2B3A-4D5E-4F60-8172-93A4B5C6D7E8"));
const QByteArray kDeviceKey(32, 'D');

QCoro::Task<std::optional<QByteArray>> readyKey(std::optional<QByteArray> key)
{
    co_return key;
}

QCoro::Task<Welcome> readyWelcome(Welcome w)
{
    co_return w;
}

// The computer: the handshake, then one answer to each request until the phone goes.
QCoro::Task<void> computerSession(std::shared_ptr<SocketConnection> connection, int *served)
{
    KeyFor keyFor = [](Hello) { return readyKey(kDeviceKey); };
    WelcomeFor welcomeFor = [](Hello) { return readyWelcome(Welcome{QStringLiteral("Desk"), Identifier(kComputer), {}}); };
    LinkResult<Accepted> accepted = co_await serveGuarded(connection, QStringLiteral("Desk"), kComputer, keyFor, welcomeFor);
    if (!accepted)
        co_return;
    std::shared_ptr<LinkChannel> channel = accepted->channel;
    for (;;) {
        LinkResult<LinkRequest> request = co_await channel->receive<LinkRequest>();
        if (!request)
            break;
        ++*served;
        LinkEvent reply = event::Finished{Identifier(kPhone), {}};
        if (const auto *photo = request->as<request::Photo>())
            reply = event::Finished{photo->id, {}};
        LinkResult<void> sent = co_await channel->send(reply);
        if (!sent)
            break;
    }
    connection->cancel();
}

struct Loopback {
    QTcpServer server;
    int served = 0;
    Loopback()
    {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection())
                computerSession(SocketConnection::make(socket), &served);
        });
    }
};

// The phone's side: connect, Hello, Challenge, Proof, Welcome; then the sealed channel.
QCoro::Task<std::shared_ptr<LinkChannel>> phoneConnects(quint16 port)
{
    auto *socket = new QTcpSocket;
    SignalWait connected(std::chrono::seconds(5));
    connected.on(socket, &QTcpSocket::connected).startWith([socket, port] { socket->connectToHost(QHostAddress::LocalHost, port); });
    co_await connected;
    std::shared_ptr<SocketConnection> connection = SocketConnection::make(socket);
    std::optional<crypto::X25519Key> own = crypto::X25519Key::generate();
    const QByteArray nonce = *crypto::randomBytes(32);
    Hello hello{1, Identifier(kPhone), QStringLiteral("Phone"), Bytes(nonce), false, Bytes(own->publicKey())};
    LinkResult<void> sent = co_await sendBytes(*connection, *framed(*encodeLink(hello)));
    LinkResult<Chunk> challengeBody = co_await readFrame(*connection);
    if (!sent || !challengeBody)
        co_return std::shared_ptr<LinkChannel>();
    const auto challenge = decodeLink<Challenge>(challengeBody->data);
    const auto secret = own->agree(challenge->share->data);
    const auto keys = deriveKeys(kDeviceKey, *secret, nonce, challenge->nonce.data);
    auto channel = std::make_shared<LinkChannel>(connection, keys->phoneToComputer, keys->computerToPhone);
    Proof proof{Identifier(kPhone)};
    LinkResult<void> proved = co_await channel->send(proof);
    LinkResult<Welcome> welcome = co_await channel->receive<Welcome>();
    if (!proved || !welcome)
        co_return std::shared_ptr<LinkChannel>();
    co_return channel;
}

QCoro::Task<bool> handshakeAndFirstReply(quint16 port)
{
    std::shared_ptr<LinkChannel> channel = co_await phoneConnects(port);
    if (!channel)
        co_return false;
    LinkRequest today = request::Today{};
    LinkResult<void> sent = co_await channel->send(today);
    LinkResult<LinkEvent> reply = co_await channel->receive<LinkEvent>();
    channel->connection().cancel();
    co_return sent && reply;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_HandshakeToFirstReply(benchmark::State &state)
{
    Loopback loop;
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!QCoro::waitFor(handshakeAndFirstReply(loop.server.serverPort()))) {
            state.SkipWithError("the handshake failed");
            return;
        }
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    state.counters["median_ms"] = median(ms);
    bench::setTarget(state, "median_ms", 20);
}
BENCHMARK(BM_HandshakeToFirstReply)->Iterations(50)->Unit(benchmark::kMillisecond);

struct Idle : LinkConnection {
    QCoro::Task<LinkResult<Chunk>> receive(qint64) override { co_return std::unexpected(LinkError::closed); }
    void write(const QByteArray &) override {}
    QCoro::Task<LinkResult<void>> flushed() override { co_return LinkResult<void>{}; }
    void cancel() override {}
};

void BM_SealAndOpenOneMegabyte(benchmark::State &state)
{
    auto idle = std::make_shared<Idle>();
    LinkChannel sender(idle, QByteArray(32, 'a'), QByteArray(32, 'b'));
    LinkChannel receiver(idle, QByteArray(32, 'b'), QByteArray(32, 'a'));
    const QByteArray plaintext = LinkChannel::envelopeText(1, QByteArray(1 << 20, 'x'));
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const auto box = sender.seal(plaintext);
        const auto opened = receiver.open(*box);
        benchmark::DoNotOptimize(opened);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        if (!opened || opened->size() != plaintext.size()) {
            state.SkipWithError("the envelope didn't open");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * plaintext.size());
    state.counters["ms_per_mb"] = median(ms) * double(1 << 20) / double(plaintext.size());
    bench::setTarget(state, "ms_per_mb", 5);
}
BENCHMARK(BM_SealAndOpenOneMegabyte)->Iterations(200)->Unit(benchmark::kMillisecond);

QCoro::Task<double> sendLargestFrame(quint16 port, int *served)
{
    std::shared_ptr<LinkChannel> channel = co_await phoneConnects(port);
    if (!channel)
        co_return -1.0;
    // The photo whose sealed envelope is one byte short of the largest frame body.
    const QByteArray shell = LinkChannel::envelopeText(2, R"({"photo":{"id":"6F1C2B3A-4D5E-4F60-8172-93A4B5C6D7E8","image":""}})");
    const qsizetype room = kLargestBody - LinkChannel::kSealOverhead - shell.size();
    QByteArray image((room / 4) * 3, 'j');
    LinkRequest photo = request::Photo{Identifier(kPhone), Bytes(std::move(image))};
    const int before = *served;
    QElapsedTimer t;
    t.start();
    LinkResult<void> sent = co_await channel->send(photo);
    LinkResult<LinkEvent> reply = co_await channel->receive<LinkEvent>();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    channel->connection().cancel();
    co_return sent && reply && *served == before + 1 ? ms : -1.0;
}

void BM_LargestFrameSealedSentOpened(benchmark::State &state)
{
    Loopback loop;
    std::vector<double> ms;
    for (auto _ : state) {
        const double took = QCoro::waitFor(sendLargestFrame(loop.server.serverPort(), &loop.served));
        if (took < 0) {
            state.SkipWithError("the frame didn't arrive");
            return;
        }
        ms.push_back(took);
    }
    state.counters["median_ms"] = median(ms);
    bench::setTarget(state, "median_ms", 300);
}
BENCHMARK(BM_LargestFrameSealedSentOpened)->Iterations(5)->Unit(benchmark::kMillisecond);

qint64 residentKb()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoll(line.substr(6));
    return 0;
}

// 50 phones that connect and say nothing: the service keeps only a few handshakes at once (the
// rest are hung up at once) and hangs up the silent ones after its 10 s limit.
void BM_FiftySilentConnections(benchmark::State &state)
{
    QTemporaryDir dir;
    SettingsStore settings(dir.path(), QStringLiteral("bench"));
    MemorySecretStore secrets;
    PairedPhones phones(std::nullopt, secrets);
    LinkService service({settings, phones, std::nullopt, QStringLiteral("Desk")});
    service.start();
    if (!service.listening()) {
        state.SkipWithError("the link didn't listen");
        return;
    }
    double addedMb = 0, goneS = 0;
    for (auto _ : state) {
        const qint64 before = residentKb();
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 50; ++i) {
            sockets.push_back(std::make_unique<QTcpSocket>());
            sockets.back()->connectToHost(QHostAddress::LocalHost, service.port());
        }
        qint64 peak = before;
        const auto open = [&] {
            return std::count_if(sockets.begin(), sockets.end(),
                                 [](const auto &s) { return s->state() != QAbstractSocket::UnconnectedState; });
        };
        while (open() > 0 && t.elapsed() < 20000) {
            QEventLoop loop;
            QTimer::singleShot(50, &loop, &QEventLoop::quit);
            loop.exec();
            peak = std::max(peak, residentKb());
        }
        goneS = std::max(goneS, double(t.elapsed()) / 1000.0);
        addedMb = std::max(addedMb, double(peak - before) / 1024.0);
        if (open() > 0) {
            state.SkipWithError("silent connections were still open after 20 s");
            return;
        }
    }
    state.counters["added_mb"] = addedMb;
    bench::setTarget(state, "added_mb", 10);
    state.counters["gone_s"] = goneS;
    bench::setTarget(state, "gone_s", 11);
}
BENCHMARK(BM_FiftySilentConnections)->Iterations(2)->Unit(benchmark::kSecond);

} // namespace
