#include "tvfakes.h"

#include <QJsonDocument>
#include <QProcess>
#include <QSslConfiguration>
#include <QWebSocket>
#include <QWebSocketServer>

#include <gtest/gtest.h>

namespace mivel::test {

tv::TVContext tvTestContext(quint16 wakePort)
{
    tv::TVContext c;
    c.policy = tv::LocalPolicy::HomeAndLoopback;
    c.testPorts = true;
    c.wakeAddress = QHostAddress::LocalHost;
    c.wakePort = wakePort;
    return c;
}

SelfSigned makeSelfSigned(const QString &commonName)
{
    SelfSigned s;
    s.folder = std::make_shared<QTemporaryDir>();
    s.keyFile = s.folder->filePath(QStringLiteral("k.pem"));
    s.certificateFile = s.folder->filePath(QStringLiteral("c.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", s.keyFile, "-out", s.certificateFile,
                   "-days", "2", "-subj", "/CN=" + commonName});
    EXPECT_TRUE(openssl.waitForFinished(30000));
    EXPECT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().constData();
    QFile c(s.certificateFile), k(s.keyFile);
    EXPECT_TRUE(c.open(QIODevice::ReadOnly) && k.open(QIODevice::ReadOnly));
    s.certificate = QSslCertificate(c.readAll(), QSsl::Pem);
    s.key = QSslKey(k.readAll(), QSsl::Rsa, QSsl::Pem);
    return s;
}

QString opensslFingerprint(const QString &certificateFile)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), {"x509", "-in", certificateFile, "-noout", "-fingerprint", "-sha256"});
    EXPECT_TRUE(openssl.waitForFinished(30000));
    // "sha256 Fingerprint=AB:CD:..."
    const QString line = QString::fromLatin1(openssl.readAllStandardOutput()).trimmed();
    return line.section(u'=', 1).remove(u':').toLower();
}

FakeSocketTV::FakeSocketTV(const SelfSigned *tls)
    : m_server(std::make_unique<QWebSocketServer>(QStringLiteral("tv"), tls ? QWebSocketServer::SecureMode
                                                                             : QWebSocketServer::NonSecureMode))
{
    if (tls) {
        QSslConfiguration c = QSslConfiguration::defaultConfiguration();
        c.setLocalCertificate(tls->certificate);
        c.setPrivateKey(tls->key);
        c.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server->setSslConfiguration(c);
    }
    EXPECT_TRUE(m_server->listen(QHostAddress::LocalHost, 0));
    connect(m_server.get(), &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket *client = m_server->nextPendingConnection()) {
            ++connections;
            client->setParent(this);
            const QUrl url = client->requestUrl();
            targets << url.path() + (url.hasQuery() ? u'?' + url.query(QUrl::FullyEncoded) : QString());
            connect(client, &QWebSocket::textMessageReceived, this, [this, client](const QString &text) {
                const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
                received << o;
                if (onMessage)
                    onMessage(client, o);
            });
            connect(client, &QWebSocket::disconnected, this, [this, client] {
                ++closes;
                client->deleteLater();
            });
            if (onOpen)
                onOpen(client, targets.last());
        }
    });
}

FakeSocketTV::~FakeSocketTV() = default;

quint16 FakeSocketTV::port() const
{
    return m_server->serverPort();
}

void FakeSocketTV::send(QWebSocket *client, const QJsonObject &message)
{
    client->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

} // namespace mivel::test
