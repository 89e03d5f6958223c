#include "app/crypto.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <limits>

namespace mivel::crypto {

namespace {

struct CipherFree {
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};
struct PkeyFree {
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX *c) const { EVP_PKEY_CTX_free(c); }
};

const unsigned char *bytes(QByteArrayView v)
{
    return reinterpret_cast<const unsigned char *>(v.data());
}

// EVP's update calls take an int length: long inputs go through in pieces.
constexpr qsizetype kPiece = qsizetype(1) << 30;

bool update(EVP_CIPHER_CTX *ctx, bool encrypt, unsigned char *out, QByteArrayView in, qsizetype &written)
{
    for (qsizetype at = 0; at < in.size(); at += kPiece) {
        const int n = int(std::min(kPiece, in.size() - at));
        int len = 0;
        const int ok = encrypt ? EVP_EncryptUpdate(ctx, out + written, &len, bytes(in) + at, n)
                               : EVP_DecryptUpdate(ctx, out + written, &len, bytes(in) + at, n);
        if (ok != 1)
            return false;
        written += len;
    }
    return true;
}

bool addAad(EVP_CIPHER_CTX *ctx, bool encrypt, QByteArrayView aad)
{
    for (qsizetype at = 0; at < aad.size(); at += kPiece) {
        const int n = int(std::min(kPiece, aad.size() - at));
        int len = 0;
        const int ok = encrypt ? EVP_EncryptUpdate(ctx, nullptr, &len, bytes(aad) + at, n)
                               : EVP_DecryptUpdate(ctx, nullptr, &len, bytes(aad) + at, n);
        if (ok != 1)
            return false;
    }
    return true;
}

} // namespace

std::optional<QByteArray> randomBytes(qsizetype count)
{
    if (count < 0 || count > std::numeric_limits<int>::max())
        return std::nullopt;
    QByteArray out(count, '\0');
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), int(count)) != 1)
        return std::nullopt;
    return out;
}

std::optional<QByteArray> hkdfSha256(QByteArrayView ikm, QByteArrayView salt, QByteArrayView info, qsizetype length)
{
    // RFC 5869: at most 255 blocks of output.
    if (ikm.isEmpty() || length <= 0 || length > 255 * 32)
        return std::nullopt;
    EVP_KDF *kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    if (!kdf)
        return std::nullopt;
    EVP_KDF_CTX *ctx = EVP_KDF_CTX_new(kdf);
    EVP_KDF_free(kdf);
    if (!ctx)
        return std::nullopt;
    char digest[] = "SHA256";
    OSSL_PARAM params[5];
    int n = 0;
    params[n++] = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0);
    params[n++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<char *>(ikm.data()), size_t(ikm.size()));
    // An empty salt is HKDF's string of zeros; OpenSSL wants it left out rather than empty.
    if (!salt.isEmpty())
        params[n++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<char *>(salt.data()), size_t(salt.size()));
    if (!info.isEmpty())
        params[n++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<char *>(info.data()), size_t(info.size()));
    params[n] = OSSL_PARAM_construct_end();
    QByteArray out(length, '\0');
    const bool ok = EVP_KDF_derive(ctx, reinterpret_cast<unsigned char *>(out.data()), size_t(out.size()), params) == 1;
    EVP_KDF_CTX_free(ctx);
    if (!ok) {
        wipe(out);
        return std::nullopt;
    }
    return out;
}

void wipe(QByteArray &secret)
{
    if (!secret.isEmpty() && !secret.isDetached()) {
        // Another copy shares these bytes: writing would detach into a fresh copy and leave
        // the shared one as it was. Drop ours; the owner of the other copy wipes that.
        secret.clear();
        return;
    }
    if (!secret.isEmpty())
        OPENSSL_cleanse(secret.data(), size_t(secret.size()));
    secret.clear();
}

void X25519Key::Free::operator()(void *key) const
{
    EVP_PKEY_free(static_cast<EVP_PKEY *>(key));
}

X25519Key::X25519Key(void *key)
    : m_key(key)
{
}

std::optional<X25519Key> X25519Key::generate()
{
    EVP_PKEY *key = EVP_PKEY_Q_keygen(nullptr, nullptr, "X25519");
    if (!key)
        return std::nullopt;
    return X25519Key(key);
}

std::optional<X25519Key> X25519Key::fromPrivate(QByteArrayView raw)
{
    if (raw.size() != kX25519KeyLength)
        return std::nullopt;
    EVP_PKEY *key = EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, bytes(raw), size_t(raw.size()));
    if (!key)
        return std::nullopt;
    return X25519Key(key);
}

QByteArray X25519Key::publicKey() const
{
    QByteArray out(kX25519KeyLength, '\0');
    size_t len = size_t(out.size());
    if (EVP_PKEY_get_raw_public_key(static_cast<EVP_PKEY *>(m_key.get()), reinterpret_cast<unsigned char *>(out.data()), &len) != 1
        || len != size_t(kX25519KeyLength))
        return {};
    return out;
}

std::optional<QByteArray> X25519Key::agree(QByteArrayView peerPublic) const
{
    if (peerPublic.size() != kX25519KeyLength)
        return std::nullopt;
    std::unique_ptr<EVP_PKEY, PkeyFree> peer(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, bytes(peerPublic), size_t(peerPublic.size())));
    if (!peer)
        return std::nullopt;
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new(static_cast<EVP_PKEY *>(m_key.get()), nullptr));
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) != 1)
        return std::nullopt;
    QByteArray secret(kX25519KeyLength, '\0');
    size_t len = size_t(secret.size());
    if (EVP_PKEY_derive(ctx.get(), reinterpret_cast<unsigned char *>(secret.data()), &len) != 1
        || len != size_t(kX25519KeyLength)) {
        wipe(secret);
        return std::nullopt;
    }
    unsigned char any = 0;
    for (const char c : std::as_const(secret))
        any |= static_cast<unsigned char>(c);
    if (any == 0)
        return std::nullopt;
    return secret;
}

std::optional<QByteArray> chachaSeal(QByteArrayView key, QByteArrayView nonce, QByteArrayView plaintext, QByteArrayView aad)
{
    if (key.size() != kChachaKeyLength || nonce.size() != kChachaNonceLength)
        return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, CipherFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_chacha20_poly1305(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_SET_IVLEN, int(kChachaNonceLength), nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1
        || !addAad(ctx.get(), true, aad))
        return std::nullopt;
    QByteArray out(plaintext.size() + kChachaTagLength, Qt::Uninitialized);
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    qsizetype written = 0;
    if (!update(ctx.get(), true, o, plaintext, written))
        return std::nullopt;
    int len = 0;
    if (EVP_EncryptFinal_ex(ctx.get(), o + written, &len) != 1)
        return std::nullopt;
    written += len;
    if (written != plaintext.size()
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_GET_TAG, int(kChachaTagLength), o + written) != 1)
        return std::nullopt;
    return out;
}

std::optional<QByteArray> chachaOpen(QByteArrayView key, QByteArrayView nonce, QByteArrayView sealed, QByteArrayView aad)
{
    if (key.size() != kChachaKeyLength || nonce.size() != kChachaNonceLength || sealed.size() < kChachaTagLength)
        return std::nullopt;
    const qsizetype textLength = sealed.size() - kChachaTagLength;
    std::unique_ptr<EVP_CIPHER_CTX, CipherFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_chacha20_poly1305(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_SET_IVLEN, int(kChachaNonceLength), nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1
        || !addAad(ctx.get(), false, aad))
        return std::nullopt;
    QByteArray out(textLength, Qt::Uninitialized);
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    qsizetype written = 0;
    if (!update(ctx.get(), false, o, sealed.first(textLength), written))
        return std::nullopt;
    QByteArray tag = sealed.sliced(textLength).toByteArray();
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_SET_TAG, int(kChachaTagLength), tag.data()) != 1)
        return std::nullopt;
    int len = 0;
    if (EVP_DecryptFinal_ex(ctx.get(), o + written, &len) != 1) {
        OPENSSL_cleanse(out.data(), size_t(out.size()));
        return std::nullopt;
    }
    return out;
}

} // namespace mivel::crypto
