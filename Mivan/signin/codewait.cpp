#include "signin/codewait.h"

#include "platform/signalwait.h"
#include "signin/loopbackrequest.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace mivel::signin {

namespace {

CodeWait *g_current = nullptr; // the one wait of the process, on the main thread

// A connection that never sends a whole request is closed after this long.
constexpr std::chrono::seconds kConnectionLimit{10};

constexpr const char *kBufferProperty = "mivelSignInBytes";

QString escaped(const QString &text)
{
    QString html = text.toHtmlEscaped();
    html.replace(u'\'', QStringLiteral("&#39;"));
    return html;
}

QByteArray response(const QByteArray &status, const QByteArray &body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
           "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

QByteArray replyPage(bool good, const QString &message)
{
    const QString html = QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>Mivel</title></head>"
                                        "<body style=\"font:16px sans-serif;padding:40px\"><h2>")
        + (good ? QStringLiteral("✅") : QStringLiteral("\u26A0\uFE0F")) + u' ' + escaped(message)
        + QStringLiteral("</h2></body></html>");
    return response("200 OK", html.toUtf8());
}

CodeWait::CodeWait(quint16 port, std::chrono::milliseconds timeout, std::chrono::milliseconds checkEvery, QObject *parent)
    : QObject(parent)
    , m_port(port)
    , m_timeout(timeout)
    , m_checkEvery(checkEvery)
{
}

CodeWait::~CodeWait()
{
    if (g_current == this)
        g_current = nullptr;
}

CodeWait *CodeWait::current()
{
    return g_current;
}

void CodeWait::end(QString failure)
{
    finish(std::unexpected(std::move(failure)));
}

void CodeWait::finish(CodeResult result)
{
    if (m_result)
        return;
    m_result = std::move(result);
    for (QTcpServer *server : std::as_const(m_servers))
        server->close();
    if (g_current == this)
        g_current = nullptr;
    Q_EMIT ended();
}

QCoro::Task<CodeResult> CodeWait::code(WaitFor what, WaitHooks hooks)
{
    if (m_started)
        co_return std::unexpected(QStringLiteral("This sign-in has started already."));
    m_started = true;
    m_what = std::move(what);
    m_hooks = std::move(hooks);
    // The older wait closes its listeners here, before this one listens.
    if (g_current && g_current != this)
        g_current->end(QString::fromLatin1(kNewerSignIn));
    g_current = this;

    const QString cantListen = QStringLiteral("Mivel couldn't listen on port %1 for %2's reply: ").arg(m_port).arg(m_what.service);
    auto *v4 = new QTcpServer(this);
    if (!v4->listen(QHostAddress::LocalHost, m_port)) {
        const QString why = v4->errorString();
        end(cantListen + why);
    } else {
        m_servers << v4;
        // "localhost" may lead the browser to ::1: listen there too, unless this system has no
        // IPv6 loopback. A port another program holds there would get the code: refused.
        auto *v6 = new QTcpServer(this);
        if (v6->listen(QHostAddress::LocalHostIPv6, m_port)) {
            m_servers << v6;
        } else if (v6->serverError() == QAbstractSocket::SocketAddressNotAvailableError
                   || v6->serverError() == QAbstractSocket::UnsupportedSocketOperationError) {
            delete v6;
        } else {
            const QString why = v6->errorString();
            delete v6;
            end(cantListen + why);
        }
    }
    for (QTcpServer *server : std::as_const(m_servers))
        QObject::connect(server, &QTcpServer::newConnection, this, [this, server] { onConnection(server); });

    if (!m_result) {
        if (!m_hooks.openBrowser || !m_hooks.openBrowser(m_what.address))
            end(QStringLiteral("Mivel couldn't open your browser for ") + m_what.service + u'.');
    }
    if (!m_result) {
        QTimer::singleShot(m_timeout, this, [this] { end(m_what.timeoutMessage); });
        if (m_hooks.frontPage && m_what.problem)
            watchBrowser();
    }
    while (!m_result) {
        SignalWait wait;
        wait.on(this, &CodeWait::ended);
        co_await wait;
    }
    const CodeResult result = *m_result;
    co_return result;
}

QCoro::Task<void> CodeWait::watchBrowser()
{
    QPointer<CodeWait> self(this);
    const std::chrono::milliseconds every = m_checkEvery;
    // The first look at once, then one every `every` while the wait runs.
    for (bool first = true; self && !self->m_result; first = false) {
        if (!first) {
            co_await sleepFor(every);
            if (!self || self->m_result)
                co_return;
        }
        std::function<QCoro::Task<std::optional<QUrl>>()> frontPage = self->m_hooks.frontPage;
        QCoro::Task<std::optional<QUrl>> looking = frontPage();
        const std::optional<QUrl> page = co_await std::move(looking);
        if (!self || self->m_result)
            co_return;
        if (page && page->isValid()) {
            if (const std::optional<QString> problem = self->m_what.problem(*page))
                self->end(*problem);
        }
    }
}

void CodeWait::onConnection(QTcpServer *server)
{
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        socket->setParent(this);
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        QTimer::singleShot(kConnectionLimit, socket, [socket] { socket->abort(); });
        if (socket->bytesAvailable() > 0)
            answer(socket);
    }
}

void CodeWait::answer(QTcpSocket *socket)
{
    if (socket->property("mivelAnswered").toBool()) {
        socket->readAll();
        return;
    }
    QByteArray bytes = socket->property(kBufferProperty).toByteArray();
    bytes += socket->read(kLargestRequest + 1 - bytes.size());
    const LoopbackRequest request = readLoopbackRequest(bytes);
    if (request.state == LoopbackRequest::State::Incomplete) {
        socket->setProperty(kBufferProperty, bytes);
        return;
    }
    socket->setProperty(kBufferProperty, QVariant());
    socket->setProperty("mivelAnswered", true);
    auto send = [socket](const QByteArray &reply) {
        socket->write(reply);
        socket->disconnectFromHost();
    };
    if (request.state == LoopbackRequest::State::Bad) {
        send(response("400 Bad Request", QByteArray()));
        return;
    }
    if (request.method != "GET" || request.path != m_what.path.toUtf8()) {
        send(response("404 Not Found", QByteArray()));
        return;
    }
    const QString &service = m_what.service;
    if (m_result) {
        send(replyPage(false, QStringLiteral("This sign-in to ") + service
                                  + QStringLiteral(" has ended. Start it again in Mivel if you still want to connect.")));
        return;
    }
    const auto state = queryValue(request.query, QStringLiteral("state"));
    if (!state || *state != m_what.state) {
        // Not the answer to this sign-in (an old tab, or another page posing as the service):
        // it can't end the wait, and what it says is not shown.
        send(replyPage(false, QStringLiteral("Mivel is still waiting for ") + service
                                  + QStringLiteral(". This page wasn't the answer to the sign-in Mivel started: finish it "
                                                   "in the tab Mivel opened.")));
        return;
    }
    const auto code = queryValue(request.query, QStringLiteral("code"));
    if (code && !code->isEmpty()) {
        send(replyPage(true, service + QStringLiteral(" is connected to Mivel. You can close this tab.")));
        finish(*code);
        return;
    }
    QString reason = QStringLiteral("no code");
    const auto description = queryValue(request.query, QStringLiteral("error_description"));
    const auto error = queryValue(request.query, QStringLiteral("error"));
    if (description && !description->trimmed().isEmpty())
        reason = description->trimmed();
    else if (error && !error->trimmed().isEmpty())
        reason = error->trimmed();
    // The service's own words, cut to a readable length.
    if (reason.size() > 300)
        reason = reason.left(300) + u'…';
    const QString message = QStringLiteral("Mivel couldn't connect ") + service + QStringLiteral(": ") + reason + u'.';
    send(replyPage(false, message));
    end(message);
}

} // namespace mivel::signin
