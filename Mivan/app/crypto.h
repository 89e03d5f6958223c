#pragma once

// The few cryptographic primitives the app's formats are built from, over OpenSSL 3: random
// bytes whose generator is checked, HKDF with SHA-256 (RFC 5869), X25519 (RFC 7748) with raw
// 32-byte keys and ChaCha20-Poly1305 (RFC 8439). The backup file and the phone link use them.

#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <optional>

namespace mivel::crypto {

// `count` bytes from the system's secure generator; none when it fails (never zeros instead).
[[nodiscard]] std::optional<QByteArray> randomBytes(qsizetype count);

// HKDF-SHA256 of `ikm` with `salt` (empty means HashLen zeros) and `info`, `length` bytes; none
// when the key material is empty, the length is out of HKDF's range or OpenSSL fails.
[[nodiscard]] std::optional<QByteArray> hkdfSha256(QByteArrayView ikm, QByteArrayView salt, QByteArrayView info,
                                                   qsizetype length);

// Overwrites the bytes in place (a compiler can't drop it) and empties the array. Call it on the
// one copy that holds a secret: an implicitly shared copy elsewhere keeps its bytes.
void wipe(QByteArray &secret);

// An X25519 private key. The private key lives only inside OpenSSL, which clears it when freed.
class X25519Key
{
public:
    // A fresh key from the secure generator; none when the generator fails.
    [[nodiscard]] static std::optional<X25519Key> generate();
    // The key whose raw private form is `raw` (32 bytes); none for another length.
    [[nodiscard]] static std::optional<X25519Key> fromPrivate(QByteArrayView raw);

    // The raw 32-byte public key.
    [[nodiscard]] QByteArray publicKey() const;
    // The raw 32-byte shared secret with the peer's raw public key; none when the peer's key is
    // not 32 bytes or the agreement fails (OpenSSL refuses the all-zero result of a low-order
    // point, and so does this, on its own check).
    [[nodiscard]] std::optional<QByteArray> agree(QByteArrayView peerPublic) const;

private:
    struct Free {
        void operator()(void *key) const;
    };
    explicit X25519Key(void *key);
    std::unique_ptr<void, Free> m_key; // EVP_PKEY
};

// ChaCha20-Poly1305 (RFC 8439) with a 32-byte key and 12-byte nonce: ciphertext followed by the
// 16-byte tag. None for a wrong key or nonce length or when OpenSSL fails.
[[nodiscard]] std::optional<QByteArray> chachaSeal(QByteArrayView key, QByteArrayView nonce, QByteArrayView plaintext,
                                                   QByteArrayView aad = {});
// The plaintext of ciphertext-and-tag; none when it is shorter than the tag, a length is wrong or
// the tag does not verify.
[[nodiscard]] std::optional<QByteArray> chachaOpen(QByteArrayView key, QByteArrayView nonce, QByteArrayView sealed,
                                                   QByteArrayView aad = {});

inline constexpr qsizetype kChachaKeyLength = 32;
inline constexpr qsizetype kChachaNonceLength = 12;
inline constexpr qsizetype kChachaTagLength = 16;
inline constexpr qsizetype kX25519KeyLength = 32;

} // namespace mivel::crypto
