#pragma once

// The key of the document and holder digests: 32 random bytes, kept as hexadecimal text in the
// desktop's secret service ("Mivel documents" / "digest key"), made on first use. Without the key
// a stored digest of a passport number or a holder's names can't be tested against a guess.

#include "platform/secretstore.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <expected>

namespace mivel {

inline constexpr auto kDocumentKeyService = "Mivel documents";
inline constexpr auto kDocumentKeyAccount = "digest key";

struct DigestKey {
    QByteArray bytes; // 32 bytes
};

// Whether a key is made when none is stored yet. The app only reads at start: the secret
// service (and the keyring's own question, where it has no open keyring) is reached to make one
// only once a document is kept.
enum class KeyMaking { IfMissing, Never };

// The stored key, or (IfMissing) a new one written there when none is stored yet. The error says
// why there is none (no digests are made meanwhile; documents are kept without them).
[[nodiscard]] QCoro::Task<std::expected<DigestKey, QString>> loadDocumentDigestKey(SecretStore &secrets,
                                                                                KeyMaking making = KeyMaking::IfMissing);

} // namespace mivel
