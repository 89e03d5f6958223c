#pragma once

// The OAuth pieces shared by the browser sign-in, the token renewal and the disconnect: the
// form encoding, the PKCE pair and state, the query items of a browser reply, and the token
// request itself.

#include "mcp/signinrecords.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <expected>
#include <map>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace mivel {
class RunHandle;
}

namespace mivel::MCPSignIn {

// A form of name-value pairs; kept sorted by name, which is the order formBody writes.
using Form = std::map<QString, QString>;

// The pairs sorted by name, each name=value percent-encoded (QUrl::toPercentEncoding: every byte
// of the UTF-8 text except A-Z a-z 0-9 - . _ ~, so "+" and "&" never pass as they are), joined
// with "&". (QUrlQuery would leave "+" as it is, which a form reader takes for a space.)
[[nodiscard]] QByteArray formBody(const Form &form);

// Base64 with "-" for "+", "_" for "/" and no "=".
[[nodiscard]] QByteArray base64Url(const QByteArray &bytes);

struct Pkce {
    QString verifier;  // 32 random bytes, base64url: 43 characters
    QString challenge; // SHA-256 of the verifier, base64url: 43 characters
};

// A fresh PKCE pair from the system's secure random source; none when it has no randomness.
// The verifier is `randomBytes` random bytes in base64url (32 bytes: 43 characters, 48: 64).
[[nodiscard]] std::optional<Pkce> pkce(int randomBytes = 32);
// The challenge of a verifier (S256).
[[nodiscard]] QString pkceChallenge(const QString &verifier);
// A fresh state: a random UUID's upper-case text, its UTF-8 bytes as base64url (48 characters).
[[nodiscard]] QString freshState();

// One query item of a browser reply; `value` is absent for an item written without "=".
struct QueryItem {
    QString name;
    std::optional<QString> value;
    bool operator==(const QueryItem &) const = default;
};

// The query items of a request target ("/callback?code=...&state=..."), in order, decoded as
// a form ("+" is a space); none when the target has no query.
[[nodiscard]] QList<QueryItem> queryItems(const QByteArray &target);

// The value of the first item named `name`; none when there is no such item or it has no value.
[[nodiscard]] std::optional<QString> queryValue(const QList<QueryItem> &items, const QString &name);
[[nodiscard]] bool hasQueryItem(const QList<QueryItem> &items, const QString &name);

// How long a token request may take, and how much of its answer is read.
inline constexpr std::chrono::seconds kTokenRequestTimeout{60};
inline constexpr qsizetype kMaxSignInAnswerBytes = 256 * 1024;

// Posts `form` plus "client_id", "resource" and (when there is one) "client_secret" to the
// server's token endpoint. A 200 answer with a text "access_token" gives the tokens; a form that
// carried a "refresh_token" keeps it when the answer names none. Anything else is TokenRefused;
// a request without an answer fails with its network failure.
[[nodiscard]] QCoro::Task<std::expected<Tokens, Failure>>
requestTokens(QNetworkAccessManager *network, Server server, QString clientId, std::optional<QString> clientSecret,
              Form form, std::shared_ptr<RunHandle> stop = nullptr);

// The tokens of a token endpoint's answer body received at `now`; none when it is not a JSON
// object with a text "access_token".
[[nodiscard]] std::optional<Tokens> readTokens(const QByteArray &body, const Form &sent, const QDateTime &now);

} // namespace mivel::MCPSignIn
