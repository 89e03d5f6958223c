#pragma once

// The records of a remote MCP sign-in (what discovery learned, the app's registration, the
// tokens, the saved sign-in of one connection) and the one error type of the sign-in and of
// the remote client. The store that keeps them is signinstore.h.

#include "app/jsoncodec.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace mivel::json {
// Addresses are written as their absolute text; anything else than an absolute address fails.
template<>
struct Codec<QUrl> {
    static Result<QJsonValue> encode(const QUrl &v, const Options &)
    {
        if (!v.isValid() || v.isRelative())
            return std::unexpected(QStringLiteral("an address that isn't absolute can't be written"));
        return QJsonValue(v.toString(QUrl::FullyEncoded));
    }
    static Result<QUrl> decode(const QJsonValue &v, const Options &)
    {
        const QUrl url = v.isString() ? QUrl(v.toString(), QUrl::StrictMode) : QUrl();
        if (!url.isValid() || url.isRelative())
            return std::unexpected(QStringLiteral("expected an absolute address"));
        return url;
    }
};
} // namespace mivel::json

namespace mivel::MCPSignIn {

// What discovery learned about one service's authorization server.
struct Server {
    QString resource; // the resource indicator sent with every authorization and token request
    QString issuer;   // compared with a reply's "iss"
    QUrl authorize;
    QUrl token;
    std::optional<QUrl> registration; // dynamic client registration endpoint
    std::optional<QUrl> revoke;       // token revocation endpoint
    QStringList scopes;               // asked for at registration and authorization; may be empty
    bool sendsIssuer = false;         // authorization replies carry "iss"
    bool operator==(const Server &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("resource", &Server::resource),   json::field("issuer", &Server::issuer),
                          json::field("authorize", &Server::authorize), json::field("token", &Server::token),
                          json::field("register", &Server::registration), json::field("revoke", &Server::revoke),
                          json::field("scopes", &Server::scopes),       json::field("sendsIssuer", &Server::sendsIssuer)};
    }
};

// The app's registration at one service.
struct Client {
    QString id;
    std::optional<QString> secret;
    bool operator==(const Client &) const = default;
    static auto jsonFields() { return std::tuple{json::field("id", &Client::id), json::field("secret", &Client::secret)}; }
};

// The tokens of one sign-in.
struct Tokens {
    QString access;
    std::optional<QString> refresh;
    std::optional<QDateTime> expires; // absent when the service gave no lifetime
    std::optional<QString> scope;
    bool operator==(const Tokens &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("access", &Tokens::access), json::field("refresh", &Tokens::refresh),
                          json::field("expires", &Tokens::expires), json::field("scope", &Tokens::scope)};
    }
};

// The saved sign-in of one connection.
struct Saved {
    std::optional<Server> server;
    std::optional<Client> client;
    std::optional<Tokens> tokens;
    std::optional<QString> account; // a display label; the sign-in never sets it
    std::optional<QDateTime> connected;
    std::optional<bool> expired; // true once the service refused to renew the sign-in

    // Holds tokens and is not marked expired.
    [[nodiscard]] bool isConnected() const { return tokens.has_value() && expired != true; }
    [[nodiscard]] bool isExpired() const { return expired == true; }

    bool operator==(const Saved &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("server", &Saved::server),       json::field("client", &Saved::client),
                          json::field("tokens", &Saved::tokens),       json::field("account", &Saved::account),
                          json::field("connected", &Saved::connected), json::field("expired", &Saved::expired)};
    }
};

// Whether two saved sign-ins come from the same connect: a new connect registers anew and so
// has another client id, or at least another time.
[[nodiscard]] bool sameSignIn(const Saved &a, const Saved &b);

// Why a sign-in, a token renewal or a call of a remote service failed, in the user's words.
struct Failure {
    enum class Kind {
        Problem,      // a refusal in the app's own words
        TokenRefused, // the token endpoint gave no tokens; `status` and `body` say what it answered
        Network,      // no usable answer: no connection, time-out, stopped, too large
    };
    Kind kind = Kind::Problem;
    QString message; // what the user reads
    int status = 0;  // TokenRefused: the HTTP status, 0 without an HTTP answer
    QString body;    // TokenRefused: the first 200 bytes of the answer

    [[nodiscard]] static Failure problem(QString message);
    [[nodiscard]] static Failure tokenRefused(int status, const QByteArray &body);
    [[nodiscard]] static Failure network(QString message);

    bool operator==(const Failure &) const = default;
};

// The first `count` bytes of `bytes` as text, invalid UTF-8 replaced by U+FFFD.
[[nodiscard]] QString leadingText(const QByteArray &bytes, qsizetype count);

// The host of `url` as written in an address (percent-encoded), or `fallback` when it has none.
[[nodiscard]] QString hostOf(const QUrl &url, const QString &fallback);

} // namespace mivel::MCPSignIn
