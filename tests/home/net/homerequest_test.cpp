// The one request to a device. HTTPS against a real TLS server: openssl s_server with a
// self-signed certificate openssl makes. The pin Mivel takes must be the certificate's SHA-256
// as `openssl x509 -fingerprint -sha256` prints it (lower case, no colons); a pinned request
// accepts only that certificate, and a wrong one is refused before any request byte is sent.
// HTTP against the loopback server: statuses are answers, redirects are not followed, a body
// over 1 MiB or an answer cut short is no answer.
#include "home/net/homerequest.h"

#include "support/coro.h"
#include "support/loopbackserver.h"
#include "support/testenv.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <vector>

using namespace mivel;

namespace {

QByteArray run(const QStringList &arguments)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), arguments);
    EXPECT_TRUE(openssl.waitForFinished(30000));
    EXPECT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    return openssl.readAllStandardOutput();
}

quint16 freePort()
{
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost));
    return probe.serverPort();
}

// A bridge with a certificate openssl makes. Answering: the loopback server over TLS with it
// (openssl s_server -www holds the connection open after its page, which is no whole answer);
// not answering: openssl s_server printing whatever a client sends.
struct Bridge {
    test::TempFolder folder;
    QString cert = folder.file(QStringLiteral("cert.pem"));
    QString key = folder.file(QStringLiteral("key.pem"));
    QString fingerprint;
    QProcess server;
    std::unique_ptr<test::LoopbackServer> answering;
    quint16 port = 0;

    explicit Bridge(bool www)
    {
        run({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
             QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
             QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("2"),
             QStringLiteral("-subj"), QStringLiteral("/CN=Philips hue")});
        const QByteArray printed = run({QStringLiteral("x509"), QStringLiteral("-in"), cert, QStringLiteral("-noout"),
                                        QStringLiteral("-fingerprint"), QStringLiteral("-sha256")});
        fingerprint = QString::fromLatin1(printed.trimmed().split('=').last()).remove(QLatin1Char(':')).toLower();
        if (www) {
            QFile certFile(cert), keyFile(key);
            EXPECT_TRUE(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            tls.setLocalCertificate(QSslCertificate(certFile.readAll()));
            tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
            answering = std::make_unique<test::LoopbackServer>(tls);
            answering->setHandler([](const auto &) { return test::LoopbackServer::Script::complete(200, R"({"name":"Hue"})"); });
            port = answering->port();
            return;
        }
        port = freePort();
        const QStringList arguments{QStringLiteral("s_server"), QStringLiteral("-accept"), QString::number(port),
                                    QStringLiteral("-cert"), cert, QStringLiteral("-key"), key};
        server.setProcessChannelMode(QProcess::MergedChannels);
        server.start(QStringLiteral("openssl"), arguments);
        EXPECT_TRUE(server.waitForStarted());
        EXPECT_TRUE(test::waitUntil([&] {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            const bool up = socket.waitForConnected(100);
            socket.abort();
            return up;
        }));
    }
    ~Bridge()
    {
        if (answering)
            return;
        server.kill();
        server.waitForFinished();
    }
    QUrl url() const { return QUrl(QStringLiteral("https://127.0.0.1:%1/api/config").arg(port)); }
};

HomeCall loopCall(const QUrl &url)
{
    HomeCall call;
    call.url = url;
    call.policy = LocalPolicy::HomeAndLoopback;
    return call;
}

} // namespace

TEST(HomeRequestTls, TheFirstUsePinIsTheCertificatesSha256AndThenOnlyItIsAccepted)
{
    Bridge bridge(true);
    ASSERT_EQ(bridge.fingerprint.size(), 64);

    HomeCall first = loopCall(bridge.url());
    first.trustFirstUse = true;
    const auto seen = test::await(homeRequest(first));
    ASSERT_TRUE(seen) << int(seen.error());
    EXPECT_EQ(seen->status, 200);
    EXPECT_EQ(seen->seenPin, bridge.fingerprint);

    HomeCall pinned = loopCall(bridge.url());
    pinned.pin = bridge.fingerprint;
    const auto again = test::await(homeRequest(pinned));
    ASSERT_TRUE(again) << int(again.error());
    EXPECT_EQ(again->status, 200);
}

TEST(HomeRequestTls, AnotherCertificateIsRefusedBeforeAnyRequestByte)
{
    Bridge bridge(false); // prints whatever a client sends
    HomeCall pinned = loopCall(bridge.url());
    QString other = bridge.fingerprint;
    other[0] = other[0] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    pinned.pin = other;
    pinned.body = QByteArray(R"({"on":true})");
    pinned.method = "PUT";
    const auto refused = test::await(homeRequest(pinned));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), HomeNetError::wrongCertificate);
    bridge.server.waitForReadyRead(300);
    const QByteArray heard = bridge.server.readAll();
    EXPECT_FALSE(heard.contains("PUT")) << heard.toStdString();
    EXPECT_FALSE(heard.contains("\"on\"")) << heard.toStdString();
}

TEST(HomeRequestTls, HttpsWithoutAPinOrAFirstUseIsNotTried)
{
    Bridge bridge(true);
    const auto refused = test::await(homeRequest(loopCall(bridge.url())));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), HomeNetError::untrusted);
}

TEST(HomeRequest, ANameMustLookUpToTheHomeNetworkAndTheRequestGoesToItsAddress)
{
    test::LoopbackServer server;
    server.setHandler([](const auto &) { return test::LoopbackServer::Script::complete(200, "{}"); });
    HomeCall call = loopCall(QUrl(QStringLiteral("http://localhost:%1/x").arg(server.port())));
    const auto answer = test::await(homeRequest(call));
    ASSERT_TRUE(answer) << int(answer.error());
    ASSERT_EQ(server.requests().size(), 1);
    // "localhost" looks up to loopback, asked only under the test policy.
    call.policy = LocalPolicy::HomeOnly;
    EXPECT_EQ(test::await(homeRequest(call)).error(), HomeNetError::notLocal);
    call.policy = LocalPolicy::HomeAndLoopback;
    call.url = QUrl(QStringLiteral("http://8.8.8.8/x"));
    EXPECT_EQ(test::await(homeRequest(call)).error(), HomeNetError::notLocal);
    call.url = QUrl(QStringLiteral("ftp://127.0.0.1/x"));
    EXPECT_EQ(test::await(homeRequest(call)).error(), HomeNetError::notLocal);
    EXPECT_EQ(server.requests().size(), 1) << "nothing is sent off the home network";
}

TEST(HomeRequest, AnyStatusIsAnAnswerAndARedirectIsNotFollowed)
{
    test::LoopbackServer server;
    server.route("/missing", [](const auto &) { return test::LoopbackServer::Script::complete(404, "gone", "text/plain"); });
    server.route("/away", [](const auto &) {
        return test::LoopbackServer::Script::complete(302, "", "text/plain", {{"Location", "http://8.8.8.8/steal"}});
    });
    server.route("/put", [](const auto &r) { return test::LoopbackServer::Script::complete(200, r.body, "application/json"); });
    const auto missing = test::await(homeRequest(loopCall(server.url().resolved(QUrl("/missing")))));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(missing->body, "gone");
    const auto away = test::await(homeRequest(loopCall(server.url().resolved(QUrl("/away")))));
    ASSERT_TRUE(away);
    EXPECT_EQ(away->status, 302);
    HomeCall put = loopCall(server.url().resolved(QUrl("/put")));
    put.method = "PUT";
    put.body = R"({"on":true})";
    put.headers = {{"Content-Type", "application/json"}};
    const auto echoed = test::await(homeRequest(put));
    ASSERT_TRUE(echoed);
    EXPECT_EQ(echoed->body, put.body);
    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_EQ(server.requests().last().method, "PUT");
}

TEST(HomeRequest, ABodyOverOneMebibyteOrCutShortIsNoAnswer)
{
    test::LoopbackServer server;
    server.route("/big", [](const auto &) { return test::LoopbackServer::Script::complete(200, QByteArray((1 << 20) + 1, 'a')); });
    server.route("/most", [](const auto &) { return test::LoopbackServer::Script::complete(200, QByteArray(1 << 20, 'a')); });
    // The status line and half the promised body, then the connection drops.
    server.route("/cut", [](const auto &) {
        return test::LoopbackServer::Script::raw()
            .write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 40\r\n\r\n{\"on\":")
            .close(50);
    });
    EXPECT_EQ(test::await(homeRequest(loopCall(server.url().resolved(QUrl("/big"))))).error(), HomeNetError::tooLarge);
    const auto most = test::await(homeRequest(loopCall(server.url().resolved(QUrl("/most")))));
    ASSERT_TRUE(most);
    EXPECT_EQ(most->body.size(), 1 << 20);
    // Qt mostly reports the drop, but now and then finishes the reply without an error: asked
    // often enough, a half body handed back as the answer shows.
    for (int i = 0; i < 40; ++i) {
        const auto cut = test::await(homeRequest(loopCall(server.url().resolved(QUrl("/cut")))));
        ASSERT_FALSE(cut) << "a half answer was handed back: " << cut->body.toStdString();
        EXPECT_EQ(cut.error(), HomeNetError::unreachable);
    }
}

TEST(HomeRequest, ManySilentDevicesTimingOutTogetherAreAllReported)
{
    // A device that takes the connection and never answers, asked by many requests at once.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&silent, &QTcpServer::newConnection, &silent, [&] {
        while (QTcpSocket *s = silent.nextPendingConnection())
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    });
    HomeCall call = loopCall(QUrl(QStringLiteral("http://127.0.0.1:%1/query/device-info").arg(silent.serverPort())));
    call.timeout = std::chrono::milliseconds(300);
    for (int round = 0; round < 4; ++round) {
        std::vector<QCoro::Task<std::expected<HomeReply, HomeNetError>>> requests;
        for (int i = 0; i < 20; ++i)
            requests.push_back(homeRequest(call));
        for (auto &request : requests) {
            const auto answer = test::await(std::move(request));
            ASSERT_FALSE(answer);
            EXPECT_EQ(answer.error(), HomeNetError::timedOut);
        }
    }
}
