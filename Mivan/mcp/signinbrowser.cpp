#include "mcp/signinbrowser.h"

#include "mcp/signindiscovery.h"
#include "platform/signalwait.h"

#include <QDesktopServices>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace mivel::MCPSignIn {

bool DesktopSignInBrowser::open(const QUrl &address)
{
    return QDesktopServices::openUrl(address);
}

struct BrowserSignIn::Reply {
    QList<QueryItem> items;
    QPointer<QTcpSocket> browser; // the connection that waits for its page
};

// One wait for the browser: finished once, by the awaited reply, the time-out, a newer
// sign-in or a listener that failed.
class SignInWait : public QObject
{
    Q_OBJECT
public:
    QString state;
    QString service;
    bool finished = false;
    std::optional<std::expected<BrowserSignIn::Reply, Failure>> result;
    std::unique_ptr<QTcpServer> listener;

Q_SIGNALS:
    void done();
};

namespace {

// How much of a browser request is read, and how long a connection may take to send its
// request line.
constexpr qsizetype kMaxRequestBytes = 16384;
constexpr std::chrono::seconds kRequestLineTimeout{10};

QString notOurs()
{
    return QStringLiteral("This isn't an Mivel sign-in.");
}

QString wasntConnected(const QString &service)
{
    return service + QStringLiteral(" wasn't connected. You can close this tab.");
}

} // namespace

BrowserSignIn::BrowserSignIn(QNetworkAccessManager *network, std::shared_ptr<SignInBrowser> browser,
                             quint16 redirectPort, std::chrono::milliseconds timeout, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_browser(std::move(browser))
    , m_port(redirectPort)
    , m_timeout(timeout)
{
}

BrowserSignIn::~BrowserSignIn()
{
    if (m_pending && !m_pending->finished)
        finishWait(m_pending, std::unexpected(Failure::problem(QStringLiteral("The sign-in was stopped."))));
}

bool BrowserSignIn::isWaiting() const
{
    return m_pending && !m_pending->finished;
}

QUrl BrowserSignIn::authorizationAddress(const Server &server, const Client &client, const QString &challenge,
                                         const QString &state, const QString &redirect)
{
    // In this order, not sorted as a form body is.
    QList<std::pair<QString, QString>> items{{QStringLiteral("response_type"), QStringLiteral("code")},
                                             {QStringLiteral("client_id"), client.id},
                                             {QStringLiteral("redirect_uri"), redirect},
                                             {QStringLiteral("code_challenge"), challenge},
                                             {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
                                             {QStringLiteral("state"), state},
                                             {QStringLiteral("resource"), server.resource}};
    if (!server.scopes.isEmpty())
        items.append({QStringLiteral("scope"), server.scopes.join(u' ')});
    QByteArray query = server.authorize.query(QUrl::FullyEncoded).toLatin1();
    for (const auto &[name, value] : items) {
        if (!query.isEmpty())
            query += '&';
        query += percentEncode(name) + '=' + percentEncode(value);
    }
    QUrl address = server.authorize;
    address.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return address;
}

std::expected<QString, Failure> BrowserSignIn::checkReply(const QList<QueryItem> &items, const QString &expectedState,
                                                          const Server &server)
{
    if (queryValue(items, QStringLiteral("state")) != expectedState)
        return std::unexpected(Failure::problem(QStringLiteral("The sign-in reply wasn't for this sign-in.")));
    if (const auto error = queryValue(items, QStringLiteral("error"))) {
        if (const auto description = queryValue(items, QStringLiteral("error_description")))
            return std::unexpected(Failure::problem(*description));
        if (*error == u"access_denied")
            return std::unexpected(Failure::problem(QStringLiteral("The sign-in was cancelled.")));
        return std::unexpected(Failure::problem(*error));
    }
    const auto iss = queryValue(items, QStringLiteral("iss"));
    if (server.sendsIssuer || iss) {
        if (!iss || *iss != server.issuer)
            return std::unexpected(
                Failure::problem(QStringLiteral("The sign-in reply came from another server than the one asked.")));
    }
    const auto code = queryValue(items, QStringLiteral("code"));
    if (!code)
        return std::unexpected(Failure::problem(QStringLiteral("The sign-in came back without a code.")));
    return *code;
}

QByteArray BrowserSignIn::page(bool good, const QString &headline, const QString &detail)
{
    QString html = QStringLiteral("<html><body style='font:16px system-ui,sans-serif;padding:40px'><h2>")
                   + (good ? QStringLiteral("✅") : QStringLiteral("⚠️")) + u' ' + headline.toHtmlEscaped()
                   + QStringLiteral("</h2>");
    if (!detail.isEmpty())
        html += QStringLiteral("<p>") + detail.toHtmlEscaped() + QStringLiteral("</p>");
    html += QStringLiteral("</body></html>");
    return QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n\r\n")
           + html.toUtf8();
}

void BrowserSignIn::sendPage(QTcpSocket *socket, const QByteArray &page)
{
    if (!socket)
        return;
    socket->write(page);
    // Closed once the page has gone out; disconnectFromHost waits for the bytes written.
    socket->disconnectFromHost();
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
}

QCoro::Task<std::expected<Tokens, Failure>> BrowserSignIn::signIn(QString service, Server server, Client client)
{
    const auto pair = pkce();
    if (!pair)
        co_return std::unexpected(Failure::problem(QStringLiteral("Mivel couldn't make a safe sign-in on this computer.")));
    const QString state = freshState();
    const QString redirect = redirectAddress(m_port);
    const QUrl address = authorizationAddress(server, client, pair->challenge, state, redirect);

    auto reply = co_await wait(address, state, service);
    if (!reply)
        co_return std::unexpected(reply.error());
    QPointer<QTcpSocket> browser = reply->browser;

    auto code = checkReply(reply->items, state, server);
    if (!code) {
        sendPage(browser, page(false, wasntConnected(service), code.error().message));
        co_return std::unexpected(code.error());
    }
    Form form{{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
              {QStringLiteral("code"), *code},
              {QStringLiteral("redirect_uri"), redirect},
              {QStringLiteral("code_verifier"), pair->verifier}};
    auto tokens = co_await requestTokens(m_network, server, client.id, client.secret, std::move(form));
    if (!tokens) {
        sendPage(browser, page(false, wasntConnected(service), tokens.error().message));
        co_return std::unexpected(tokens.error());
    }
    sendPage(browser, page(true, service + QStringLiteral(" is connected to Mivel. You can close this tab.")));
    co_return std::move(*tokens);
}

QCoro::Task<std::expected<BrowserSignIn::Reply, Failure>> BrowserSignIn::wait(QUrl address, QString state, QString service)
{
    if (m_pending && !m_pending->finished)
        finishWait(m_pending, std::unexpected(Failure::problem(QStringLiteral("A newer sign-in took over from this one."))));
    auto wait = std::make_shared<SignInWait>();
    wait->state = state;
    wait->service = service;
    m_pending = wait;

    wait->listener = std::make_unique<QTcpServer>();
    QTcpServer *listener = wait->listener.get();
    if (!listener->listen(QHostAddress::LocalHost, m_port)) {
        finishWait(wait, std::unexpected(Failure::problem(QStringLiteral("Mivel couldn't wait for %1's sign-in on this computer: %2")
                                                              .arg(service, listener->errorString()))));
        co_return std::move(*wait->result);
    }
    std::weak_ptr<SignInWait> weak = wait;
    connect(listener, &QTcpServer::newConnection, this, [this, weak] {
        if (auto w = weak.lock())
            onConnection(w);
    });
    // A listener that stops accepting ends the wait at once rather than at the time-out.
    connect(listener, &QTcpServer::acceptError, this, [this, weak](QAbstractSocket::SocketError) {
        if (auto w = weak.lock(); w && !w->finished)
            finishWait(w, std::unexpected(Failure::problem(QStringLiteral("Mivel couldn't wait for %1's sign-in on this computer: %2")
                                                               .arg(w->service, w->listener->errorString()))));
    });
    QTimer::singleShot(m_timeout, this, [this, weak] {
        if (auto w = weak.lock(); w && !w->finished)
            finishWait(w, std::unexpected(Failure::problem(
                              w->service + QStringLiteral("'s sign-in didn't come back to Mivel — try Connect again."))));
    });

    if (!m_browser || !m_browser->open(address))
        finishWait(wait, std::unexpected(Failure::problem(
                             QStringLiteral("Mivel couldn't open the browser for %1's sign-in.").arg(service))));

    while (!wait->result) {
        SignalWait done;
        done.on(wait.get(), &SignInWait::done);
        co_await done;
    }
    co_return std::move(*wait->result);
}

void BrowserSignIn::onConnection(const std::shared_ptr<SignInWait> &wait)
{
    while (QTcpSocket *socket = wait->listener ? wait->listener->nextPendingConnection() : nullptr) {
        socket->setParent(this); // outlives the listener, which goes when the wait ends
        auto received = std::make_shared<QByteArray>();
        auto answered = std::make_shared<bool>(false);
        std::weak_ptr<SignInWait> weak = wait;
        auto handle = [this, weak, socket, received, answered](bool complete) {
            if (*answered)
                return;
            if (!complete && !received->contains('\n') && received->size() < kMaxRequestBytes)
                return;
            *answered = true;
            if (auto w = weak.lock())
                answerBrowser(w, socket, *received);
            else
                sendPage(socket, page(false, notOurs()));
        };
        connect(socket, &QTcpSocket::readyRead, socket, [socket, received, handle] {
            *received += socket->read(kMaxRequestBytes - received->size());
            handle(false);
        });
        connect(socket, &QTcpSocket::readChannelFinished, socket, [handle] { handle(true); });
        QTimer::singleShot(kRequestLineTimeout, socket, [handle] { handle(true); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void BrowserSignIn::answerBrowser(const std::shared_ptr<SignInWait> &wait, QTcpSocket *socket, const QByteArray &received)
{
    const QList<QByteArray> pieces = received.left(received.indexOf('\n') < 0 ? received.size() : received.indexOf('\n'))
                                         .trimmed()
                                         .split(' ');
    QByteArrayList words;
    for (const QByteArray &piece : pieces)
        if (!piece.isEmpty())
            words << piece;
    const QByteArray target = words.size() >= 2 ? words[1] : QByteArray();
    const QList<QueryItem> items = queryItems(target);
    const bool awaited = !wait->finished && target.startsWith("/callback")
                         && queryValue(items, QStringLiteral("state")) == wait->state;
    if (!awaited) {
        // A second tab, the page icon, a stale reply: answered and otherwise ignored.
        sendPage(socket, page(false, notOurs()));
        return;
    }
    if (hasQueryItem(items, QStringLiteral("error"))) {
        sendPage(socket, page(false, wasntConnected(wait->service)));
        finishWait(wait, Reply{items, nullptr});
        return;
    }
    // The page waits until the code has been exchanged (signIn sends it).
    finishWait(wait, Reply{items, socket});
}

void BrowserSignIn::finishWait(std::shared_ptr<SignInWait> wait, std::expected<Reply, Failure> result)
{
    if (wait->finished)
        return;
    wait->finished = true;
    wait->result = std::move(result);
    if (wait->listener) {
        wait->listener->close();
        wait->listener.release()->deleteLater();
    }
    if (m_pending == wait)
        m_pending.reset();
    Q_EMIT wait->done();
}

} // namespace mivel::MCPSignIn

#include "signinbrowser.moc"
