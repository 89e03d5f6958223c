#pragma once

// How the home engine talks to devices on the home network: the test that an address is on it,
// the errors every local-device operation reports, the certificate pin, and one HTTP(S)
// request to a device.
//
// A request goes only to the home network: a host given as an address must be a private
// (RFC 1918), link-local, unique-local IPv6 or loopback address; a host given as a name must
// be "localhost" or end in ".local", and is looked up first: every address it gives must be on
// the home network, and the request then goes to that address, so a name can't be turned
// elsewhere between the check and the connection. Each request has a network access manager of
// its own (no cache, no cookies, no redirects followed) and a time-out.
//
// HTTPS: devices present self-signed certificates. The leaf certificate's SHA-256 (lower-case
// hex of its DER bytes) is its pin. With a pin, only that certificate is accepted; without one,
// trust on first use must be asked for (pairing) and the pin seen is reported. The pin is
// checked when the TLS handshake completes, before any byte of the request is sent.

#include "home/localerror.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <chrono>
#include <expected>
#include <optional>

namespace mivel {

// Whether `address` is on the home network: 10/8, 172.16/12, 192.168/16, 169.254/16, 127/8,
// ::1, fe80::/10, fc00::/7 (IPv4 inside IPv6 by its IPv4 part).
[[nodiscard]] bool isHomeNetworkAddress(const QHostAddress &address);
// Whether a host text may be asked at all: a home-network address, "localhost", or a name
// ending in ".local" (which must still look up to home-network addresses).
[[nodiscard]] bool isHomeNetworkHost(const QString &host);

// Lower-case hex SHA-256 of the certificate's DER bytes, no separators.
[[nodiscard]] QString certificatePin(const QSslCertificate &certificate);

struct LocalCall {
    QUrl url;
    QByteArray method = "GET";
    std::optional<QByteArray> jsonBody = std::nullopt; // sent with "Content-Type: application/json"
    std::chrono::milliseconds timeout{2500};
    std::optional<QString> pin = std::nullopt; // HTTPS: the only certificate accepted
    bool trustFirstUse = false; // HTTPS without a pin: accept the certificate and report it
};

struct LocalReply {
    int status = 0;
    QByteArray body;
    std::optional<QString> seenPin; // HTTPS: the leaf certificate's pin
};

// The one request to a device. Never follows a redirect; caps the body at 1 MiB.
[[nodiscard]] QCoro::Task<std::expected<LocalReply, LocalError>> localRequest(LocalCall call);

} // namespace mivel
