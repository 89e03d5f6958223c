#pragma once

// The token client a wearable service signs in with (WHOOP, Fitbit): the user's own OAuth app
// (its client ID a setting, its secret in the sign-in store), the browser sign-in with PKCE (S256)
// through the one loopback wait, the code exchange, and an access token for every data call:
// refreshed when it ran out, one refresh for every caller that finds it expired, renewed once
// more after a 401 when the caller says so. Only a grant the service turned down (400 or 401
// with "invalid_grant", or with no OAuth error at all) marks the sign-in refused: no further
// renewal until the user connects again, told once (log line and notice). A 429, a 5xx, a 404 or
// no answer leaves the sign-in as it is and the next call tries again. The health sync log names
// only what happened (grant type, status, the OAuth error code), never a token, code, secret or
// body. Main thread.

#include "mcp/oauthform.h"
#include "signin/codewait.h"
#include "signin/wearablesetup.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace mivel {
class SettingsStore;
}

namespace mivel::signin {

class WearableSignIns;

// An access token for a data call, or the user's text of why there is none.
using AccessTokenResult = std::expected<QString, QString>;
// What a sync asks for a token with (one per service).
using AccessTokenCall = std::function<QCoro::Task<AccessTokenResult>()>;

// The token record kept in the sign-in's `tokens`: {"access", "refresh", "expires"}, "expires"
// in seconds since 2001-01-01 UTC.
struct WearableTokens {
    QString access;
    std::optional<QString> refresh;
    QDateTime expires;

    bool operator==(const WearableTokens &) const = default;
    [[nodiscard]] QString toJson() const;
    // None when it isn't an object with a text "access" and a finite number "expires".
    [[nodiscard]] static std::optional<WearableTokens> fromJson(const QString &text);
};

// Why a token request failed.
struct TokenFailure {
    QString message;      // the user's text
    bool refused = false; // the service turned the grant down
};

// How one service signs in.
struct WearableAuthConfig {
    QString key;          // "whoop": the sign-in store's key
    QString label;        // "WHOOP"
    QString clientIDKey;  // "whoop.clientID"
    QString lastSyncKey;  // "whoop.lastSync": cleared by a disconnect
    QUrl authorize;       // the authorization page
    QUrl token;           // the token endpoint
    QString path;         // "/whoop"
    QString redirect;     // "http://localhost:8789/whoop"
    QString scope;
    bool secretRequired = false; // WHOOP: the client is known by its secret
    // The secret goes as Basic authentication (RFC 6749 2.3.1) rather than in the form.
    bool basicAuth = false;
    // Extra fields of a refresh request ({"scope": "offline"} for WHOOP).
    MCPSignIn::Form refreshExtras;
    // The lifetime of a token whose answer gives none, the minute's margin taken off.
    std::chrono::seconds defaultLifetime{3540};
    WearableSetup setup;
    // The service's error page in the browser: its message, or none for any other page.
    std::function<std::optional<QString>(const QUrl &page)> problem;
    QString missingClient; // "Add your WHOOP Client ID and Secret first."
};

class WearableAuth : public QObject
{
    Q_OBJECT
public:
    struct Services {
        QNetworkAccessManager *network = nullptr;
        SettingsStore *settings = nullptr;
        WearableSignIns *signIns = nullptr;
        WaitHooks hooks; // the browser: open an address, read the page in front
        // A system notice (title, body): the refusal of a renewal, once.
        std::function<void(const QString &title, const QString &body)> notify;
        quint16 port = kSignInPort;
        std::chrono::milliseconds timeout = kSignInTimeout;
        std::chrono::milliseconds browserCheck = kBrowserCheckEvery;
    };

    WearableAuth(WearableAuthConfig config, Services services, QObject *parent = nullptr);
    ~WearableAuth() override;

    [[nodiscard]] const WearableAuthConfig &config() const { return m_config; }

    // The authorization page with its query in the service's order.
    [[nodiscard]] QUrl authorizationAddress(const QString &clientID, const QString &challenge, const QString &state) const;

    // The whole browser sign-in: the wait for the code, its exchange, the tokens kept (and
    // written to the keyring: a keyring that refuses them fails the sign-in) and the refusal
    // marker cleared. The caller runs the first sync.
    QCoro::Task<std::expected<void, QString>> connect();
    // Ends a sign-in of this service that is still waiting.
    void cancelConnect();
    [[nodiscard]] bool connecting() const { return m_wait && m_wait->waiting(); }

    QCoro::Task<AccessTokenResult> accessToken();
    // After a data call was answered 401 with `rejected`: a renewed token (once per rejected
    // token; callers that come later get the renewed one).
    QCoro::Task<AccessTokenResult> renewedToken(QString rejected);
    // accessToken as a call for the syncs (valid while this object lives).
    [[nodiscard]] AccessTokenCall tokenCall();

    // One request to the token endpoint with `form` plus the client's fields.
    QCoro::Task<std::expected<WearableTokens, TokenFailure>> requestTokens(MCPSignIn::Form form);

    [[nodiscard]] std::optional<WearableTokens> storedTokens() const;
    void saveTokens(const std::optional<WearableTokens> &tokens);
    [[nodiscard]] bool connected() const { return storedTokens().has_value(); }
    // The stored refresh token is the one the service turned down.
    [[nodiscard]] bool signInRefused() const;

    [[nodiscard]] QString clientID() const;
    [[nodiscard]] bool hasSecret() const;
    // Trimmed of spaces and tabs; an empty secret is no secret.
    void setClientID(const QString &typed);
    void setSecret(const QString &typed);
    // Forgets the tokens, the refusal marker and the last sync; the client ID and secret stay.
    void disconnect();

    [[nodiscard]] QString notConnectedText() const;

Q_SIGNALS:
    // The sign-in changed (connected, renewed, refused, disconnected).
    void changed();

private:
    struct Flight;
    QCoro::Task<AccessTokenResult> renew(WearableTokens current);

    WearableAuthConfig m_config;
    Services m_services;
    QPointer<CodeWait> m_wait;
    std::shared_ptr<Flight> m_flight; // the refresh under way, shared by its waiters
};

// The OAuth error code of a token answer's body: "error" (RFC 6749), or Fitbit's
// "errors"[0]."errorType"; letters, digits and "_.-" only, at most 60; empty when none.
[[nodiscard]] QString oauthErrorCode(const QByteArray &body);
// A human description of it ("error_description", or Fitbit's "errors"[0]."message"), plain
// text cut to 200 characters; empty when none.
[[nodiscard]] QString oauthErrorText(const QByteArray &body);

// A fresh state: a random UUID in upper case without hyphens (32 hexadecimal characters).
[[nodiscard]] QString freshSignInState();

// The host of `page` is `domain` or ends with "." + domain.
[[nodiscard]] bool hostIsIn(const QUrl &page, const QString &domain);

} // namespace mivel::signin
