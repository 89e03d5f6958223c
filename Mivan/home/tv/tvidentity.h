#pragma once

// This computer's client identity for one Android TV: an RSA key with a self-signed
// certificate ("/CN=atvremote/O=Mivel", 7300 days), made in this process with OpenSSL and kept
// as PKCS#12 in the TV's connection. The PKCS#12 is sealed with a random pass phrase of its
// own, which lives only in the desktop's secret service: no private key is ever written in
// the clear, to the data folder or to a temporary folder.

#include "home/tv/tvmodel.h"

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>

#include <QCoro/QCoroTask>

namespace mivel::tv {

struct TVIdentity {
    QByteArray pkcs12;
    QString passphrase;
};

struct ClientIdentity {
    QSslKey key;
    QSslCertificate certificate;
};

// The secret-service item of a TV's pass phrase: service "Mivel TV identity", account the TV's id.
inline constexpr auto kIdentityService = "Mivel TV identity";

// Makes a new key and certificate off the calling thread. Fails with
// "Couldn't make Mivel's certificate for the TV."
[[nodiscard]] QCoro::Task<TVResult<TVIdentity>> makeTVIdentity();
// The key and certificate, or none when the bytes aren't PKCS#12 sealed with that pass phrase.
[[nodiscard]] std::optional<ClientIdentity> importTVIdentity(const QByteArray &pkcs12, const QString &passphrase);

// Keeps the pass phrase of a TV's identity in the secret store, or reads it back; none when the
// store has none for it (or there is no store).
[[nodiscard]] QCoro::Task<TVResult<void>> keepIdentityPassphrase(SecretStore *secrets, QString tvID, QString passphrase);
[[nodiscard]] QCoro::Task<std::optional<QString>> identityPassphrase(SecretStore *secrets, QString tvID);
// The identity of a stored connection: its PKCS#12 opened with the kept pass phrase.
[[nodiscard]] QCoro::Task<std::optional<ClientIdentity>> connectionIdentity(TVConnection tv, SecretStore *secrets);

// The secret-service item of an LG client key or a Samsung token: service "Mivel TV key",
// account the TV's id. Keys never go to "home-tvs.json".
inline constexpr auto kKeyService = "Mivel TV key";
// Keeps a TV's key in the secret store; fails with a sentence when the keyring can't take it.
[[nodiscard]] QCoro::Task<TVResult<void>> keepTVKey(SecretStore *secrets, QString tvID, QString key);
// The kept key of a TV; none when the store has none (or there is no store).
[[nodiscard]] QCoro::Task<std::optional<QString>> tvKey(SecretStore *secrets, QString tvID);
// Removes every secret kept for a TV (its key and its identity's pass phrase); the keyring's
// failure, if any, in the user's words.
[[nodiscard]] QCoro::Task<std::expected<void, QString>> forgetTVSecrets(SecretStore *secrets, QString tvID);

// The DER RSAPublicKey (PKCS#1) of a certificate's RSA key; none for another kind of key.
[[nodiscard]] std::optional<QByteArray> rsaPublicKeyDer(const QSslCertificate &certificate);

} // namespace mivel::tv
