#include "mcp/signinbrowser.h"

#include "mcp/signindiscovery.h"
#include "platform/signalwait.h"

#include <QAbstractHttpServer>
#include <QDesktopServices>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace mivel::MCPSignIn {

bool DesktopSignInBrowser::open(const QUrl &address)
{
    return QDesktopServices::openUrl(address);
}

// A browser connection waiting for its page.
struct BrowserPage {
    QHttpServerResponder responder;
    QPointer<QTcpSocket> socket; // gone when the browser closed the connection
};

struct BrowserSignIn::Reply {
    QList<QueryItem> items;
    std::shared_ptr<BrowserPage> browser; // the connection that waits for its page
};

// The redirect listener: Qt's HTTP server reads the requests; every request is handed to
// `onRequest` with a responder that may answer later (after the code exchange).
class RedirectListener final : public QAbstractHttpServer
{
public:
    std::function<void(const QHttpServerRequest &, std::shared_ptr<BrowserPage>)> onRequest;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        auto page = std::make_shared<BrowserPage>(BrowserPage{makeResponder(request, socket), socket});
        if (onRequest)
            onRequest(request, std::move(page));
        return true;
    }
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}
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
    std::unique_ptr<RedirectListener> listener;

Q_SIGNALS:
    void done();
};

namespace {

// How long a browser may take to read its page before the connection goes anyway.
constexpr std::chrono::seconds kPageTimeout{10};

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
        query += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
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
    return html.toUtf8();
}

void BrowserSignIn::sendPage(const std::shared_ptr<BrowserPage> &browser, const QByteArray &page)
{
    if (!browser || !browser->socket)
        return; // the browser closed the connection meanwhile
    QTcpSocket *socket = browser->socket;
    browser->responder.write(page, {{"Content-Type", "text/html; charset=utf-8"}, {"Connection", "close"}});
    // The listener may go before the page is out (the wait ends now): the connection leaves it
    // and goes once closed; disconnectFromHost waits for the bytes written.
    socket->setParent(nullptr);
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kPageTimeout, socket, &QObject::deleteLater);
    socket->disconnectFromHost();
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
    browser->socket.clear();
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
    std::shared_ptr<BrowserPage> browser = reply->browser;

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

    // Qt's HTTP server on a TCP server of our own, bound to 127.0.0.1 only: never every address.
    wait->listener = std::make_unique<RedirectListener>();
    auto *tcp = new QTcpServer(wait->listener.get());
    if (!tcp->listen(QHostAddress::LocalHost, m_port)) {
        const QString why = tcp->serverError() == QAbstractSocket::AddressInUseError
                                ? QStringLiteral("port %1 on 127.0.0.1 is in use by another program.").arg(m_port)
                                : tcp->errorString();
        finishWait(wait, std::unexpected(Failure::problem(
                             QStringLiteral("Mivel couldn't wait for %1's sign-in on this computer: %2").arg(service, why))));
        co_return std::move(*wait->result);
    }
    wait->listener->bind(tcp);
    std::weak_ptr<SignInWait> weak = wait;
    wait->listener->onRequest = [this, weak](const QHttpServerRequest &request, std::shared_ptr<BrowserPage> page) {
        if (auto w = weak.lock())
            answerBrowser(w, request.url(), std::move(page));
        else
            sendPage(page, BrowserSignIn::page(false, notOurs()));
    };
    // A listener that stops accepting ends the wait at once rather than at the time-out.
    connect(tcp, &QTcpServer::acceptError, this, [this, weak, tcp](QAbstractSocket::SocketError) {
        if (auto w = weak.lock(); w && !w->finished)
            finishWait(w, std::unexpected(Failure::problem(QStringLiteral("Mivel couldn't wait for %1's sign-in on this computer: %2")
                                                               .arg(w->service, tcp->errorString()))));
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

static QList<QueryItem> queryItemsOf(const QUrl &url)
{
    // Qt's HTTP server gives the target as a URL; the query is read as a form ("+" is a space).
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    return queryItems(target);
}

void BrowserSignIn::answerBrowser(const std::shared_ptr<SignInWait> &wait, const QUrl &target,
                                  std::shared_ptr<BrowserPage> browser)
{
    const QList<QueryItem> items = queryItemsOf(target);
    const bool awaited = !wait->finished && target.path() == QLatin1String("/callback")
                         && queryValue(items, QStringLiteral("state")) == wait->state;
    if (!awaited) {
        // A second tab, the page icon, a stale reply, a wrong state: answered and otherwise ignored.
        sendPage(browser, page(false, notOurs()));
        return;
    }
    if (hasQueryItem(items, QStringLiteral("error"))) {
        sendPage(browser, page(false, wasntConnected(wait->service)));
        finishWait(wait, Reply{items, nullptr});
        return;
    }
    // The page waits until the code has been exchanged (signIn sends it). The connection is the
    // listener's child, and the listener goes when the wait ends: it stays with us till then.
    if (browser->socket)
        browser->socket->setParent(this);
    finishWait(wait, Reply{items, std::move(browser)});
}

void BrowserSignIn::finishWait(std::shared_ptr<SignInWait> wait, std::expected<Reply, Failure> result)
{
    if (wait->finished)
        return;
    wait->finished = true;
    wait->result = std::move(result);
    if (wait->listener) {
        for (QTcpServer *tcp : wait->listener->servers())
            tcp->close();
        wait->listener->onRequest = nullptr;
        wait->listener.release()->deleteLater();
    }
    if (m_pending == wait)
        m_pending.reset();
    Q_EMIT wait->done();
}

} // namespace mivel::MCPSignIn

#include "signinbrowser.moc"
