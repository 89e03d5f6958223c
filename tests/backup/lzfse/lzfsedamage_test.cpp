// Damaged, hostile and oversized streams: refused with a message, never a crash or a read out of
// bounds.

#include "backup/lzfse/lzfse.h"
#include "backup/lzfse/lzfsetesting.h"
#include "support/testenv.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <random>

namespace mivel::lzfse {
namespace {

using test::appendLe32;

std::optional<QByteArray> reference(const QString &name)
{
    return test::referenceFile(name, mivel::test::fixturePath(QString()));
}

QByteArray lzvnBlock(uint32_t rawSize, const QByteArray &payload)
{
    QByteArray out = "bvxn";
    appendLe32(out, rawSize);
    appendLe32(out, uint32_t(payload.size()));
    return out + payload;
}

QByteArray rawBlock(const QByteArray &bytes)
{
    QByteArray out = "bvx-";
    appendLe32(out, uint32_t(bytes.size()));
    return out + bytes;
}

const QByteArray kLzvnEnd("\x06\0\0\0\0\0\0\0", 8);

TEST(LzfseHandBuilt, WellFormedLzvnInstructionsDecode)
{
    // Each distance form, the previous-distance forms and both literal and match lengths.
    QByteArray p;
    p += "\xe3" "abc";        // three literals
    p += "\x40\x04" "d";      // one literal, then 3 bytes 4 back: "abcdabc"
    p += QByteArray("\xf2");  // 2 more bytes at the same distance: "da"
    p += QByteArray("\xa8\x0c\x00" "x", 4);  // medium: one literal, 3 bytes 3 back
    p += QByteArray("\x4f\x0a\x00" "y", 4);  // large: one literal, 4 bytes 10 back
    p += "\x46" "z";          // previous distance, one literal, 3 bytes
    p += QByteArray("\x0e");  // nop
    p += QByteArray("\xf0\x00", 2);       // 16 bytes at the previous distance
    p += QByteArray("\xe0\x00", 2) + QByteArray(16, 'q');
    p += kLzvnEnd;
    const QByteArray expected = "abcdabc" "da" "x" "dax" "y" "abcd" "z" "xda"
                                + QByteArray("xyabcdzxdaxyabcd") + QByteArray(16, 'q');
    const auto result = decompress(lzvnBlock(uint32_t(expected.size()), p) + "bvx$", 1000);
    ASSERT_TRUE(result.has_value()) << result.error().toStdString();
    EXPECT_EQ(*result, expected);
}

TEST(LzfseHandBuilt, MatchesMayReachIntoEarlierBlocks)
{
    const QByteArray stream = rawBlock("hello ")
                              + lzvnBlock(6, QByteArray("\x18\x06", 2) + kLzvnEnd)
                              + "bvx$";
    const auto result = decompress(stream, 100);
    ASSERT_TRUE(result.has_value()) << result.error().toStdString();
    EXPECT_EQ(*result, "hello hello ");
}

struct Damaged
{
    const char *name;
    QByteArray stream;
    qsizetype limit;
    const char *says; // part of the message
};

class DamagedStreams : public ::testing::TestWithParam<Damaged>
{};

TEST_P(DamagedStreams, AreRefusedWithAMessage)
{
    const Damaged &c = GetParam();
    const auto result = decompress(c.stream, c.limit);
    ASSERT_FALSE(result.has_value()) << "decoded " << result->size() << " bytes";
    EXPECT_TRUE(result.error().contains(QString::fromLatin1(c.says)))
        << result.error().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Lzfse, DamagedStreams,
    ::testing::Values(
        Damaged{"empty", QByteArray(), 10, "end mark"},
        Damaged{"not_lzfse", QByteArray("PK\x03\x04 zip file"), 10, "not in the LZFSE format"},
        Damaged{"no_end_mark", rawBlock("abc"), 10, "end mark"},
        Damaged{"end_mark_cut", rawBlock("abc") + "bvx", 10, "end mark"},
        Damaged{"stored_block_short", rawBlock("abcdef").left(10) + "bvx$", 10, "damaged"},
        Damaged{"bytes_after_end", rawBlock("abc") + "bvx$junk", 10, "after its end mark"},
        Damaged{"unknown_block", rawBlock("abc") + "bvx7" + QByteArray(40, '\0'), 10, "unknown kind"},
        Damaged{"stored_over_limit", rawBlock(QByteArray(11, 'a')) + "bvx$", 10, "more than 10 bytes"},
        Damaged{"claims_4gib", lzvnBlock(0xffffffffu, kLzvnEnd) + "bvx$", 4 << 20, "more than"},
        Damaged{"blocks_add_over_limit",
                rawBlock(QByteArray(6, 'a')) + rawBlock(QByteArray(6, 'b')) + "bvx$", 10, "more than"},
        Damaged{"distance_before_start",
                lzvnBlock(4, "\xe1" "a" + QByteArray("\x00\x02", 2) + kLzvnEnd) + "bvx$", 100,
                "before the start"},
        Damaged{"distance_zero", lzvnBlock(4, "\xe1" "a" + QByteArray("\x00\x00", 2) + kLzvnEnd) + "bvx$",
                100, "before the start"},
        Damaged{"repeat_without_distance", lzvnBlock(4, "\xe1" "a\xf3" + kLzvnEnd) + "bvx$", 100,
                "before the start"},
        Damaged{"unknown_instruction", lzvnBlock(4, "\x70" + kLzvnEnd) + "bvx$", 100, "unknown instruction"},
        Damaged{"lzvn_says_more", lzvnBlock(5, "\xe3" "abc" + kLzvnEnd) + "bvx$", 100, "less than"},
        Damaged{"lzvn_makes_more", lzvnBlock(2, "\xe3" "abc" + kLzvnEnd) + "bvx$", 100, "more than it says"},
        Damaged{"lzvn_no_end", lzvnBlock(3, "\xe3" "abc") + "bvx$", 100, "no end mark"},
        Damaged{"lzvn_end_cut", lzvnBlock(3, QByteArray("\xe3" "abc\x06\0\0", 7)) + "bvx$", 100, "cut short"},
        Damaged{"lzvn_literals_cut", lzvnBlock(8, "\xe8" "abc") + "bvx$", 100, "cut short"},
        Damaged{"lzvn_payload_past_stream", lzvnBlock(3, "\xe3" "abc" + kLzvnEnd).left(14), 100,
                "cut short"},
        Damaged{"packed_header_cut", QByteArray("bvx2") + QByteArray(20, '\0'), 100, "cut short"}),
    [](const auto &info) { return std::string(info.param.name); });

// Truncations and flipped header bytes of every reference stream.
TEST(LzfseDamage, CutAndFlippedReferenceStreamsAreRefused)
{
    for (const char *name : {"tiny-5.txt", "small-text.txt", "random-64k.bin", "settings-json.json",
                             "repeated-words-150k.txt"}) {
        const auto plain = reference(QString::fromLatin1(name));
        const auto packed = reference(QString::fromLatin1(name) + QStringLiteral(".lzfse"));
        ASSERT_TRUE(plain && packed) << name;
        const qsizetype n = packed->size();
        for (qsizetype cut : {qsizetype(0), qsizetype(3), qsizetype(8), qsizetype(13), qsizetype(31),
                              n / 3, n / 2, n - 5, n - 4, n - 1}) {
            if (cut < 0 || cut >= n)
                continue;
            const auto result = decompress(packed->left(cut), plain->size());
            EXPECT_FALSE(result.has_value()) << name << " cut at " << cut;
        }
        // The mark and the size fields.
        for (qsizetype at : {0, 3, 4, 5, 7}) {
            QByteArray bad = *packed;
            bad[at] = char(bad[at] ^ 0x41);
            const auto result = decompress(bad, plain->size());
            EXPECT_FALSE(result.has_value() && *result == *plain) << name << " flipped at " << at;
        }
    }

    // Packed-header fields: counts, states, bit counts, header size.
    const auto plain = reference(QStringLiteral("settings-json.json"));
    const auto packed = reference(QStringLiteral("settings-json.json.lzfse"));
    ASSERT_TRUE(plain && packed);
    for (qsizetype at = 8; at < 40; ++at) {
        for (uint8_t mask : {uint8_t(0x01), uint8_t(0x80), uint8_t(0xff)}) {
            if (mask == 0x80 && (at == 15 || at == 23 || at == 31))
                continue; // the unused top bit of each packed word
            QByteArray bad = *packed;
            bad[at] = char(bad[at] ^ mask);
            const auto result = decompress(bad, plain->size());
            EXPECT_FALSE(result.has_value() && *result == *plain)
                << "byte " << at << " mask " << int(mask) << " went unnoticed";
        }
    }
}

// Random damage to reference and written streams, in bounded time: every outcome is either an
// error or some bytes within the limit, and the process survives (run under AddressSanitizer to
// see reads out of bounds).
TEST(LzfseDamage, RandomMutationsNeverCrash)
{
    std::vector<QByteArray> seeds;
    for (const char *name : {"tiny-5.txt", "small-text.txt", "random-64k.bin", "settings-json.json"}) {
        if (const auto s = reference(QString::fromLatin1(name) + QStringLiteral(".lzfse")))
            seeds.push_back(*s);
    }
    seeds.push_back(*compress(test::mixedBuffer(200000, 21)));
    seeds.push_back(test::withPlainHeaders(seeds[3])); // settings-json with a plain header
    ASSERT_TRUE(seeds.back().startsWith("bvx1"));
    seeds.push_back(*compress(QByteArray("short text, short text, short text!")));
    // Packed blocks whose literals take a few bytes or none.
    for (const char *name : {"repeated-words-150k.txt.lzfse", "repeated-words-600k.txt.lzfse"}) {
        const auto s = reference(QString::fromLatin1(name));
        ASSERT_TRUE(s.has_value()) << name;
        seeds.push_back(*s);
    }
    ASSERT_GE(seeds.size(), 9u);

    std::mt19937 rng(20261218);
    constexpr qsizetype kLimit = 1 << 20;
    QElapsedTimer timer;
    timer.start();
    int runs = 0, accepted = 0;
    for (; runs < 6000 && timer.elapsed() < 20000; ++runs) {
        QByteArray s = seeds[size_t(runs) % seeds.size()];
        switch (rng() % 4) {
        case 0: // a few flipped bytes
            for (int i = 0, n = 1 + int(rng() % 4); i < n; ++i)
                s[rng() % s.size()] = char(rng() & 0xff);
            break;
        case 1: // flipped bytes near the start, where the headers are
            for (int i = 0, n = 1 + int(rng() % 3); i < n; ++i)
                s[rng() % std::min<qsizetype>(s.size(), 64)] = char(rng() & 0xff);
            break;
        case 2: // cut
            s.truncate(rng() % s.size());
            break;
        default: { // a stretch copied elsewhere
            const qsizetype from = rng() % s.size(), to = rng() % s.size();
            const qsizetype len = std::min<qsizetype>(1 + rng() % 64, s.size() - std::max(from, to));
            s.replace(to, len, s.mid(from, len));
            break;
        }
        }
        const auto result = decompress(s, kLimit);
        if (result) {
            ++accepted;
            EXPECT_LE(result->size(), kLimit);
        } else {
            EXPECT_FALSE(result.error().isEmpty());
        }
    }
    EXPECT_GE(runs, 1000);
    RecordProperty("mutations", runs);
    RecordProperty("accepted", accepted);
}

} // namespace
} // namespace mivel::lzfse
