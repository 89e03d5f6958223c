#include "home/tv/tvtransport.h"

#include "platform/signalwait.h"

#include <QJsonDocument>
#include <QPointer>
#include <QWebSocket>

namespace mivel::tv {

struct TVWebSocket::State {
    std::unique_ptr<QWebSocket, void (*)(QWebSocket *)> socket{nullptr, [](QWebSocket *s) {
                                                                   // queued: it may be inside one of its own signals
                                                                   if (s) {
                                                                       s->disconnect();
                                                                       QMetaObject::invokeMethod(s, [s] { s->abort(); s->deleteLater(); },
                                                                                                 Qt::QueuedConnection);
                                                                   }
                                                               }};
    std::deque<QByteArray> messages;
    bool closed = false;
    QString why;
};

TVWebSocket::TVWebSocket(const QUrl &url, std::optional<QString> pin, LocalPolicy policy)
    : m_check(std::make_shared<PinCheck>(std::move(pin), url.host(), policy))
    , m_state(std::make_shared<State>())
{
    m_state->socket.reset(new QWebSocket);
    QWebSocket *ws = m_state->socket.get();
    std::weak_ptr<State> weak = m_state;
    std::shared_ptr<PinCheck> check = m_check;
    QObject::connect(ws, &QWebSocket::sslErrors, ws, [ws, check](const QList<QSslError> &errors) {
        if (check->accept(leafCertificate(errors, ws->sslConfiguration())))
            ws->ignoreSslErrors();
    });
    // Qt refuses a longer message with close code 1009 before assembling it.
    ws->setMaxAllowedIncomingFrameSize(quint64(kMaxMessage));
    ws->setMaxAllowedIncomingMessageSize(quint64(kMaxMessage));
    auto keep = [weak, ws](QByteArray bytes) {
        auto s = weak.lock();
        if (!s || s->closed)
            return;
        if (s->messages.size() >= kMaxWaiting || bytes.size() > kMaxMessage) {
            s->closed = true;
            s->why = QStringLiteral("the TV sent more than it was asked for");
            ws->abort();
            return;
        }
        s->messages.push_back(std::move(bytes));
    };
    QObject::connect(ws, &QWebSocket::textMessageReceived, ws, [keep](const QString &text) { keep(text.toUtf8()); });
    QObject::connect(ws, &QWebSocket::binaryMessageReceived, ws, [keep](const QByteArray &bytes) { keep(bytes); });
    QObject::connect(ws, &QWebSocket::disconnected, ws, [weak, ws] {
        if (auto s = weak.lock()) {
            s->closed = true;
            if (s->why.isEmpty())
                s->why = ws->errorString().isEmpty() ? QStringLiteral("closed") : ws->errorString();
        }
    });
    if (url.scheme() == QLatin1String("wss"))
        ws->setSslConfiguration(PinCheck::configuration());
    ws->open(url);
}

TVWebSocket::~TVWebSocket() = default;

void TVWebSocket::close()
{
    if (m_state->socket && !m_state->closed) {
        m_state->closed = true;
        m_state->why = QStringLiteral("closed");
        m_state->socket->close(QWebSocketProtocol::CloseCodeNormal);
    }
}

void TVWebSocket::abort()
{
    QWebSocket *ws = m_state->socket.get();
    if (!ws || m_state->closed)
        return;
    m_state->closed = true;
    m_state->why = QStringLiteral("stopped");
    ws->abort();
    // Wakes a send or receive waiting on this socket whatever abort() itself emitted.
    QMetaObject::invokeMethod(ws, [ws] { Q_EMIT ws->disconnected(); }, Qt::QueuedConnection);
}

void PairingStop::stop()
{
    m_stopped = true;
    if (m_socket)
        m_socket->abort();
}

PairingStop::Watch::Watch(const std::shared_ptr<PairingStop> &stop, TVWebSocket &socket)
    : m_stop(stop)
{
    if (!m_stop)
        return;
    m_stop->m_socket = &socket;
    if (m_stop->m_stopped)
        socket.abort();
}

PairingStop::Watch::~Watch()
{
    if (m_stop)
        m_stop->m_socket = nullptr;
}

QCoro::Task<std::expected<void, TVWebSocket::Failure>> TVWebSocket::connected(std::chrono::milliseconds timeout)
{
    std::shared_ptr<State> state = m_state;
    QWebSocket *ws = state->socket.get();
    if (!state->closed && ws->state() != QAbstractSocket::ConnectedState) {
        SignalWait wait(timeout);
        wait.on(ws, &QWebSocket::connected).on(ws, &QWebSocket::disconnected).on(ws, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error));
        const auto r = co_await wait;
        if (r == SignalWait::Result::TimedOut && ws->state() != QAbstractSocket::ConnectedState) {
            state->closed = true;
            state->why = QStringLiteral("no connection in time");
            ws->abort();
        }
    }
    if (state->closed || ws->state() != QAbstractSocket::ConnectedState)
        co_return std::unexpected(state->why.isEmpty() ? ws->errorString() : state->why);
    co_return {};
}

QCoro::Task<std::expected<void, TVWebSocket::Failure>> TVWebSocket::send(QJsonObject message)
{
    std::shared_ptr<State> state = m_state;
    const auto ready = co_await connected(std::chrono::seconds(4));
    if (!ready)
        co_return std::unexpected(ready.error());
    const QString text = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
    const qint64 sent = state->socket->sendTextMessage(text);
    if (sent != text.toUtf8().size())
        co_return std::unexpected(QStringLiteral("the message could not be sent"));
    state->socket->flush();
    co_return {};
}

QCoro::Task<std::expected<QJsonObject, TVWebSocket::Failure>> TVWebSocket::receive(std::chrono::milliseconds timeout)
{
    std::shared_ptr<State> state = m_state;
    const auto started = std::chrono::steady_clock::now();
    const auto ready = co_await connected(timeout);
    if (!ready && state->messages.empty())
        co_return std::unexpected(ready.error());
    QWebSocket *ws = state->socket.get();
    while (state->messages.empty()) {
        if (state->closed)
            co_return std::unexpected(state->why);
        const auto left = timeout - std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        if (left <= std::chrono::milliseconds::zero()) {
            // A time-out closes the socket: later sends and receives fail.
            state->closed = true;
            state->why = QStringLiteral("no message in time");
            ws->close(QWebSocketProtocol::CloseCodeGoingAway);
            co_return std::unexpected(state->why);
        }
        SignalWait wait(left);
        wait.on(ws, &QWebSocket::textMessageReceived)
            .on(ws, &QWebSocket::binaryMessageReceived)
            .on(ws, &QWebSocket::disconnected);
        co_await wait;
    }
    const QByteArray bytes = state->messages.front();
    state->messages.pop_front();
    co_return messageObject(bytes);
}

QCoro::Task<TVResult<TVAnswer>> tvRequest(QUrl url, QByteArray method, QByteArray body,
                                          QList<std::pair<QByteArray, QByteArray>> headers,
                                          std::chrono::milliseconds timeout, LocalPolicy policy,
                                          std::optional<QString> pin)
{
    HomeCall call;
    call.url = std::move(url);
    call.method = std::move(method);
    call.body = std::move(body);
    call.headers = std::move(headers);
    call.timeout = timeout;
    call.policy = policy;
    call.pin = std::move(pin);
    call.trustFirstUse = true; // a TV's certificate is taken on first use and pinned by its pairing
    const auto reply = co_await homeRequest(std::move(call));
    if (!reply)
        co_return std::unexpected(reply.error() == HomeNetError::notLocal ? TVError::notLocal() : TVError::notAnswering());
    co_return TVAnswer{reply->body, reply->status};
}

} // namespace mivel::tv
