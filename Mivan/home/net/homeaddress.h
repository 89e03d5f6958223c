#pragma once

// Which hosts and addresses are on the home network. One rule for the lights, the TVs and the
// network scan:
// - IPv4 in 10/8, 172.16/12, 192.168/16 and 169.254/16, written only as four dotted decimal
//   numbers without leading zeros (Qt would read "192.168.1" as 192.168.0.1, and "010" as
//   octal);
// - IPv6 link-local (fe80::/10) and unique-local (fc00::/7), only as literals ("fd.example.com"
//   is a name), IPv4 inside IPv6 by its IPv4 part;
// - names ending ".local", which are only a claim: a connection looks the name up and every
//   address it gives must pass the address rule;
// - this computer ("localhost", 127/8, ::1) only under LocalPolicy::HomeAndLoopback, which test
//   runs use.

#include <QHostAddress>
#include <QString>

#include <optional>

namespace mivel {

// Which addresses count as the home network.
enum class LocalPolicy {
    HomeOnly,        // private ranges and link-local; never this computer
    HomeAndLoopback, // test runs: 127.0.0.0/8 and ::1 as well
};

// The address a host text is written as: dotted-decimal IPv4 or an IPv6 literal (in brackets
// or not, with a zone after "%"); none for a name or anything Qt would read loosely.
[[nodiscard]] std::optional<QHostAddress> addressLiteral(const QString &host);

// Whether one address is on the home network.
[[nodiscard]] bool isLocalAddress(const QHostAddress &address, LocalPolicy policy);

// Whether a host text may be asked at all: a home-network address literal, a name ending
// ".local", or (loopback policy only) "localhost". Case does not matter; white space does.
[[nodiscard]] bool isLocalNetworkHost(const QString &host, LocalPolicy policy = LocalPolicy::HomeOnly);

// An address as it goes in a URL: IPv6 in brackets.
[[nodiscard]] QString urlHost(const QString &address);

} // namespace mivel
