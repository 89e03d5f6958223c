// The crypto helper against the published vectors: X25519 (RFC 7748 §5.2, §6.1), HKDF-SHA256
// (RFC 5869 A.1–A.3) and ChaCha20-Poly1305 (RFC 8439 §2.8.2).
#include "app/crypto.h"

#include <gtest/gtest.h>

using namespace mivel;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

QByteArray range(int from, int to)
{
    QByteArray out;
    for (int i = from; i < to; ++i)
        out.append(char(i));
    return out;
}

TEST(Crypto, X25519ScalarMultiplicationVectors)
{
    const struct {
        const char *scalar, *u, *out;
    } vectors[] = {
        {"a546e36bf0527c9d3b16154b82465edd62144c0ac1fc5a18506a2244ba449ac4",
         "e6db6867583030db3594c1a424b15f7c726624ec26b3353b10a903a6d0ab1c4c",
         "c3da55379de9c6908e94ea4df28d084f32eccf03491c71f754b4075577a28552"},
        {"4b66e9d4d1b4673c5ad22691957d6af5c11b6421e0ea01d42ca4169e7918ba0d",
         "e5210f12786811d3f4b7959d0538ae2c31dbe7106fc03c3efc4cd549c715a493",
         "95cbde9476e8907d7aade45cb4b873f88b595a68799fa152e6f8f7647aac7957"},
    };
    for (const auto &v : vectors) {
        const auto key = crypto::X25519Key::fromPrivate(hex(v.scalar));
        ASSERT_TRUE(key);
        EXPECT_EQ(key->agree(hex(v.u)), hex(v.out));
    }
}

TEST(Crypto, X25519DiffieHellmanVector)
{
    const auto alice = crypto::X25519Key::fromPrivate(hex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a"));
    const auto bob = crypto::X25519Key::fromPrivate(hex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb"));
    ASSERT_TRUE(alice && bob);
    EXPECT_EQ(alice->publicKey(), hex("8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a"));
    EXPECT_EQ(bob->publicKey(), hex("de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f"));
    const QByteArray shared = hex("4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742");
    EXPECT_EQ(alice->agree(bob->publicKey()), shared);
    EXPECT_EQ(bob->agree(alice->publicKey()), shared);
}

// Low-order points give the all-zero secret, which is refused; so are shares of other lengths.
TEST(Crypto, X25519RefusesLowOrderPointsAndWrongLengths)
{
    const auto key = crypto::X25519Key::generate();
    ASSERT_TRUE(key);
    QByteArray one(32, '\0');
    one[0] = 1;
    for (const QByteArray &share : {QByteArray(32, '\0'), one, QByteArray(31, 'x'), QByteArray(33, 'x'), QByteArray()})
        EXPECT_FALSE(key->agree(share)) << share.toHex().toStdString();
    EXPECT_NE(crypto::X25519Key::generate()->publicKey(), key->publicKey());
}

TEST(Crypto, HkdfSha256Vectors)
{
    EXPECT_EQ(crypto::hkdfSha256(QByteArray(22, '\x0b'), range(0, 13), range(0xf0, 0xfa), 42),
              hex("3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"));
    EXPECT_EQ(crypto::hkdfSha256(range(0, 0x50), range(0x60, 0xb0), range(0xb0, 0x100), 82),
              hex("b11e398dc80327a1c8e7f78c596a49344f012eda2d4efad8a050cc4c19afa97c59045a99cac7827271cb41c65e590e09da3275600c2f09b8367793a9aca3db71cc30c58179ec3e87c14c01d5c1f3434f1d87"));
    EXPECT_EQ(crypto::hkdfSha256(QByteArray(22, '\x0b'), {}, {}, 42),
              hex("8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"));
    EXPECT_FALSE(crypto::hkdfSha256({}, {}, {}, 32));
    EXPECT_FALSE(crypto::hkdfSha256(QByteArray(32, 'k'), {}, {}, 255 * 32 + 1));
}

TEST(Crypto, ChachaPoly1305Vector)
{
    const QByteArray key = range(0x80, 0xa0);
    const QByteArray nonce = hex("070000004041424344454647");
    const QByteArray aad = hex("50515253c0c1c2c3c4c5c6c7");
    const QByteArray plaintext("Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the future, "
                               "sunscreen would be it.");
    const QByteArray expected = hex("d31a8d34648e60db7b86afbc53ef7ec2a4aded51296e08fea9e2b5a736ee62d63dbea45e8ca9671282fafb69da92"
                                    "728b1a71de0a9e060b2905d6a5b67ecd3b3692ddbd7f2d778b8c9803aee328091b58fab324e4fad675945585808b"
                                    "4831d7bc3ff4def08e4b7a9de576d26586cec64b6116"
                                    "1ae10b594f09e26a7e902ecbd0600691");
    EXPECT_EQ(crypto::chachaSeal(key, nonce, plaintext, aad), expected);
    EXPECT_EQ(crypto::chachaOpen(key, nonce, expected, aad), plaintext);
    // Any flipped bit, in the text or the tag, and the box doesn't open.
    for (qsizetype at : {qsizetype(0), expected.size() / 2, expected.size() - 1}) {
        QByteArray flipped = expected;
        flipped[at] = char(flipped[at] ^ 0x01);
        EXPECT_FALSE(crypto::chachaOpen(key, nonce, flipped, aad)) << at;
    }
    EXPECT_FALSE(crypto::chachaOpen(key, nonce, expected, {}));
    EXPECT_FALSE(crypto::chachaOpen(key, nonce, expected.first(15), aad));
}

TEST(Crypto, RandomBytesAreFresh)
{
    const auto a = crypto::randomBytes(32);
    const auto b = crypto::randomBytes(32);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->size(), 32);
    EXPECT_NE(*a, *b);
}

} // namespace
