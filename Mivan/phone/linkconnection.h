#pragma once

// The byte stream a link runs on, and the frames on it: a four-byte big-endian length, then that
// many bytes.

#include "phone/linkerror.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>

#include <QCoro/QCoroTask>

#include <memory>

namespace mivel::phone {

// The largest frame body: 30 MiB.
inline constexpr qint64 kLargestBody = 31457280;
// The largest body of the plain Hello and of the Proof, read before the peer has proved
// anything: a stranger's frames cost at most this much memory.
inline constexpr qint64 kLargestHandshakeBody = 65536;

// Bytes read from a connection. (A struct of its own: libstdc++ 12 can't await a task of
// std::expected<QByteArray, ...>, whose comparison operators recurse.)
struct Chunk {
    QByteArray data;
};

// One connection's byte stream. Used from the thread it lives on.
class LinkConnection
{
public:
    virtual ~LinkConnection() = default;
    // At least one and at most `atMost` bytes; LinkError::closed when the peer finished the
    // stream first; a NetworkFailure when the network failed or the connection was cancelled.
    virtual QCoro::Task<LinkResult<Chunk>> receive(qint64 atMost) = 0;
    // Hands the bytes to the connection at once, in call order.
    virtual void write(const QByteArray &bytes) = 0;
    // Resumes once everything written so far has been handed to the network.
    virtual QCoro::Task<LinkResult<void>> flushed() = 0;
    // Ends the connection: every pending and later read and write fails.
    virtual void cancel() = 0;
};

// A connection over a connected TCP socket, which it owns. Made through make(): the last
// owner may let go while the socket or the connection is inside one of its own signals, so both
// are deleted once control is back in the event loop.
class SocketConnection : public QObject, public LinkConnection
{
    Q_OBJECT
public:
    [[nodiscard]] static std::shared_ptr<SocketConnection> make(QTcpSocket *socket);
    ~SocketConnection() override;

    QCoro::Task<LinkResult<Chunk>> receive(qint64 atMost) override;
    void write(const QByteArray &bytes) override;
    QCoro::Task<LinkResult<void>> flushed() override;
    void cancel() override;

    [[nodiscard]] QTcpSocket *socket() const { return m_socket; }

Q_SIGNALS:
    void cancelled();

private:
    explicit SocketConnection(QTcpSocket *socket);
    [[nodiscard]] std::optional<LinkFailure> failure() const;
    QPointer<QTcpSocket> m_socket;
    bool m_cancelled = false;
};

// The body with its length in front; tooLarge past kLargestBody.
[[nodiscard]] LinkResult<QByteArray> framed(const QByteArray &body);

// Exactly `count` bytes: each request asks for everything still missing, never more.
QCoro::Task<LinkResult<Chunk>> readExactly(LinkConnection &connection, qint64 count);

// One frame's body. An announced length over `limit` (at most kLargestBody) is tooLarge before
// a byte of the body is read.
QCoro::Task<LinkResult<Chunk>> readFrame(LinkConnection &connection, qint64 limit = kLargestBody);

// Writes the bytes and waits until the connection has taken them.
QCoro::Task<LinkResult<void>> sendBytes(LinkConnection &connection, QByteArray bytes);

} // namespace mivel::phone
