// The hosted engines' read path: a recorded Anthropic event stream of about 5 MB cut into lines
// and server-sent-event payloads (the parsing target is 200 MB/s), the same with the Anthropic
// event handling, the whole stream read through a loopback server and QNetworkAccessManager,
// and the delay from an event's bytes being written to the socket to its engine event.
#include "agent/engines/anthropicanswer.h"
#include "agent/engines/sse.h"

#include "support/loopbackserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

using namespace mivel;
using namespace std::chrono_literals;

namespace {

constexpr qsizetype kStreamBytes = 5 * 1024 * 1024;
constexpr qsizetype kChunk = 16 * 1024; // about what one socket read gives

QByteArray recordedStream()
{
    static const QByteArray stream = [] {
        QByteArray one;
        for (const char *name : {"anthropic-text.sse", "anthropic-tool-use.sse", "anthropic-web-search.sse"}) {
            QFile f(QStringLiteral(MIVEL_FIXTURES_DIR "/engines/") + QLatin1String(name));
            if (f.open(QIODevice::ReadOnly))
                one += f.readAll();
        }
        QByteArray all;
        while (!one.isEmpty() && all.size() < kStreamBytes)
            all += one;
        return all;
    }();
    return stream;
}

void SseParse(benchmark::State &state)
{
    const QByteArray stream = recordedStream();
    qsizetype payloads = 0;
    for (auto _ : state) {
        EventStreamReader events;
        for (qsizetype at = 0; at < stream.size(); at += kChunk) {
            events.append(QByteArrayView(stream).sliced(at, std::min(kChunk, stream.size() - at)));
            while (auto event = events.next())
                payloads += !event->data.isEmpty();
        }
        benchmark::DoNotOptimize(payloads);
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
    state.counters["payloads"] = double(payloads) / double(state.iterations());
}
BENCHMARK(SseParse)->Unit(benchmark::kMillisecond);

void SseParseWithAnthropicEvents(benchmark::State &state)
{
    const QByteArray stream = recordedStream();
    QList<EngineEvent> events;
    for (auto _ : state) {
        EventStreamReader reader;
        AnthropicAnswer answer;
        for (qsizetype at = 0; at < stream.size(); at += kChunk) {
            reader.append(QByteArrayView(stream).sliced(at, std::min(kChunk, stream.size() - at)));
            while (auto event = reader.next()) {
                const QString &payload = event->data;
                // Each recorded message restarts its block indexes; a fresh answer per message.
                if (payload.contains(QLatin1String("\"message_start\"")))
                    answer = AnthropicAnswer();
                events.clear();
                benchmark::DoNotOptimize(answer.handle(payload, events));
            }
        }
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
}
BENCHMARK(SseParseWithAnthropicEvents)->Unit(benchmark::kMillisecond);

// A streamed request to the loopback server, as the engines send theirs.
HttpRequest streamRequest(const QUrl &url)
{
    HttpRequest request;
    request.url = url;
    request.verb = "POST";
    request.headers = {{"Content-Type", "application/json"}};
    request.body = "{}";
    request.deadline = 60s;
    request.inactivity = 60s;
    return request;
}

QCoro::Task<qsizetype> countPayloads(QNetworkAccessManager *session, QUrl url)
{
    const HttpRequest request = streamRequest(url);
    qsizetype count = 0;
    auto stream = streamEvents(session, request, RunHandle::make());
    for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it)
        if (*it)
            ++count;
    co_return count;
}

void SseThroughLoopback(benchmark::State &state)
{
    const QByteArray stream = recordedStream();
    test::LoopbackServer server;
    server.setHandler([&stream](const test::LoopbackServer::Request &) {
        auto script = test::LoopbackServer::Script::chunked(200, "text/event-stream");
        for (qsizetype at = 0; at < stream.size(); at += kChunk)
            script.chunk(stream.mid(at, kChunk));
        return script.endChunks();
    });
    QNetworkAccessManager session;
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(countPayloads(&session, server.url())));
    state.SetBytesProcessed(state.iterations() * stream.size());
}
BENCHMARK(SseThroughLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();

// Writes one event every 2 ms straight to the socket, each carrying the time it was written;
// the reader measures how long each took to come out as a payload.
QCoro::Task<std::vector<double>> measureLatency(QNetworkAccessManager *session, QUrl url)
{
    const HttpRequest request = streamRequest(url);
    std::vector<double> delays;
    auto stream = streamEvents(session, request, RunHandle::make());
    for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) {
        if (!*it)
            break;
        const qint64 sent = (**it).toLongLong();
        const qint64 now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
        delays.push_back(double(now - sent) / 1000.0);
    }
    co_return delays;
}

void BytesToEventLatency(benchmark::State &state)
{
    constexpr int kEvents = 200;
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
        QTcpSocket *socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            if (socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            socket->readAll();
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\n"
                          "Connection: close\r\n\r\n");
            auto *timer = new QTimer(socket);
            timer->setInterval(2);
            QObject::connect(timer, &QTimer::timeout, socket, [socket, timer] {
                int sent = socket->property("sent").toInt();
                if (sent == kEvents) {
                    timer->stop();
                    socket->write("0\r\n\r\n");
                    socket->disconnectFromHost();
                    return;
                }
                socket->setProperty("sent", sent + 1);
                const QByteArray now = QByteArray::number(qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                                     std::chrono::steady_clock::now().time_since_epoch())
                                                                     .count()));
                const QByteArray event = "data: " + now + "\n\n";
                socket->write(QByteArray::number(event.size(), 16) + "\r\n" + event + "\r\n");
                socket->flush();
            });
            timer->start();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    });
    QNetworkAccessManager session;
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()));
    std::vector<double> all;
    for (auto _ : state) {
        auto delays = QCoro::waitFor(measureLatency(&session, url));
        all.insert(all.end(), delays.begin(), delays.end());
    }
    std::sort(all.begin(), all.end());
    if (!all.empty()) {
        state.counters["median_us"] = all[all.size() / 2];
        state.counters["p99_us"] = all[std::min(all.size() - 1, all.size() * 99 / 100)];
        state.counters["max_us"] = all.back();
    }
}
BENCHMARK(BytesToEventLatency)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
