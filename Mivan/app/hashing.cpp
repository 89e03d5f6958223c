#include "app/hashing.h"

#include "app/log.h"

#include <openssl/evp.h>

namespace mivel {

QByteArray sha256(const QByteArray &bytes)
{
    QByteArray digest(32, Qt::Uninitialized);
    unsigned int length = 0;
    // EVP_Digest only fails when OpenSSL cannot allocate or load SHA-256, which leaves the
    // process unable to do anything useful; an all-zero digest is never a valid fingerprint
    // match, so callers comparing fingerprints stay safe.
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), reinterpret_cast<unsigned char *>(digest.data()),
                   &length, EVP_sha256(), nullptr)
            != 1
        || length != 32) {
        logLine(QStringLiteral("couldn't compute a SHA-256 digest"));
        digest.fill('\0');
    }
    return digest;
}

QString hexString(const QByteArray &digest)
{
    // toHex writes lower-case digits with no separator.
    return QString::fromLatin1(digest.toHex());
}

} // namespace mivel
