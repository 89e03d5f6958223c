#pragma once

// Talking to a device on the home network: the look-up that checks every address a name gives,
// the certificate pin and the trust decision of a TLS connection, and the one HTTP(S) request.
//
// A request goes only to the home network (homeaddress.h): a name is looked up first, every
// address it gives must be at home, and the request then goes to the looked-up address, so a
// name can't be turned elsewhere between the check and the connection. Each request has a
// network access manager of its own (no cache, no cookies, no redirects followed, no HTTP/2),
// at most 1 MiB of body and a time-out for the whole answer.
//
// HTTPS: devices present self-signed certificates. The leaf certificate's SHA-256 (lower-case
// hex of its DER bytes) is its pin. No certificate authority is trusted, so every certificate
// comes to the pin check: with a pin only that certificate is accepted; without one, trust on
// first use must be asked for, and the pin seen is reported. The check runs during the TLS
// handshake, before any byte of the request is written.
//
// Callers turn a HomeNetError into their own error (LocalError, TVError) at their edge.

#include "home/net/homeaddress.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <expected>
#include <optional>
#include <utility>

namespace mivel {

enum class HomeNetError {
    notLocal,         // the host isn't on the home network, or a name gave an address off it
    timedOut,         // no look-up answer or no whole answer within the time
    unreachable,      // unknown name, refused, dropped, TLS failure: no whole answer
    wrongCertificate, // a pinned device showed another certificate
    untrusted,        // HTTPS with neither a pin nor trust on first use: not tried
    tooLarge,         // a body over 1 MiB
};

// Looks `host` up (a literal is taken as it is) and checks every address it gives: the address
// to connect to (IPv4 first: a link-local IPv6 address without its interface can't be reached).
[[nodiscard]] QCoro::Task<std::expected<QHostAddress, HomeNetError>>
lookUpHomeHost(QString host, LocalPolicy policy, std::chrono::milliseconds timeout);

// Lower-case hexadecimal SHA-256 of the certificate's DER bytes (64 digits).
[[nodiscard]] QString certificatePin(const QSslCertificate &certificate);

// The leaf certificate of a handshake: the peer's, else the first an error names.
[[nodiscard]] QSslCertificate leafCertificate(const QList<QSslError> &errors, const QSslConfiguration &configuration);

// The trust decision of one TLS connection to a device. With no pin it accepts the certificate
// of a home-network host and records its pin; with a pin it accepts only the certificate whose
// pin is exactly that text. A host off the home network is never trusted this way.
class PinCheck
{
public:
    PinCheck(std::optional<QString> pin, QString host, LocalPolicy policy)
        : m_pin(std::move(pin)), m_host(std::move(host)), m_policy(policy) {}

    // Called with the leaf of a handshake with TLS errors (the CA list is empty, so every
    // handshake has some): true when they are to be ignored.
    bool accept(const QSslCertificate &leaf);
    [[nodiscard]] std::optional<QString> seenPin() const;
    // Whether a certificate other than the pinned one was shown.
    [[nodiscard]] bool sawOtherCertificate() const;

    // TLS settings that make every certificate go through accept(): no certificate
    // authorities, the peer's certificate asked for.
    [[nodiscard]] static QSslConfiguration configuration();

private:
    const std::optional<QString> m_pin;
    const QString m_host;
    const LocalPolicy m_policy;
    mutable QMutex m_lock;
    std::optional<QString> m_seenPin;
    bool m_other = false;
};

struct HomeCall {
    QUrl url; // http or https
    QByteArray method = "GET";
    QByteArray body; // null: none
    QList<std::pair<QByteArray, QByteArray>> headers;
    std::chrono::milliseconds timeout{2500};       // the whole answer
    std::chrono::milliseconds lookUpTime{3000};    // a name's look-up
    LocalPolicy policy = LocalPolicy::HomeOnly;
    std::optional<QString> pin = std::nullopt;     // HTTPS: the only certificate accepted
    bool trustFirstUse = false;                    // HTTPS without a pin: accept the certificate and report it
};

struct HomeReply {
    int status = 0; // any HTTP status is an answer
    QByteArray body;
    std::optional<QString> seenPin; // HTTPS: the leaf certificate's pin
};

// The one request to a device.
[[nodiscard]] QCoro::Task<std::expected<HomeReply, HomeNetError>> homeRequest(HomeCall call);

} // namespace mivel
