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

// The stored key, or a new one written there when none is stored yet. The error says why the
// secret service gave none (no digests are made meanwhile; documents are kept without them).
[[nodiscard]] QCoro::Task<std::expected<DigestKey, QString>> loadDocumentDigestKey(SecretStore &secrets);

} // namespace mivel
