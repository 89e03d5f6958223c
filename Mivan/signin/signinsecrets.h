#pragma once

// How a saved sign-in is kept, for every store of sign-ins (the wearables', Gmail's): its secret
// parts as one Secret Service item, {"tokens", "secret", "refused"} in compact JSON with the
// parts it lacks left out, and its file beside them holding only what is not secret,
// {"imported": …}. A record is any struct with the optional texts `tokens`, `secret` and
// `refused`.

#include <QByteArray>
#include <QString>

#include <optional>

namespace mivel::signin {

struct SignInSecrets {
    std::optional<QString> tokens;  // the JSON text of the service's tokens
    std::optional<QString> secret;  // the OAuth client's secret
    std::optional<QString> refused; // the refresh token the service turned down
};

// The item's text.
[[nodiscard]] QByteArray secretItem(const SignInSecrets &secrets);
// The parts of an item's text; a part that isn't a text (or an item that isn't an object) is none.
[[nodiscard]] SignInSecrets secretsOf(const QString &item);

template<class Record>
[[nodiscard]] QByteArray secretItemOf(const Record &record)
{
    return secretItem(SignInSecrets{record.tokens, record.secret, record.refused});
}

// Puts the parts of `item` in `record`.
template<class Record>
void readSecrets(const QString &item, Record &record)
{
    SignInSecrets read = secretsOf(item);
    record.tokens = std::move(read.tokens);
    record.secret = std::move(read.secret);
    record.refused = std::move(read.refused);
}

// The file's text: {"imported": imported}.
[[nodiscard]] QByteArray signInFile(bool imported);
// "imported" of the file at `path` (its first 64 KiB read); none when it can't be read, isn't an
// object or has no Boolean "imported".
[[nodiscard]] std::optional<bool> importedOf(const QString &path);

} // namespace mivel::signin
