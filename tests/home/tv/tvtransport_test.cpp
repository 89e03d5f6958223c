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

TEST(TVHttp, RefusesOutsideHostsAndHandsBackAnyStatus)
{
    const auto outside = test::await(tvRequest(QUrl(QStringLiteral("http://8.8.8.8/")), "GET", {}, {}, std::chrono::seconds(1), kLoop));
    ASSERT_FALSE(outside);
    EXPECT_EQ(outside.error().message(), QStringLiteral("That address isn't on your home network."));

    test::LoopbackServer server;
    server.route("/missing", [](const auto &) { return test::LoopbackServer::Script::complete(404, "gone", "text/plain"); });
    server.route("/away", [](const auto &) {
        return test::LoopbackServer::Script::complete(302, "", "text/plain", {{"Location", "http://8.8.8.8/steal"}});
    });
    const auto missing = test::await(tvRequest(server.url().resolved(QUrl("/missing")), "GET", {}, {}, std::chrono::seconds(2), kLoop));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(missing->body, "gone");
    // A redirect is the answer: a TV can't send the request elsewhere.
    const auto away = test::await(tvRequest(server.url().resolved(QUrl("/away")), "GET", {}, {}, std::chrono::seconds(2), kLoop));
    ASSERT_TRUE(away);
    EXPECT_EQ(away->status, 302);
    EXPECT_EQ(server.requests().size(), 2);
}

TEST(TVHttp, HttpsIsPinnedBeforeTheRequestIsWritten)
{
    const test::SelfSigned cert = test::makeSelfSigned();
    const QString pin = test::opensslFingerprint(cert.certificateFile);
    // Our own TLS server counts what arrives: nothing for the wrong pin.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(cert.certificate);
    tls.setPrivateKey(cert.key);
    test::LoopbackServer counting(tls);
    counting.setHandler([](const auto &) { return test::LoopbackServer::Script::complete(200, "{}"); });
    const QUrl countingUrl(QStringLiteral("https://127.0.0.1:%1/x").arg(counting.port()));
    EXPECT_FALSE(test::await(tvRequest(countingUrl, "GET", {}, {}, std::chrono::seconds(3), kLoop, QString(64, u'0'))));
    EXPECT_TRUE(counting.requests().isEmpty());
    EXPECT_TRUE(test::await(tvRequest(countingUrl, "GET", {}, {}, std::chrono::seconds(3), kLoop, pin)));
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

TEST(TVHttp, ManySilentTVsTimingOutTogetherAreAllReportedAndNothingBreaks)
{
    // A TV that takes the connection and never answers, asked by many reads at once, again and again.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&silent, &QTcpServer::newConnection, &silent, [&] {
        while (QTcpSocket *s = silent.nextPendingConnection())
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    });
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/query/device-info").arg(silent.serverPort()));
    for (int round = 0; round < 4; ++round) {
        std::vector<QCoro::Task<TVResult<TVAnswer>>> reads;
        for (int i = 0; i < 20; ++i)
            reads.push_back(tvRequest(url, "GET", {}, {}, std::chrono::milliseconds(300), kLoop));
        for (auto &read : reads) {
            const auto answer = test::await(std::move(read));
            ASSERT_FALSE(answer);
            EXPECT_EQ(answer.error(), TVError::notAnswering());
        }
    }
}
