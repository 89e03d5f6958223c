#pragma once

// The one error family of the phone link, and the failures that travel beside it.

#include <QString>

#include <expected>
#include <variant>

namespace mivel::phone {

// In declaration order; each case has the one sentence the phone shows for it.
enum class LinkError {
    closed,     // the peer finished the stream while a read still needed bytes
    tooLarge,   // a body to write, or an announced body to read, is over the frame limit
    refused,    // the handshake turned the phone away
    badFrame,   // a sealed body didn't open or carried the wrong number
    timeout,    // a guarded wait ran out
    unreadable, // an authentic envelope in order whose body this version can't read
    wrongKey,   // the first envelope didn't open while reconnecting with a stored key
    wrongCode,  // the first envelope didn't open while pairing with a code
};

[[nodiscard]] QString description(LinkError error);

// A failure the network reported (a reset, a cancelled connection): passed on unaltered, never
// turned into a LinkError.
struct NetworkFailure {
    int code = 0; // QAbstractSocket::SocketError, or kCancelled
    QString text;
    static constexpr int kCancelled = -2;
    bool operator==(const NetworkFailure &other) const { return code == other.code && text == other.text; }
};

// A failure on this side before anything was sent: a message that can't be encoded (a number
// that isn't finite), or a random source that failed.
struct LocalFailure {
    QString text;
    bool operator==(const LocalFailure &other) const { return text == other.text; }
};

struct LinkFailure {
    std::variant<LinkError, NetworkFailure, LocalFailure> what;

    LinkFailure(LinkError e) : what(e) {} // NOLINT: a LinkError is a failure
    LinkFailure(NetworkFailure n) : what(std::move(n)) {} // NOLINT
    LinkFailure(LocalFailure l) : what(std::move(l)) {} // NOLINT

    [[nodiscard]] bool is(LinkError e) const
    {
        const auto *own = std::get_if<LinkError>(&what);
        return own && *own == e;
    }
    [[nodiscard]] bool isNetwork() const { return std::holds_alternative<NetworkFailure>(what); }
    [[nodiscard]] bool isLocal() const { return std::holds_alternative<LocalFailure>(what); }
    [[nodiscard]] QString message() const;
    bool operator==(const LinkFailure &other) const { return what == other.what; }
};

template<class T>
using LinkResult = std::expected<T, LinkFailure>;

} // namespace mivel::phone
