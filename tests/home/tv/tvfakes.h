#pragma once

// Loopback stand-ins for TVs: a web-socket TV (webOS, Samsung), a self-signed certificate made
// by the openssl command, and the context every test runs the TV code in.

#include "home/tv/tvmodel.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class QWebSocket;
class QWebSocketServer;

namespace mivel::test {

// Loopback counts as the home network, test ports are honoured, Wake-on-LAN goes to
// 127.0.0.1:`wakePort`.
[[nodiscard]] tv::TVContext tvTestContext(quint16 wakePort = 9);

// A self-signed certificate and its key, made with `openssl req`.
struct SelfSigned {
    QSslCertificate certificate;
    QSslKey key;
    QString certificateFile;
    QString keyFile;
    std::shared_ptr<QTemporaryDir> folder;
};
[[nodiscard]] SelfSigned makeSelfSigned(const QString &commonName = QStringLiteral("tv"));
// `openssl x509 -fingerprint -sha256` of the file, lower case without colons.
[[nodiscard]] QString opensslFingerprint(const QString &certificateFile);

// A TV speaking JSON over a web socket on 127.0.0.1 (plain, or TLS with `tls`). Every message
// it receives is kept; `onMessage` answers it; `onOpen` runs when a client connects (with the
// path and query it asked for).
class FakeSocketTV : public QObject
{
    Q_OBJECT
public:
    explicit FakeSocketTV(const SelfSigned *tls = nullptr);
    ~FakeSocketTV() override;
    [[nodiscard]] quint16 port() const;
    void send(QWebSocket *client, const QJsonObject &message);

    std::function<void(QWebSocket *, const QJsonObject &)> onMessage;
    std::function<void(QWebSocket *, const QString &requestTarget)> onOpen;
    QList<QJsonObject> received;
    QList<QString> targets;
    int connections = 0;
    int closes = 0;

private:
    std::unique_ptr<QWebSocketServer> m_server;
};

} // namespace mivel::test
