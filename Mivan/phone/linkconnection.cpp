#include "phone/linkconnection.h"

#include "platform/signalwait.h"

#include <QTcpSocket>

namespace mivel::phone {

SocketConnection::SocketConnection(QTcpSocket *socket)
    : m_socket(socket)
{
}

std::shared_ptr<SocketConnection> SocketConnection::make(QTcpSocket *socket)
{
    return std::shared_ptr<SocketConnection>(new SocketConnection(socket), [](SocketConnection *c) { c->deleteLater(); });
}

SocketConnection::~SocketConnection()
{
    if (QTcpSocket *socket = m_socket) {
        socket->disconnect();
        QMetaObject::invokeMethod(
            socket,
            [socket] {
                socket->abort();
                socket->deleteLater();
            },
            Qt::QueuedConnection);
    }
}

std::optional<LinkFailure> SocketConnection::failure() const
{
    if (m_cancelled || !m_socket)
        return LinkFailure(NetworkFailure{NetworkFailure::kCancelled, QStringLiteral("The connection was cancelled.")});
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        return std::nullopt;
    const QAbstractSocket::SocketError error = m_socket->error();
    if (error == QAbstractSocket::RemoteHostClosedError || error == QAbstractSocket::UnknownSocketError)
        return LinkFailure(LinkError::closed);
    return LinkFailure(NetworkFailure{int(error), m_socket->errorString()});
}

QCoro::Task<LinkResult<Chunk>> SocketConnection::receive(qint64 atMost)
{
    for (;;) {
        if (m_cancelled || !m_socket)
            co_return std::unexpected(*failure());
        QTcpSocket *socket = m_socket;
        if (socket->bytesAvailable() > 0)
            co_return Chunk{socket->read(std::min(atMost, socket->bytesAvailable()))};
        if (const auto failed = failure())
            co_return std::unexpected(*failed);
        SignalWait wait;
        wait.on(socket, &QTcpSocket::readyRead)
            .on(socket, &QTcpSocket::disconnected)
            .on(socket, &QTcpSocket::errorOccurred)
            .on(this, &SocketConnection::cancelled);
        co_await wait;
    }
}

void SocketConnection::write(const QByteArray &bytes)
{
    if (!m_cancelled && m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->write(bytes);
}

QCoro::Task<LinkResult<void>> SocketConnection::flushed()
{
    for (;;) {
        if (m_cancelled || !m_socket)
            co_return std::unexpected(*failure());
        QTcpSocket *socket = m_socket;
        if (const auto failed = failure()) {
            // A peer that finished reading is a network failure for a writer, not "closed".
            if (failed->is(LinkError::closed))
                co_return std::unexpected(LinkFailure(NetworkFailure{int(socket->error()), socket->errorString()}));
            co_return std::unexpected(*failed);
        }
        if (socket->bytesToWrite() == 0)
            co_return LinkResult<void>{};
        SignalWait wait;
        wait.on(socket, &QTcpSocket::bytesWritten)
            .on(socket, &QTcpSocket::disconnected)
            .on(socket, &QTcpSocket::errorOccurred)
            .on(this, &SocketConnection::cancelled);
        co_await wait;
    }
}

void SocketConnection::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    if (m_socket)
        m_socket->abort();
    Q_EMIT cancelled();
}

LinkResult<QByteArray> framed(const QByteArray &body)
{
    if (body.size() > kLargestBody)
        return std::unexpected(LinkError::tooLarge);
    QByteArray out;
    out.reserve(body.size() + 4);
    const quint32 n = quint32(body.size());
    out.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    out.append(body);
    return out;
}

QCoro::Task<LinkResult<Chunk>> readExactly(LinkConnection &connection, qint64 count)
{
    QByteArray buffer;
    if (count < 1)
        co_return Chunk{buffer};
    buffer.reserve(count);
    while (buffer.size() < count) {
        const qint64 missing = count - buffer.size();
        LinkResult<Chunk> got = co_await connection.receive(missing);
        if (!got)
            co_return std::unexpected(got.error());
        buffer.append(got->data.first(std::min<qsizetype>(got->data.size(), missing)));
    }
    co_return Chunk{buffer};
}

QCoro::Task<LinkResult<Chunk>> readFrame(LinkConnection &connection, qint64 limit)
{
    LinkResult<Chunk> head = co_await readExactly(connection, 4);
    if (!head)
        co_return std::unexpected(head.error());
    const auto *b = reinterpret_cast<const unsigned char *>(head->data.constData());
    const quint64 n = (quint64(b[0]) << 24) | (quint64(b[1]) << 16) | (quint64(b[2]) << 8) | quint64(b[3]);
    if (n > quint64(std::min(limit, kLargestBody)))
        co_return std::unexpected(LinkError::tooLarge);
    if (n == 0)
        co_return Chunk{};
    LinkResult<Chunk> body = co_await readExactly(connection, qint64(n));
    co_return body;
}

QCoro::Task<LinkResult<void>> sendBytes(LinkConnection &connection, QByteArray bytes)
{
    connection.write(bytes);
    LinkResult<void> done = co_await connection.flushed();
    co_return done;
}

} // namespace mivel::phone
