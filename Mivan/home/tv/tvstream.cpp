#include "home/tv/tvstream.h"

#include "home/tv/protobuf.h"
#include "home/tv/tvtransport.h"
#include "platform/signalwait.h"

#include <QSslSocket>

namespace mivel::tv {

namespace {
// The socket may be inside one of its own signals (a refused certificate): it is stopped and
// deleted once control is back in the event loop.
void dropSocket(QTcpSocket *s)
{
    if (s) {
        s->disconnect();
        QMetaObject::invokeMethod(s, [s] { s->abort(); s->deleteLater(); }, Qt::QueuedConnection);
    }
}
} // namespace

TVStream::TVStream(QString address, quint16 port, std::optional<Tls> tls, LocalPolicy policy)
    : m_address(std::move(address))
    , m_port(port)
    , m_tls(std::move(tls))
    , m_policy(policy)
    , m_socket(nullptr, dropSocket)
{
}

TVStream::~TVStream() = default;

void TVStream::cancel()
{
    m_socket.reset();
}

QCoro::Task<TVResult<void>> TVStream::start(std::chrono::milliseconds timeout)
{
    if (!isLocalNetworkHost(m_address, m_policy))
        co_return std::unexpected(TVError::notLocal());
    if (m_tls) {
        auto *ssl = new QSslSocket;
        m_socket.reset(ssl);
        QSslConfiguration c = PinCheck::configuration();
        c.setLocalCertificate(m_tls->certificate);
        c.setPrivateKey(m_tls->key);
        ssl->setSslConfiguration(c);
        m_check = std::make_shared<PinCheck>(m_tls->pin, m_address, m_policy);
        std::shared_ptr<PinCheck> check = m_check;
        auto onCertificate = m_tls->onCertificate;
        QObject::connect(ssl, &QSslSocket::sslErrors, ssl, [ssl, check, onCertificate](const QList<QSslError> &) {
            const QSslCertificate leaf = ssl->peerCertificate();
            if (onCertificate && !leaf.isNull())
                onCertificate(leaf);
            if (check->accept(leaf))
                ssl->ignoreSslErrors();
        });
        SignalWait wait(timeout);
        wait.on(ssl, &QSslSocket::encrypted).on(ssl, &QSslSocket::errorOccurred).on(ssl, &QSslSocket::disconnected);
        const QString address = m_address;
        const quint16 port = m_port;
        wait.startWith([ssl, address, port] { ssl->connectToHostEncrypted(address, port); });
        co_await wait;
        if (!m_socket || !ssl->isEncrypted() || ssl->state() != QAbstractSocket::ConnectedState) {
            m_socket.reset();
            co_return std::unexpected(TVError::notAnswering());
        }
        co_return {};
    }
    auto *tcp = new QTcpSocket;
    m_socket.reset(tcp);
    SignalWait wait(timeout);
    wait.on(tcp, &QTcpSocket::connected).on(tcp, &QTcpSocket::errorOccurred);
    const QString address = m_address;
    const quint16 port = m_port;
    wait.startWith([tcp, address, port] { tcp->connectToHost(address, port); });
    co_await wait;
    if (!m_socket || tcp->state() != QAbstractSocket::ConnectedState) {
        m_socket.reset();
        co_return std::unexpected(TVError::notAnswering());
    }
    co_return {};
}

QCoro::Task<TVResult<TVChunk>> TVStream::read(std::chrono::milliseconds timeout)
{
    QTcpSocket *s = m_socket.get();
    if (!s)
        co_return std::unexpected(TVError::notAnswering());
    if (s->bytesAvailable() == 0 && s->state() == QAbstractSocket::ConnectedState) {
        SignalWait wait(timeout);
        wait.on(s, &QTcpSocket::readyRead).on(s, &QTcpSocket::disconnected).on(s, &QTcpSocket::errorOccurred);
        co_await wait;
        if (!m_socket)
            co_return std::unexpected(TVError::notAnswering());
    }
    if (s->bytesAvailable() > 0)
        co_return TVChunk{s->read(65536)};
    if (s->state() != QAbstractSocket::ConnectedState)
        co_return std::unexpected(TVError::notAnswering()); // the TV closed its side
    co_return TVChunk{};
}


QCoro::Task<TVResult<TVChunk>> TVStream::message(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        TVResult<TVChunk> taken = takeFrame(m_buffer);
        if (!taken) {
            cancel();
            co_return std::unexpected(taken.error());
        }
        if (taken->bytes)
            co_return *taken;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds::zero())
            co_return TVChunk{};
        const TVResult<TVChunk> got = co_await read(left);
        if (!got)
            co_return std::unexpected(got.error());
        if (got->bytes)
            m_buffer.append(*got->bytes);
    }
}

QCoro::Task<TVResult<void>> TVStream::send(QByteArray message)
{
    QTcpSocket *s = m_socket.get();
    if (!s || s->state() != QAbstractSocket::ConnectedState)
        co_return std::unexpected(TVError::notAnswering());
    const QByteArray frame = pb::delimited(message);
    if (s->write(frame) != frame.size())
        co_return std::unexpected(TVError::notAnswering());
    if (s->bytesToWrite() > 0) {
        while (m_socket && s->bytesToWrite() > 0 && s->state() == QAbstractSocket::ConnectedState) {
            SignalWait once(std::chrono::seconds(5));
            once.on(s, &QTcpSocket::bytesWritten).on(s, &QTcpSocket::disconnected).on(s, &QTcpSocket::errorOccurred);
            if (co_await once == SignalWait::Result::TimedOut)
                break;
        }
        if (!m_socket || s->bytesToWrite() > 0)
            co_return std::unexpected(TVError::notAnswering());
    }
    co_return {};
}

} // namespace mivel::tv
