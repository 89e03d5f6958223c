#include "mcp/remotetestsupport.h"

#include "mcp/oauthform.h"
#include "support/coro.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonDocument>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <signal.h>

namespace mivel::test {

LoopbackServer::Script jsonAnswer(int status, const QJsonObject &body,
                                  const QList<std::pair<QByteArray, QByteArray>> &headers)
{
    return LoopbackServer::Script::complete(status, QJsonDocument(body).toJson(QJsonDocument::Compact),
                                            "application/json", headers);
}

MCPSignIn::Server sampleServer(const QUrl &base)
{
    MCPSignIn::Server server;
    server.resource = base.resolved(QUrl(QStringLiteral("/mcp"))).toString();
    server.issuer = base.toString() + u'/';
    server.authorize = base.resolved(QUrl(QStringLiteral("/authorize")));
    server.token = base.resolved(QUrl(QStringLiteral("/token")));
    server.registration = base.resolved(QUrl(QStringLiteral("/register")));
    server.scopes = {QStringLiteral("read")};
    return server;
}

MCPSignIn::Saved sampleSaved(const QUrl &base)
{
    MCPSignIn::Saved saved;
    saved.server = sampleServer(base);
    saved.client = MCPSignIn::Client{QStringLiteral("client-1"), std::nullopt};
    saved.tokens = MCPSignIn::Tokens{QStringLiteral("access-1"), QStringLiteral("refresh-1"),
                                     QDateTime::currentDateTimeUtc().addSecs(3600), std::nullopt};
    saved.connected = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC); // 2026-01-01
    return saved;
}

StoreFixture::StoreFixture(const QString &folder)
    : file(QDir(folder).filePath(QStringLiteral("connections.json")))
{
    store = std::make_shared<MCPSignIn::Store>(file, secrets, kSecretService);
}

void StoreFixture::put(const QString &id, const MCPSignIn::Saved &saved)
{
    store->modify([&](MCPSignIn::SavedEntries &entries) { entries[id] = saved; });
    await(store->save());
}

// ---- browsers ------------------------------------------------------------------------------

bool FollowingBrowser::open(const QUrl &address)
{
    opened << address;
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *authorize = m_network.get(request);
    QObject::connect(authorize, &QNetworkReply::finished, authorize, [this, authorize] {
        authorize->deleteLater();
        const QUrl location = authorize->url().resolved(QUrl::fromEncoded(authorize->rawHeader("Location")));
        if (location.isEmpty() || location.scheme().isEmpty()) {
            pages << QByteArray("no redirect: ") + authorize->readAll();
            return;
        }
        QNetworkReply *callback = m_network.get(QNetworkRequest(location));
        QObject::connect(callback, &QNetworkReply::finished, callback, [this, callback] {
            callback->deleteLater();
            pages << callback->readAll();
        });
    });
    return true;
}

bool FollowingBrowser::waitForPage(int timeoutMs)
{
    const qsizetype before = pages.size();
    return spinUntil([&] { return pages.size() > before; }, timeoutMs);
}

ReplyingBrowser::ReplyingBrowser(quint16 port, std::function<QByteArray(const QString &)> reply)
    : m_port(port)
    , m_reply(std::move(reply))
{
}

bool ReplyingBrowser::open(const QUrl &address)
{
    opened << address;
    if (refuse)
        return false;
    const QString state = QUrlQuery(address).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    const QByteArray target = "/callback?" + m_reply(state);
    // Later, as a browser would come back; the page is whatever the listener answers.
    QTimer::singleShot(10, [this, target] {
        pages << rawRequest(m_port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    });
    return true;
}

QByteArray rawRequest(quint16 port, const QByteArray &request, int timeoutMs)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    QByteArray answer;
    bool connected = false;
    QObject::connect(&socket, &QTcpSocket::connected, [&] {
        connected = true;
        socket.write(request);
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { answer += socket.readAll(); });
    bool ended = false;
    QObject::connect(&socket, &QTcpSocket::disconnected, [&] { ended = true; });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, [&] { ended = true; });
    spinUntil([&] { return ended; }, timeoutMs);
    (void)connected;
    return answer;
}

quint16 freePort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

bool spinUntil(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// ---- node peers ----------------------------------------------------------------------------

NodePeer::~NodePeer()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        ::kill(pid_t(m_process->processId()), SIGTERM);
        if (!m_process->waitForFinished(5000))
            m_process->kill();
        m_process->waitForFinished(2000);
    }
}

bool NodePeer::start(const QString &folder, const QStringList &arguments, const QByteArray &ready,
                     const QProcessEnvironment &environment, int timeoutMs)
{
    m_process = std::make_unique<QProcess>();
    m_process->setWorkingDirectory(folder);
    m_process->setProcessEnvironment(environment);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(m_process.get(), &QProcess::readyRead, [this] {
        m_output += m_process->readAll();
        if (m_readyLine.isEmpty())
            for (const QByteArray &line : m_output.split('\n'))
                if (line.contains(m_readyWanted))
                    m_readyLine = line;
    });
    m_readyWanted = ready;
    m_process->start(QStringLiteral(MIVEL_NODE), arguments);
    if (!m_process->waitForStarted(5000))
        return false;
    return spinUntil([&] { return !m_readyLine.isEmpty() || m_process->state() == QProcess::NotRunning; }, timeoutMs)
           && !m_readyLine.isEmpty();
}

} // namespace mivel::test
