#include "app/updatesignature.h"

#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace mivel {
namespace {

struct KeyFree {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

constexpr qsizetype kPublicKeyBytes = 32;
constexpr qsizetype kSignatureBytes = 64;

} // namespace

std::expected<void, QString> verifyUpdateSignature(const QString &file, const QByteArray &publicKey,
                                                   const QByteArray &signature)
{
    if (publicKey.size() != kPublicKeyBytes)
        return std::unexpected(QStringLiteral("This copy of Mivel has no key to check updates with."));
    if (signature.size() != kSignatureBytes)
        return std::unexpected(QStringLiteral("The update carries no valid signature."));

    QFile input(file);
    if (!input.open(QIODevice::ReadOnly) || input.size() <= 0)
        return std::unexpected(QStringLiteral("The downloaded update couldn't be read."));
    // Ed25519 signs the message whole; a mapping spares reading a large download into memory.
    const qint64 size = input.size();
    const uchar *bytes = input.map(0, size);
    if (!bytes)
        return std::unexpected(QStringLiteral("The downloaded update couldn't be read."));

    std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(publicKey.constData()), size_t(publicKey.size())));
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    const bool valid = key && context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1
        && EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()), bytes, size_t(size))
            == 1;
    input.unmap(const_cast<uchar *>(bytes));
    if (!valid)
        return std::unexpected(QStringLiteral("The update's signature doesn't match it."));
    return {};
}

} // namespace mivel
