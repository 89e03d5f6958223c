#include "support/loopbackserver.h"

#include <QCoreApplication>
#include <QSslServer>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTimer>

namespace mivel::test {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 529: return "Overloaded";
    default: return "Status";
    }
}

QByteArray head(int status, const QList<std::pair<QByteArray, QByteArray>> &headers)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto &[name, value] : headers)
        out += name + ": " + value + "\r\n";
    return out;
}

} // namespace

// ---- Request ------------------------------------------------------------------------------

QByteArray LoopbackServer::Request::path() const
{
    const qsizetype q = target.indexOf('?');
    return q < 0 ? target : target.left(q);
}

QByteArray LoopbackServer::Request::header(const QByteArray &name) const
{
    const QByteArray lower = name.toLower();
    for (const auto &[n, v] : headers)
        if (n == lower)
            return v;
    return {};
}

bool LoopbackServer::Request::hasHeader(const QByteArray &name) const
{
    const QByteArray lower = name.toLower();
    for (const auto &h : headers)
        if (h.first == lower)
            return true;
    return false;
}

QJsonObject LoopbackServer::Request::json() const
{
    return QJsonDocument::fromJson(body).object();
}

// ---- Script -------------------------------------------------------------------------------

LoopbackServer::Script LoopbackServer::Script::complete(int status, const QByteArray &body,
                                                        const QByteArray &contentType,
                                                        const QList<std::pair<QByteArray, QByteArray>> &headers)
{
    auto all = headers;
    if (!contentType.isEmpty())
        all.append(std::pair<QByteArray, QByteArray>("Content-Type", contentType));
    all.append(std::pair<QByteArray, QByteArray>("Content-Length", QByteArray::number(body.size())));
    all.append(std::pair<QByteArray, QByteArray>("Connection", "close"));
    Script s;
    s.write(head(status, all) + "\r\n" + body);
    return s;
}

LoopbackServer::Script LoopbackServer::Script::chunked(int status, const QByteArray &contentType,
                                                       const QList<std::pair<QByteArray, QByteArray>> &headers)
{
    auto all = headers;
    all.append(std::pair<QByteArray, QByteArray>("Content-Type", contentType));
    all.append(std::pair<QByteArray, QByteArray>("Transfer-Encoding", "chunked"));
    all.append(std::pair<QByteArray, QByteArray>("Connection", "close"));
    Script s;
    s.write(head(status, all) + "\r\n");
    return s;
}

LoopbackServer::Script LoopbackServer::Script::raw()
{
    return Script{};
}

LoopbackServer::Script &LoopbackServer::Script::write(const QByteArray &bytes, int delayMs)
{
    m_steps.append({delayMs, bytes});
    return *this;
}

LoopbackServer::Script &LoopbackServer::Script::chunk(const QByteArray &bytes, int delayMs)
{
    if (bytes.isEmpty())
        return *this; // an empty chunk would end the body
    return write(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n", delayMs);
}

LoopbackServer::Script &LoopbackServer::Script::chunks(const QList<QByteArray> &pieces, int delayMs)
{
    for (const QByteArray &p : pieces)
        chunk(p, delayMs);
    return *this;
}

LoopbackServer::Script &LoopbackServer::Script::endChunks(int delayMs)
{
    write("0\r\n\r\n", delayMs);
    m_end = End::Close;
    return *this;
}

LoopbackServer::Script &LoopbackServer::Script::close(int delayMs)
{
    m_end = End::Close;
    m_closeDelayMs = delayMs;
    return *this;
}

LoopbackServer::Script &LoopbackServer::Script::stayOpen()
{
    m_end = End::StayOpen;
    return *this;
}

// ---- Server -------------------------------------------------------------------------------

struct LoopbackServer::Connection {
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
    bool answering = false;
    Script script;
};

LoopbackServer::LoopbackServer(QObject *parent)
    : QObject(parent)
    , m_server(std::make_unique<QTcpServer>())
{
    m_handler = [](const Request &) { return Script::complete(404, "{\"error\":\"not found\"}"); };
    connect(m_server.get(), &QTcpServer::newConnection, this, &LoopbackServer::onNewConnection);
    m_server->listen(QHostAddress::LocalHost, 0);
}

LoopbackServer::LoopbackServer(const QSslConfiguration &tls, QObject *parent)
    : QObject(parent)
    , m_tls(true)
{
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(tls);
    // A connection is taken once its handshake is over; one that fails it is dropped.
    connect(server.get(), &QTcpServer::pendingConnectionAvailable, this, &LoopbackServer::onNewConnection);
    m_server = std::move(server);
    m_handler = [](const Request &) { return Script::complete(404, "{\"error\":\"not found\"}"); };
    m_server->listen(QHostAddress::LocalHost, 0);
}

LoopbackServer::~LoopbackServer()
{
    m_server->close();
    auto connections = std::move(m_connections);
    for (auto &c : connections)
        if (c->socket) {
            c->socket->disconnect(this);
            c->socket->abort();
            delete c->socket.data();
        }
}

void LoopbackServer::setHandler(Handler handler)
{
    m_handler = std::move(handler);
}

void LoopbackServer::route(const QByteArray &path, Handler handler)
{
    m_routes.insert(path, std::move(handler));
}

quint16 LoopbackServer::port() const
{
    return m_server->serverPort();
}

QUrl LoopbackServer::url() const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(m_tls ? QStringLiteral("https") : QStringLiteral("http")).arg(port()));
}

int LoopbackServer::openConnections() const
{
    int n = 0;
    for (const auto &c : m_connections)
        if (c->socket && c->socket->state() != QAbstractSocket::UnconnectedState)
            ++n;
    return n;
}

bool LoopbackServer::waitForRequests(int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (m_requests.size() < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return m_requests.size() >= count;
}

bool LoopbackServer::waitForNoConnections(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (openConnections() > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return openConnections() == 0;
}

void LoopbackServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        auto c = std::make_unique<Connection>();
        c->socket = socket;
        Connection *raw = c.get();
        m_connections.push_back(std::move(c));
        connect(socket, &QTcpSocket::readyRead, this, [this, raw] { onReadyRead(raw); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
        // The connection's record goes with its socket, so that steps still scheduled on the
        // socket never outlive it.
        connect(socket, &QObject::destroyed, this, [this, raw] {
            std::erase_if(m_connections, [raw](const auto &c) { return c.get() == raw; });
        });
        if (socket->bytesAvailable() > 0)
            onReadyRead(raw);
    }
}

void LoopbackServer::drop(QTcpSocket *socket)
{
    socket->deleteLater();
}

void LoopbackServer::onReadyRead(Connection *c)
{
    if (!c->socket)
        return;
    c->buffer += c->socket->readAll();
    if (c->answering)
        return; // one request per connection at a time; later ones wait for the answer
    const qsizetype headEnd = c->buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    Request r;
    const QList<QByteArray> lines = c->buffer.left(headEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    r.method = first.value(0);
    r.target = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            r.headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    }
    qsizetype consumed = headEnd + 4;
    if (r.header("transfer-encoding").toLower().contains("chunked")) {
        qsizetype pos = consumed;
        QByteArray body;
        for (;;) {
            const qsizetype eol = c->buffer.indexOf("\r\n", pos);
            if (eol < 0)
                return; // wait for more
            bool ok = false;
            const qsizetype size = c->buffer.mid(pos, eol - pos).split(';').value(0).trimmed().toLongLong(&ok, 16);
            if (!ok)
                return;
            if (c->buffer.size() < eol + 2 + size + 2)
                return;
            if (size == 0) {
                consumed = eol + 4;
                break;
            }
            body += c->buffer.mid(eol + 2, size);
            pos = eol + 2 + size + 2;
        }
        r.body = body;
    } else {
        const qsizetype length = r.header("content-length").toLongLong();
        if (c->buffer.size() < consumed + length)
            return;
        r.body = c->buffer.mid(consumed, length);
        consumed += length;
    }
    c->buffer.remove(0, consumed);
    c->answering = true;
    m_requests.append(r);
    Q_EMIT requestReceived();

    Handler handler = m_handler;
    if (auto it = m_routes.constFind(r.path()); it != m_routes.constEnd())
        handler = it.value();
    runScript(c, handler(r));
}

void LoopbackServer::runScript(Connection *c, Script script)
{
    c->script = std::move(script);
    runStep(c, 0);
}

void LoopbackServer::runStep(Connection *c, qsizetype index)
{
    if (!c->socket)
        return;
    const auto &steps = c->script.steps();
    if (index >= steps.size()) {
        finish(c);
        return;
    }
    const auto &step = steps[index];
    auto act = [this, c, index] {
        if (!c->socket)
            return;
        c->socket->write(c->script.steps()[index].bytes);
        c->socket->flush();
        runStep(c, index + 1);
    };
    if (step.delayMs > 0)
        QTimer::singleShot(step.delayMs, c->socket.data(), act);
    else
        act();
}

void LoopbackServer::finish(Connection *c)
{
    if (c->script.end() == Script::End::StayOpen)
        return;
    auto close = [c] {
        if (c->socket)
            c->socket->disconnectFromHost();
    };
    if (c->script.closeDelayMs() > 0)
        QTimer::singleShot(c->script.closeDelayMs(), c->socket.data(), close);
    else
        close();
}

} // namespace mivel::test
