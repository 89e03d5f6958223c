#pragma once

#include <QByteArray>
#include <QString>

namespace mivel {

// The 32-byte SHA-256 digest (FIPS 180-4) of all of `bytes`. Documents and TVs use
// hexString(sha256(...)) as content fingerprints; sign-in code challenges and the phone link
// use the raw digest.
[[nodiscard]] QByteArray sha256(const QByteArray &bytes);

// Each byte as two lower-case hexadecimal digits, in order, nothing between them: 64
// characters for a SHA-256 digest.
[[nodiscard]] QString hexString(const QByteArray &digest);

} // namespace mivel
