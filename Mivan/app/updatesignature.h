#pragma once

#include <QByteArray>
#include <QString>

#include <expected>

namespace mivel {

// Checks that `file` is exactly what the holder of `publicKey` signed: an Ed25519 signature
// (64 bytes) over the file's bytes, with a raw 32-byte public key, as update feeds sign their
// downloads. Error: why not, in words for the user.
[[nodiscard]] std::expected<void, QString> verifyUpdateSignature(const QString &file, const QByteArray &publicKey,
                                                                 const QByteArray &signature);

} // namespace mivel
