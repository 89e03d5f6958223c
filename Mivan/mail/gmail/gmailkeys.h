#pragma once

// The small pieces the Gmail connector is built from: the account ids and their settings keys,
// the typed OAuth client and an account's address, the encodings (form and path encoding,
// base64url, ids qualified by their account), Google's error answers turned into the user's
// texts, and the connector's failure type.

#include "app/outsideaddresses.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <expected>
#include <optional>
#include <utility>

namespace mivel {
class SettingsStore;
}

namespace mivel::gmail {

// The first account; further accounts are "gmail-2" ... "gmail-20".
inline constexpr auto kFirstAccount = "gmail";
inline constexpr int kMaxAccountNumber = 20;

// Settings keys shared by every account.
inline constexpr auto kClientIDKey = "gmail.clientID";
inline constexpr auto kAccountsKey = "gmail.accounts"; // the further accounts, in the order added

// Google's hosts are settings so that a test can point them at a loopback server, and
// MIVEL_GMAIL_API_HOST, MIVEL_GMAIL_TOKEN_HOST and MIVEL_GMAIL_AUTH_HOST override them for the
// whole app (end-to-end runs); unset (or not an http(s) address) they are Google's own.
inline constexpr auto kApiHostKey = "gmail.apiHost";     // https://gmail.googleapis.com
inline constexpr auto kTokenHostKey = "gmail.tokenHost"; // https://oauth2.googleapis.com
inline constexpr auto kAuthHostKey = "gmail.authHost";   // https://accounts.google.com
inline constexpr auto kConsoleAddress = "console.cloud.google.com";

struct Hosts {
    QUrl api;
    QUrl token;
    QUrl auth;
};
[[nodiscard]] Hosts hosts(const SettingsStore &settings, const OutsideAddresses &outside = outsideAddresses());

// Why a Gmail call failed; `message` is the user's text (never a token or secret).
struct Failure {
    enum class Kind {
        Problem,  // a failure with its text (Google refused, not connected, bad input...)
        NotFound, // the Gmail API answered 404
        Expired,  // Google ended the sign-in; the user has to connect again
        Network,  // no answer: unreachable, timed out, stopped
        Decoding, // an answer that does not decode
    };
    Kind kind = Kind::Problem;
    QString message;
    int status = 0; // the HTTP status when there was one

    [[nodiscard]] static Failure problem(QString text, int status = 0) { return {Kind::Problem, std::move(text), status}; }
    [[nodiscard]] static Failure expired();
    [[nodiscard]] static Failure notFound() { return {Kind::NotFound, QStringLiteral("Gmail has no such item."), 404}; }
};

template<class T>
using Result = std::expected<T, Failure>;

// Whether `id` is "gmail" or "gmail-<2..20>".
[[nodiscard]] bool isAccountID(const QString &id);

// "gmail." + name for the first account, else id + "." + name.
[[nodiscard]] QString settingsKey(const QString &account, const QString &name);
// The id as the rest of the app sees it: unchanged for "gmail", else account + "/" + id.
[[nodiscard]] QString qualifiedID(const QString &account, const QString &id);
// The account and bare id of a qualified id ("gmail-2/abc" -> ("gmail-2", "abc")); an id
// without a known account prefix belongs to "gmail".
[[nodiscard]] std::pair<QString, QString> splitQualifiedID(const QString &qualified);

void saveClientID(SettingsStore &settings, const QString &typed);
// The typed secret trimmed; none when nothing is left.
[[nodiscard]] std::optional<QString> trimmedSecret(const QString &typed);
void setAddress(SettingsStore &settings, const QString &account, const QString &address);
// The further accounts listed in the settings, valid ids only, in order.
[[nodiscard]] QStringList listedAccounts(const SettingsStore &settings);

// Google's error JSON: (reason, message).
[[nodiscard]] std::pair<QString, QString> googleError(const QByteArray &body);
// The user's text of a failed Gmail API call.
[[nodiscard]] Failure apiProblem(int status, const QString &reason, const QString &message);
// The text for Google's sign-in error page at `page`; none when it is not that page.
[[nodiscard]] std::optional<QString> signInProblem(const QUrl &page, const QString &authHost);
// Fields 1 and 2 of the page's protocol-buffers authError value.
[[nodiscard]] std::pair<QString, QString> authErrorFields(const QString &value);

// base64url (and plain base64); none when it does not decode.
[[nodiscard]] std::optional<QByteArray> base64URLDecoded(const QString &text);
// name=value pairs in the given order, each percent-encoded keeping only A-Z a-z 0-9 - . _ ~.
[[nodiscard]] QString formEncoded(const QList<std::pair<QString, QString>> &pairs);
// A message or thread id for a URL path: only letters and digits pass.
[[nodiscard]] Result<QString> pathSegment(const QString &id);
// An attachment id for a URL path: letters, digits, "-" and "_" (base64url) pass.
[[nodiscard]] Result<QString> attachmentSegment(const QString &id);

// The first `n` bytes of `bytes` read as UTF-8, faulty sequences replaced.
[[nodiscard]] QString leadingText(const QByteArray &bytes, qsizetype n = 200);

} // namespace mivel::gmail
