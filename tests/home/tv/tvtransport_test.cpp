#include "home/tv/tvidentity.h"
#include "home/tv/tvstream.h"
#include "home/tv/tvtransport.h"

#include "support/coro.h"
#include "support/loopbackserver.h"
#include "support/wait.h"
#include "tvfakes.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace mivel;
using namespace mivel::tv;

namespace {

constexpr auto kLoop = LocalPolicy::HomeAndLoopback;

QUrl wss(quint16 port)
{
    return QUrl(QStringLiteral("wss://127.0.0.1:%1").arg(port));
}

quint16 freePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

} // namespace

TEST(TVSocketTrust, FirstUseRecordsTheFingerprintOpensslSees)
{
    const test::SelfSigned cert = test::makeSelfSigned();
    test::FakeSocketTV tv(&cert);
    tv.onMessage = [&](QWebSocket *c, const QJsonObject &m) { tv.send(c, m); };
    TVWebSocket socket(wss(tv.port()), std::nullopt, kLoop);
    const QJsonObject hello{{"hello", 1}};
    ASSERT_TRUE(test::await(socket.send(hello)));
    const auto echo = test::await(socket.receive(std::chrono::seconds(3)));
    ASSERT_TRUE(echo) << echo.error().toStdString();
    EXPECT_EQ(*echo, hello);
    EXPECT_EQ(socket.seenPin(), test::opensslFingerprint(cert.certificateFile));
    EXPECT_EQ(socket.seenPin(), certificatePin(cert.certificate));
    socket.close();
}

TEST(TVSocketTrust, APinnedSocketTakesOnlyThatCertificate)
{
    const test::SelfSigned cert = test::makeSelfSigned();
    test::FakeSocketTV tv(&cert);
    const QString pin = test::opensslFingerprint(cert.certificateFile);
    {
        TVWebSocket socket(wss(tv.port()), pin, kLoop);
        EXPECT_TRUE(test::await(socket.send(QJsonObject{{"a", 1}})));
        ASSERT_TRUE(test::waitUntil([&] { return tv.received.size() == 1; }));
        socket.close();
    }
    QString flipped = pin;
    flipped[0] = pin[0] == u'a' ? u'b' : u'a';
    for (const QString &other : QStringList{flipped, pin.toUpper()}) {
        TVWebSocket socket(wss(tv.port()), other, kLoop);
        EXPECT_FALSE(test::await(socket.send(QJsonObject{{"b", 2}})));
    }
    QTest::qWait(200);
    EXPECT_EQ(tv.connections, 1); // the refused ones never got past the handshake
    EXPECT_EQ(tv.received.size(), 1);
}

TEST(TVSocketTrust, AHostOffTheHomeNetworkIsNeverTrustedOnFirstUse)
{
    const test::SelfSigned cert = test::makeSelfSigned();
    test::FakeSocketTV tv(&cert);
    // The same loopback TV, but loopback doesn't count as home here.
    TVWebSocket socket(wss(tv.port()), std::nullopt, LocalPolicy::HomeOnly);
    EXPECT_FALSE(test::await(socket.send(QJsonObject{{"a", 1}})));
    EXPECT_EQ(tv.connections, 0);
}

TEST(TVSocketMessages, ATimeOutClosesTheSocketAndLaterSendsFail)
{
    test::FakeSocketTV tv;
    TVWebSocket socket(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(tv.port())), std::nullopt, kLoop);
    ASSERT_TRUE(test::await(socket.send(QJsonObject{{"a", 1}})));
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(test::await(socket.receive(std::chrono::milliseconds(600))));
    EXPECT_GE(clock.elapsed(), 550);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_FALSE(test::await(socket.send(QJsonObject{{"b", 2}})));
    ASSERT_TRUE(test::waitUntil([&] { return tv.closes == 1; }));
}

TEST(TVSocketMessages, AnythingButAnObjectReadsAsEmpty)
{
    test::FakeSocketTV tv;
    tv.onOpen = [](QWebSocket *c, const QString &) {
        c->sendTextMessage(QStringLiteral("[1,2]"));
        c->sendTextMessage(QStringLiteral("5"));
        c->sendTextMessage(QStringLiteral("not json"));
        c->sendBinaryMessage(QByteArrayLiteral("{\"a\":1}"));
    };
    TVWebSocket socket(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(tv.port())), std::nullopt, kLoop);
    for (int i = 0; i < 3; ++i) {
        const auto m = test::await(socket.receive(std::chrono::seconds(3)));
        ASSERT_TRUE(m);
        EXPECT_TRUE(m->isEmpty());
    }
    const auto data = test::await(socket.receive(std::chrono::seconds(3)));
    ASSERT_TRUE(data);
    EXPECT_EQ(*data, (QJsonObject{{"a", 1}}));
}

// A TV that sends more than any answer holds ends the connection at once: a message over the
// cap (sent in one frame and in many), or a flood of small ones nobody reads.
TEST(TVSocketMessages, AMessageOverTheCapOrAFloodEndsTheConnectionAtOnce)
{
    struct Case {
        const char *name;
        std::function<void(QWebSocket *)> send;
    };
    const QByteArray big = "\"" + QByteArray(TVWebSocket::kMaxMessage + 10, 'x') + "\"";
    const std::vector<Case> cases{
        {"one frame", [big](QWebSocket *c) { c->sendTextMessage(QString::fromLatin1(big)); }},
        {"many frames", [big](QWebSocket *c) { c->setOutgoingFrameSize(4096); c->sendBinaryMessage(big); }},
        {"a flood", [](QWebSocket *c) {
             for (std::size_t i = 0; i < TVWebSocket::kMaxWaiting + 5; ++i)
                 c->sendTextMessage(QStringLiteral("{}"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeSocketTV tv;
        tv.onOpen = [&c](QWebSocket *client, const QString &) { c.send(client); };
        TVWebSocket socket(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(tv.port())), std::nullopt, kLoop);
        QElapsedTimer clock;
        clock.start();
        // Wait until everything has arrived, then read: nothing past the cap was kept.
        ASSERT_TRUE(test::waitUntil([&] { return tv.closes >= 1; }, std::chrono::seconds(8)));
        EXPECT_LT(clock.elapsed(), 8000);
        std::size_t read = 0;
        while (test::await(socket.receive(std::chrono::milliseconds(200))))
            ++read;
        EXPECT_LE(read, TVWebSocket::kMaxWaiting);
    }
}

TEST(TVHttp, AnswersAndFailuresAreInTheTVsWords)
{
    const auto outside = test::await(tvRequest(QUrl(QStringLiteral("http://8.8.8.8/")), "GET", {}, {}, std::chrono::seconds(1), kLoop));
    ASSERT_FALSE(outside);
    EXPECT_EQ(outside.error().message(), QStringLiteral("That address isn't on your home network."));

    test::LoopbackServer server;
    server.route("/missing", [](const auto &) { return test::LoopbackServer::Script::complete(404, "gone", "text/plain"); });
    const auto missing = test::await(tvRequest(server.url().resolved(QUrl("/missing")), "GET", {}, {}, std::chrono::seconds(2), kLoop));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(missing->body, "gone");
    const QUrl closed(QStringLiteral("http://127.0.0.1:%1/").arg(freePort()));
    EXPECT_EQ(test::await(tvRequest(closed, "GET", {}, {}, std::chrono::seconds(2), kLoop)).error(), TVError::notAnswering());
}

TEST(TVHttp, HttpsTakesAnyHomeCertificateUntilItIsPinned)
{
    const test::SelfSigned cert = test::makeSelfSigned();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(cert.certificate);
    tls.setPrivateKey(cert.key);
    test::LoopbackServer counting(tls);
    counting.setHandler([](const auto &) { return test::LoopbackServer::Script::complete(200, "{}"); });
    const QUrl url(QStringLiteral("https://127.0.0.1:%1/x").arg(counting.port()));
    EXPECT_TRUE(test::await(tvRequest(url, "GET", {}, {}, std::chrono::seconds(3), kLoop)));
    EXPECT_FALSE(test::await(tvRequest(url, "GET", {}, {}, std::chrono::seconds(3), kLoop, QString(64, u'0'))));
    EXPECT_EQ(counting.requests().size(), 1);
}

TEST(TVStreamTrust, OpensslsServerSeesOurClientCertificateAndThePinDecides)
{
    const test::SelfSigned cert = test::makeSelfSigned(QStringLiteral("androidtv"));
    const auto identity = test::await(makeTVIdentity());
    ASSERT_TRUE(identity);
    const auto client = importTVIdentity(identity->pkcs12, identity->passphrase);
    ASSERT_TRUE(client);
    const quint16 port = freePort();
    // openssl's TLS server, asking for a client certificate, echoing what it reads to its output.
    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(QStringLiteral("stdbuf"), {"-o0", "openssl", "s_server", "-accept", QString::number(port), "-cert",
                                           cert.certificateFile, "-key", cert.keyFile, "-Verify", "1"});
    ASSERT_TRUE(server.waitForStarted());
    ASSERT_TRUE(test::waitUntil([&] {
        return test::await(portIsOpen(QStringLiteral("127.0.0.1"), port, std::chrono::milliseconds(200), kLoop));
    }));
    const auto tls = [&](std::optional<QString> pin) {
        return TVStream::Tls{client->key, client->certificate, std::move(pin), {}};
    };
    {
        TVStream wrong(QStringLiteral("127.0.0.1"), port, tls(QString(64, u'e')), kLoop);
        EXPECT_EQ(test::await(wrong.start(std::chrono::seconds(4))).error(), TVError::notAnswering());
        wrong.cancel();
    }
    TVStream right(QStringLiteral("127.0.0.1"), port, tls(test::opensslFingerprint(cert.certificateFile)), kLoop);
    ASSERT_TRUE(test::await(right.start(std::chrono::seconds(4))));
    ASSERT_TRUE(test::await(right.send(QByteArrayLiteral("hello-tv"))));
    QByteArray seen;
    ASSERT_TRUE(test::waitUntil([&] {
        seen += server.readAll();
        return seen.contains("hello-tv");
    }));
    EXPECT_TRUE(seen.contains("CN = atvremote") || seen.contains("CN=atvremote")) << seen.constData();
    right.cancel();
    server.kill();
    server.waitForFinished();
}
