#pragma once

// The transport the LG, Samsung and Roku drivers share: JSON messages over a web socket and
// one-off HTTP requests, in TVError's words. Trust on first use of a TV's self-signed
// certificate and afterwards only that certificate (its pin) is the home network module's
// PinCheck (home/net/homerequest.h), checked during the TLS handshake, before any byte of a
// request is written.

#include "home/net/homerequest.h"
#include "home/tv/tvmodel.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <deque>
#include <expected>
#include <memory>
#include <optional>

class QWebSocket;

namespace mivel::tv {

// A web socket exchanging JSON objects with a TV. It connects when made; the first send or
// receive waits for the connection. A receive time-out closes the socket (code 1001), and every
// later send or receive fails. Failures are texts for logs; drivers turn them into TVError.
class TVWebSocket
{
public:
    using Failure = QString;
    // A TV's messages are small JSON objects: a larger one, or more waiting unread than this,
    // ends the connection rather than being kept.
    static constexpr qint64 kMaxMessage = 1024 * 1024;
    static constexpr std::size_t kMaxWaiting = 64;

    // `url` must already name a home-network address (drivers resolve and check it).
    TVWebSocket(const QUrl &url, std::optional<QString> pin, LocalPolicy policy);
    ~TVWebSocket();
    TVWebSocket(const TVWebSocket &) = delete;
    TVWebSocket &operator=(const TVWebSocket &) = delete;

    [[nodiscard]] QCoro::Task<std::expected<void, Failure>> send(QJsonObject message);
    // The next message as an object; a message that is not a JSON object reads as {}.
    [[nodiscard]] QCoro::Task<std::expected<QJsonObject, Failure>> receive(std::chrono::milliseconds timeout);
    // Closes with code 1000.
    void close();
    // Drops the connection at once; a receive waiting now fails.
    void abort();
    [[nodiscard]] std::optional<QString> seenPin() const { return m_check->seenPin(); }

private:
    struct State;
    [[nodiscard]] QCoro::Task<std::expected<void, Failure>> connected(std::chrono::milliseconds timeout);
    std::shared_ptr<PinCheck> m_check;
    std::shared_ptr<State> m_state;
};

// Lets whoever started a pairing end it at once (the sheet's Cancel): stop() drops the socket
// the pairing waits on, so the TV's prompt goes and no key comes later. Main thread only.
class PairingStop
{
public:
    void stop();
    [[nodiscard]] bool stopped() const { return m_stopped; }

    // While alive, `socket` is the one stop() drops.
    class Watch
    {
    public:
        Watch(const std::shared_ptr<PairingStop> &stop, TVWebSocket &socket);
        ~Watch();
        Watch(const Watch &) = delete;
        Watch &operator=(const Watch &) = delete;

    private:
        std::shared_ptr<PairingStop> m_stop;
    };

private:
    bool m_stopped = false;
    TVWebSocket *m_socket = nullptr;
};

// The JSON object of a message: {} for anything that isn't one.
[[nodiscard]] QJsonObject messageObject(const QByteArray &bytes);

struct TVAnswer {
    QByteArray body;
    int status = 0;
};

// One HTTP(S) request to a TV (homeRequest): a fresh network manager (nothing cached, no
// cookies kept), no redirects followed, at most 1 MiB of body, `timeout` for the whole answer.
// The host must be on the home network (notLocal before anything is sent). HTTPS accepts any
// certificate of a home host, or only the pinned one. Any status is an answer; failures are
// notAnswering.
[[nodiscard]] QCoro::Task<TVResult<TVAnswer>> tvRequest(QUrl url, QByteArray method, QByteArray body,
                                                        QList<std::pair<QByteArray, QByteArray>> headers,
                                                        std::chrono::milliseconds timeout, LocalPolicy policy,
                                                        std::optional<QString> pin = std::nullopt);

} // namespace mivel::tv
