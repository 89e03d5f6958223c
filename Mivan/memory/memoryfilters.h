#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The privacy filters every writer of memory text uses: secrets are redacted before anything
// is stored, a clipboard that is essentially a secret is not stored at all, and window titles
// lose browser names, tab states and unread counters.
namespace mivel {

// Replaces keys, tokens and passwords by "•••": PEM private keys, the published token formats
// (OpenAI, Stripe, GitHub, Slack, AWS, Google, JSON Web Tokens), the value after a key word such
// as "password:" or "api_key=", bearer tokens, and long random-looking runs.
[[nodiscard]] QString redactSecrets(const QString &text);

// A text that is little more than a secret (an API key copied on its own).
[[nodiscard]] bool isMostlySecret(const QString &text);

// A run of 24 or more characters with digits, both letter cases and high entropy.
[[nodiscard]] bool isHighEntropyToken(const QString &run);

// The clipboard types that password managers and copying apps set to keep content out of
// clipboard histories; a clipboard offering any of them is not read.
[[nodiscard]] const QSet<QString> &concealedClipboardTypes();
[[nodiscard]] bool hasConcealedType(const QStringList &formats);

// A window title without browser names, tab states, unread counters and edit markers:
// "Inbox (3) - Mail - Google Chrome" -> "Inbox - Mail". Empty only for an empty title.
[[nodiscard]] QString cleanTitle(const QString &title);

} // namespace mivel
