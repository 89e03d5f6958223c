#pragma once

#include "home/scan/found.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

namespace mivel::HomeScan {

// Where the SSDP search goes: the SSDP multicast group, or a test's responder.
struct SsdpTarget {
    QString address = QStringLiteral("239.255.255.250"); // numeric IPv4
    quint16 port = 1900;
    // Whose answers count: the home network's (loopback too only in tests' runs).
    LocalPolicy policy = LocalPolicy::HomeOnly;
};

// The one M-SEARCH datagram sent (94 bytes, every device type asked for).
[[nodiscard]] QByteArray ssdpSearchRequest();

// One SSDP answer as a found TV; nothing when it names no known TV brand. `sender` is the
// numeric IPv4 address the answer came from: the LOCATION host is taken only when it is that
// address or a dotted IPv4 address on the home network (isLocalAddress, never loopback), and
// otherwise the sender's own address stands in for it, so an answer can't point the port
// checks that follow at an address of its choice.
// An answer without a LOCATION line, or with no host in it, has no host; nor has one whose
// sender is off the home network (under `policy`) and whose LOCATION isn't on it.
[[nodiscard]] std::optional<Found> parseSSDP(const QString &answer, const QString &sender = {},
                                             LocalPolicy policy = LocalPolicy::HomeOnly);

// Blocking: sends one M-SEARCH from an unbound IPv4 UDP socket and reads answers into one
// 4,096-byte buffer, waking at least every 0.3 s, until `duration` has passed (never later).
// Answers in order of arrival, duplicates kept; a socket that can't be opened gives none.
[[nodiscard]] QList<Found> ssdpSearch(std::chrono::milliseconds duration, const SsdpTarget &target = {});

} // namespace mivel::HomeScan
