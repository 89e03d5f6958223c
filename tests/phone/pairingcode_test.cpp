// The pairing code: drawn without bias, cleaned up as typed, and its key.
#include "app/hashing.h"
#include "phone/linklabels.h"
#include "phone/pairingcode.h"

#include <QList>

#include <gtest/gtest.h>

#include <map>

using namespace mivel;
using namespace mivel::phone;

namespace {

TEST(PairingCode, GeneratedCodesAreEightAlphabetCharacters)
{
    std::map<QChar, int> seen;
    for (int i = 0; i < 400; ++i) {
        const std::optional<QString> code = pairing::generate();
        ASSERT_TRUE(code);
        ASSERT_EQ(code->size(), 8);
        EXPECT_EQ(pairing::normalized(*code), *code);
        for (const QChar c : *code)
            ++seen[c];
    }
    // 3200 draws over 32 characters: every one shows up, none far beyond its share of 100.
    EXPECT_EQ(seen.size(), 32u);
    for (const auto &[c, n] : seen)
        EXPECT_LT(n, 200) << QString(c).toStdString();
}

TEST(PairingCode, AFailingRandomSourceGivesNoCode)
{
    EXPECT_FALSE(pairing::generate([](qsizetype) { return std::optional<QByteArray>(); }));
}

// Draws in the top 2^64 mod n values are thrown away: with n = 3 the largest draw would favour 0.
TEST(PairingCode, DrawsThatWouldFavourAValueAreThrownAway)
{
    QList<QByteArray> draws{QByteArray(8, '\xff'), QByteArray::fromHex("0000000000000005")};
    int asked = 0;
    const auto source = [&](qsizetype n) -> std::optional<QByteArray> {
        EXPECT_EQ(n, 8);
        return draws.value(asked++);
    };
    EXPECT_EQ(pairing::uniformBelow(3, source), 2u);
    EXPECT_EQ(asked, 2);
    // With a power of two nothing is thrown away.
    asked = 0;
    EXPECT_EQ(pairing::uniformBelow(32, source), 31u);
    EXPECT_EQ(asked, 1);
}

TEST(PairingCode, TypedTextIsNormalized)
{
    const struct {
        QString typed, normalized;
    } cases[] = {
        {QStringLiteral("abcd efgh"), QStringLiteral("ABCDEFGH")},
        {QStringLiteral("AbCd-EfGh"), QStringLiteral("ABCDEFGH")},
        {QStringLiteral("ABCDO0I1"), QStringLiteral("ABCD")},
        {QStringLiteral("eé"), QStringLiteral("E")},
        {QStringLiteral("ß"), QStringLiteral("SS")},
        {QStringLiteral("--  01"), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pairing::normalized(c.typed), c.normalized) << c.typed.toStdString();
}

TEST(PairingCode, TheKeyIsTheHashOfLabelAndCodeWhateverTheSpacing)
{
    const QByteArray key = pairing::key(QStringLiteral("ABCDEFGH"));
    EXPECT_EQ(key, sha256(QByteArray(labels::kPairing.data(), 11) + "ABCDEFGH"));
    EXPECT_EQ(pairing::key(QStringLiteral("abcd-efgh")), key);
    EXPECT_NE(pairing::key(QStringLiteral("ABCDEFGJ")), key);
    EXPECT_NE(pairing::key(QStringLiteral("ABCDEFG")), key);
    EXPECT_EQ(pairing::key(QStringLiteral("-")), sha256(QByteArray(labels::kPairing.data(), 11)));
}

} // namespace
