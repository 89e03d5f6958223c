#pragma once

// The byte stream the Android TV pairing and remote hold to a TV: TCP, normally TLS with this
// computer's client certificate and the TV's certificate pinned, carrying protocol-buffers
// messages each preceded by its length as a varint.

#include "home/tv/tvmodel.h"

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;

namespace mivel {
class PinCheck;
}

namespace mivel::tv {

// What one read or one message gave: bytes, or none when nothing came in time.
struct TVChunk {
    std::optional<QByteArray> bytes;
};

class TVStream
{
public:
    struct Tls {
        QSslKey key;                 // this computer's client identity
        QSslCertificate certificate;
        std::optional<QString> pin;  // none: the TV's certificate is accepted and reported
        std::function<void(const QSslCertificate &)> onCertificate;
    };
    // A frame longer than this is refused (the stream is then unusable): TV messages are a few
    // hundred bytes.
    static constexpr qsizetype kMaxMessage = 64 * 1024;

    // `address` is a resolved home-network address (resolveHomeHost).
    TVStream(QString address, quint16 port, std::optional<Tls> tls, LocalPolicy policy);
    ~TVStream();
    TVStream(const TVStream &) = delete;
    TVStream &operator=(const TVStream &) = delete;

    // Connects (and, with TLS, checks the TV's certificate before anything is written);
    // notAnswering when refused, failed, the certificate is refused, or `timeout` passes.
    [[nodiscard]] QCoro::Task<TVResult<void>> start(std::chrono::milliseconds timeout);
    // Bytes that arrived (at most 65,536), none when nothing came within `timeout`;
    // notAnswering when the TV closed the connection.
    [[nodiscard]] QCoro::Task<TVResult<TVChunk>> read(std::chrono::milliseconds timeout);
    // The next whole message without its length prefix; none when it isn't whole by `timeout`.
    [[nodiscard]] QCoro::Task<TVResult<TVChunk>> message(std::chrono::milliseconds timeout);
    [[nodiscard]] QCoro::Task<TVResult<void>> send(QByteArray message);
    void cancel();

    // The first whole frame of `buffer`, removed from it; none when it isn't whole yet.
    // A prefix over ten bytes never completes; a length over kMaxMessage fails.
    [[nodiscard]] static TVResult<TVChunk> takeFrame(QByteArray &buffer);

private:
    QString m_address;
    quint16 m_port;
    std::optional<Tls> m_tls;
    LocalPolicy m_policy;
    std::shared_ptr<PinCheck> m_check;
    std::unique_ptr<QTcpSocket, void (*)(QTcpSocket *)> m_socket;
    QByteArray m_buffer;
};

} // namespace mivel::tv
