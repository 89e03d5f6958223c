// The pinned HTTPS transport against a real TLS server: openssl s_server with a self-signed
// certificate openssl makes. The pin Mivel takes must be the certificate's SHA-256 as
// `openssl x509 -fingerprint -sha256` prints it (lower case, no colons); a pinned request
// accepts only that certificate, and a wrong one is refused before any request byte is sent.
#include "home/localnet.h"

#include "support/coro.h"
#include "support/testenv.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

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

struct Bridge {
    test::TempFolder folder;
    QString cert = folder.file(QStringLiteral("cert.pem"));
    QString key = folder.file(QStringLiteral("key.pem"));
    QString fingerprint;
    QProcess server;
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
        port = freePort();
        QStringList arguments{QStringLiteral("s_server"), QStringLiteral("-accept"), QString::number(port),
                              QStringLiteral("-cert"), cert, QStringLiteral("-key"), key};
        if (www)
            arguments << QStringLiteral("-www");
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
        server.kill();
        server.waitForFinished();
    }
    QUrl url() const { return QUrl(QStringLiteral("https://127.0.0.1:%1/api/config").arg(port)); }
};

} // namespace

TEST(LocalTls, TheFirstUsePinIsTheCertificatesSha256AndThenOnlyItIsAccepted)
{
    Bridge bridge(true);
    ASSERT_EQ(bridge.fingerprint.size(), 64);

    LocalCall first{bridge.url()};
    first.trustFirstUse = true;
    const auto seen = test::await(localRequest(first));
    ASSERT_TRUE(seen) << seen.error().message().toStdString();
    EXPECT_EQ(seen->status, 200);
    EXPECT_EQ(seen->seenPin, bridge.fingerprint);

    LocalCall pinned{bridge.url()};
    pinned.pin = bridge.fingerprint;
    const auto again = test::await(localRequest(pinned));
    ASSERT_TRUE(again) << again.error().message().toStdString();
    EXPECT_EQ(again->status, 200);
}

TEST(LocalTls, AnotherCertificateIsRefusedBeforeAnyRequestByte)
{
    Bridge bridge(false); // prints whatever a client sends
    LocalCall pinned{bridge.url()};
    QString other = bridge.fingerprint;
    other[0] = other[0] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    pinned.pin = other;
    pinned.jsonBody = QByteArray(R"({"on":true})");
    pinned.method = "PUT";
    const auto refused = test::await(localRequest(pinned));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, LocalError::Kind::WrongCertificate);
    bridge.server.waitForReadyRead(300);
    const QByteArray heard = bridge.server.readAll();
    EXPECT_FALSE(heard.contains("PUT")) << heard.toStdString();
    EXPECT_FALSE(heard.contains("\"on\"")) << heard.toStdString();
}

TEST(LocalTls, HttpsWithoutAPinOrAFirstUseIsNotTried)
{
    Bridge bridge(true);
    const auto refused = test::await(localRequest(LocalCall{bridge.url()}));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, LocalError::Kind::PairAgain);
}

TEST(LocalNetwork, OnlyHomeNetworkHostsAreAsked)
{
    for (const char *host : {"10.1.2.3", "127.0.0.1", "169.254.9.9", "172.16.0.1", "172.31.255.255", "192.168.0.20",
                             "TV.Local", "LOCALHOST", "fe80::1c2", "fd00::5", "fc01::1", "::1", "::ffff:192.168.1.4"}) {
        SCOPED_TRACE(host);
        EXPECT_TRUE(isHomeNetworkHost(QString::fromLatin1(host)));
    }
    for (const char *host : {"172.15.0.1", "172.32.0.1", "169.253.0.1", "192.169.1.1", "8.8.8.8", "", "192.168.1.300",
                             "192.168.1", "192.168.1.1.1", "fd.example.com", "fcbank.com", "2001:db8::1", ".local",
                             "::ffff:8.8.8.8"}) {
        SCOPED_TRACE(host);
        EXPECT_FALSE(isHomeNetworkHost(QString::fromLatin1(host)));
    }
}

TEST(LocalNetwork, ANameMustLookUpToTheHomeNetwork)
{
    // "localhost" looks up to loopback: asked. The request goes to the address it gave.
    LocalCall call{QUrl(QStringLiteral("http://localhost:1/x"))};
    call.timeout = std::chrono::milliseconds(500);
    const auto closed = test::await(localRequest(call));
    ASSERT_FALSE(closed);
    EXPECT_EQ(closed.error().kind, LocalError::Kind::Unreachable) << "refused on port 1, not refused as outside";
    call.url = QUrl(QStringLiteral("http://8.8.8.8/x"));
    EXPECT_EQ(test::await(localRequest(call)).error().kind, LocalError::Kind::NotLocal);
}
