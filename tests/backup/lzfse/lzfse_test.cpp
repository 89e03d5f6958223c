// Reading streams of the format's reference encoder, and the writer's streams read back.

#include "backup/lzfse/lzfse.h"
#include "backup/lzfse/lzfsetesting.h"
#include "support/testenv.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <random>

namespace mivel::lzfse {
namespace {

using test::appendLe32;
using test::bits;
using test::le32;
using test::le64;
using test::mixedBuffer;
using test::packedFrequencies;
using test::withPlainHeaders;

std::optional<QByteArray> reference(const QString &name)
{
    return test::referenceFile(name, mivel::test::fixturePath(QString()));
}

class ReferenceStreams : public ::testing::TestWithParam<const char *>
{};

TEST_P(ReferenceStreams, DecodeByteForByte)
{
    const QString name = QString::fromLatin1(GetParam());
    const auto plain = reference(name);
    const auto packed = reference(name + QStringLiteral(".lzfse"));
    if (!plain || !packed)
        GTEST_SKIP() << "reference stream " << GetParam() << " is not on this machine";

    const auto result = decompress(*packed, plain->size());
    ASSERT_TRUE(result.has_value()) << result.error().toStdString();
    EXPECT_EQ(result->size(), plain->size());
    EXPECT_TRUE(*result == *plain) << "decoded bytes differ";
    EXPECT_EQ(decompressedSize(*packed, plain->size()).value_or(-1), plain->size());

    // One byte less than the stream holds is refused, from the headers alone.
    if (!plain->isEmpty()) {
        const auto tooSmall = decompress(*packed, plain->size() - 1);
        ASSERT_FALSE(tooSmall.has_value());
        EXPECT_TRUE(tooSmall.error().contains(QStringLiteral("more than"))) << tooSmall.error().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Lzfse, ReferenceStreams,
                         ::testing::Values("tiny-5.txt", "small-text.txt", "random-64k.bin",
                                           "settings-json.json", "mixed-6m.bin",
                                           "repeated-words-150k.txt", "repeated-words-600k.txt"));

// The packed blocks of `stream`: their literal payload sizes, in bytes.
std::vector<uint32_t> literalPayloads(const QByteArray &stream)
{
    std::vector<uint32_t> sizes;
    qsizetype pos = 0;
    while (pos + 8 <= stream.size() && stream.mid(pos, 4) == "bvx2") {
        const uint64_t f0 = le64(stream, pos + 8), f1 = le64(stream, pos + 16), f2 = le64(stream, pos + 24);
        sizes.push_back(uint32_t(bits(f0, 20, 20)));
        pos += qsizetype(bits(f2, 0, 32) + bits(f0, 20, 20) + bits(f1, 40, 20));
    }
    return sizes;
}

// Text made of a few words over and over: the reference encoder codes nearly all of it as
// matches, and each block's few literals take a handful of bytes, or none. Such blocks decode,
// with plain headers too, and the writer's streams of the same text read back.
TEST(LzfseReference, BlocksWithFewLiteralsDecode)
{
    struct Case
    {
        const char *name;
        qsizetype size;
        const char *sha256; // of the original, which the fixtures keep only when it is small
    };
    for (const Case &c : {Case{"repeated-words-150k.txt", 149999,
                               "795698dbde1139c61b4e746f5ea7d7590e332655e29f6cd08ed3624494481f71"},
                          Case{"repeated-words-600k.txt", 600000,
                               "9636c648de7132f5faef31084d5c7b76c1e94eec9cbd5f9ab4ecc6054563080f"}}) {
        const auto packed = reference(QString::fromLatin1(c.name) + QStringLiteral(".lzfse"));
        ASSERT_TRUE(packed.has_value()) << c.name;
        const std::vector<uint32_t> payloads = literalPayloads(*packed);
        ASSERT_GE(payloads.size(), 2u) << c.name;
        EXPECT_LT(*std::min_element(payloads.begin(), payloads.end()), 8u)
            << c.name << " holds no block whose literals are shorter than a word";

        for (const QByteArray &stream : {*packed, withPlainHeaders(*packed)}) {
            const auto result = decompress(stream, c.size);
            ASSERT_TRUE(result.has_value()) << c.name << ": " << result.error().toStdString();
            ASSERT_EQ(result->size(), c.size) << c.name;
            EXPECT_EQ(QCryptographicHash::hash(*result, QCryptographicHash::Sha256).toHex(),
                      QByteArray(c.sha256))
                << c.name;
        }

        const QByteArray plain = *decompress(*packed, c.size);
        const auto ours = compress(plain);
        ASSERT_TRUE(ours.has_value()) << c.name;
        EXPECT_LT(ours->size(), plain.size() / 3) << c.name;
        EXPECT_TRUE(decompress(*ours, plain.size()).value_or(QByteArray()) == plain) << c.name;
    }
}

TEST(LzfseReference, StreamsHoldTheBlockKindsTheyClaim)
{
    // Guards the fixtures themselves: each kind of block is really exercised above.
    const auto tiny = reference(QStringLiteral("tiny-5.txt.lzfse"));
    const auto small = reference(QStringLiteral("small-text.txt.lzfse"));
    const auto json = reference(QStringLiteral("settings-json.json.lzfse"));
    ASSERT_TRUE(tiny && small && json);
    EXPECT_TRUE(tiny->startsWith("bvx-"));
    EXPECT_TRUE(small->startsWith("bvxn"));
    EXPECT_TRUE(json->startsWith("bvx2"));
}

TEST(LzfseReference, PlainHeadersDecodeLikePackedOnes)
{
    for (const char *name : {"random-64k.bin", "settings-json.json", "mixed-6m.bin", "repeated-words-150k.txt"}) {
        const auto plain = reference(QString::fromLatin1(name));
        const auto packed = reference(QString::fromLatin1(name) + QStringLiteral(".lzfse"));
        if (!plain || !packed)
            continue;
        const QByteArray v1 = withPlainHeaders(*packed);
        ASSERT_TRUE(v1.startsWith("bvx1")) << name;
        const auto result = decompress(v1, plain->size());
        ASSERT_TRUE(result.has_value()) << name << ": " << result.error().toStdString();
        EXPECT_TRUE(*result == *plain) << name;

        // A literal table whose frequencies add up to more than its states is refused.
        QByteArray bad = v1;
        const qsizetype literalFreq0 = 50 + 2 * (20 + 20 + 64);
        const uint16_t f = uint16_t(uint8_t(bad[literalFreq0]) | (uint8_t(bad[literalFreq0 + 1]) << 8));
        bad[literalFreq0] = char((f + 1) & 0xff);
        bad[literalFreq0 + 1] = char(((f + 1) >> 8) & 0xff);
        const auto refused = decompress(bad, plain->size());
        ASSERT_FALSE(refused.has_value()) << name;
        EXPECT_TRUE(refused.error().contains(QStringLiteral("frequency"))) << refused.error().toStdString();
    }
}

// The frequency code of the packed header, written the slow way.
QByteArray packFrequencies(const std::vector<uint16_t> &freq)
{
    std::vector<int> bitList;
    auto put = [&](uint32_t code, int width) {
        for (int i = 0; i < width; ++i)
            bitList.push_back(int((code >> i) & 1));
    };
    for (uint16_t f : freq) {
        if (f < 2)
            put(uint32_t(f) << 1, 2);
        else if (f < 4)
            put(1 | ((f - 2u) << 2), 3);
        else if (f < 8)
            put(3 | ((f - 4u) << 3), 5);
        else if (f < 24)
            put(7 | ((f - 8u) << 4), 8);
        else
            put(15 | ((f - 24u) << 4), 14);
    }
    QByteArray out((qsizetype(bitList.size()) + 7) / 8, '\0');
    for (size_t i = 0; i < bitList.size(); ++i)
        out[qsizetype(i / 8)] = char(uint8_t(out[qsizetype(i / 8)]) | (bitList[i] << (i % 8)));
    return out;
}

// The first packed block of `stream` with its frequency tables replaced.
QByteArray withFrequencies(const QByteArray &stream, const std::vector<uint16_t> &freq)
{
    const uint64_t f2 = le64(stream, 24);
    const uint32_t oldSize = uint32_t(bits(f2, 0, 32));
    const QByteArray tables = packFrequencies(freq);
    const uint32_t newSize = 32 + uint32_t(tables.size());
    QByteArray out = stream.left(24);
    appendLe32(out, newSize);
    out += stream.mid(28, 4);
    return out + tables + stream.mid(oldSize);
}

TEST(LzfseReference, PackedFrequencyTablesAreChecked)
{
    const auto plain = reference(QStringLiteral("settings-json.json"));
    const auto packed = reference(QStringLiteral("settings-json.json.lzfse"));
    ASSERT_TRUE(plain && packed);
    const auto freq = packedFrequencies(*packed, 32, bits(le64(*packed, 24), 0, 32));

    // Rewritten unchanged, the block still decodes: the test's own coding is right.
    const auto same = decompress(withFrequencies(*packed, freq), plain->size());
    ASSERT_TRUE(same.has_value()) << same.error().toStdString();
    EXPECT_TRUE(*same == *plain);

    struct Case
    {
        const char *name;
        size_t index;
        int change;
    };
    // One past the states of the L, M, D and literal tables; and a value far beyond them.
    for (const Case &c : {Case{"l", 0, 1}, Case{"m", 20, 1}, Case{"d", 40, 1}, Case{"literal", 104, 1},
                          Case{"huge literal", 200, 1000}}) {
        std::vector<uint16_t> bad = freq;
        size_t at = c.index;
        while (bad[at] == 0)
            ++at; // a used symbol of that table
        bad[at] = uint16_t(bad[at] + c.change);
        const auto result = decompress(withFrequencies(*packed, bad), plain->size());
        ASSERT_FALSE(result.has_value()) << c.name;
        EXPECT_TRUE(result.error().contains(QStringLiteral("frequency"))) << c.name << ": "
                                                                         << result.error().toStdString();
    }

    // A header whose tables end early, or run on past the values they hold.
    QByteArray shortHeader = *packed;
    shortHeader.replace(24, 4, QByteArray::fromHex("40000000")); // 64 bytes: too short
    EXPECT_FALSE(decompress(shortHeader, plain->size()).has_value());
}

QByteArray randomBytes(qsizetype n, uint32_t seed)
{
    std::mt19937 rng(seed);
    QByteArray out(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        out[i] = char(rng() & 0xff);
    return out;
}

QByteArray text(qsizetype n)
{
    const QByteArray line = "Settle the bill by Friday, then back up the notes folder again.\n";
    QByteArray out;
    int i = 0;
    while (out.size() < n)
        out += QByteArray::number(i++) + ": " + line;
    out.truncate(n);
    return out;
}

struct RoundTrip
{
    const char *name;
    QByteArray input;
};

class RoundTrips : public ::testing::TestWithParam<RoundTrip>
{};

TEST_P(RoundTrips, CompressThenDecompressGivesTheInput)
{
    const QByteArray &input = GetParam().input;
    const auto packed = compress(input);
    ASSERT_TRUE(packed.has_value());
    EXPECT_TRUE(packed->startsWith("bvx")) << "a stream starts with a block mark";
    EXPECT_TRUE(packed->endsWith("bvx$"));
    EXPECT_EQ(decompressedSize(*packed, input.size()).value_or(-1), input.size());
    const auto back = decompress(*packed, input.size());
    ASSERT_TRUE(back.has_value()) << back.error().toStdString();
    EXPECT_EQ(back->size(), input.size());
    EXPECT_TRUE(*back == input);
    // Never much longer than the input: stored blocks take over where compression doesn't pay.
    EXPECT_LE(packed->size(), input.size() + input.size() / 1000 + 16);
}

constexpr qsizetype kMiB = 1 << 20;

INSTANTIATE_TEST_SUITE_P(
    Lzfse, RoundTrips,
    ::testing::Values(RoundTrip{"one_byte", QByteArray("x")},
                      RoundTrip{"three_bytes", QByteArray("abc")},
                      RoundTrip{"nine_equal", QByteArray(9, 'z')},
                      RoundTrip{"short_repeat", QByteArray("abcabcabcabcabcabcabcabcab")},
                      RoundTrip{"all_equal", QByteArray(3 * kMiB + 17, '\0')},
                      RoundTrip{"random", randomBytes(200000, 7)},
                      RoundTrip{"text", text(300000)},
                      RoundTrip{"mixed_4mib", mixedBuffer(4 * kMiB, 11)},
                      RoundTrip{"block_less_one", mixedBuffer(kMiB - 1, 12)},
                      RoundTrip{"block_exact", mixedBuffer(kMiB, 13)},
                      RoundTrip{"block_plus_one", mixedBuffer(kMiB + 1, 14)},
                      RoundTrip{"two_blocks_and_a_bit", text(2 * kMiB + 5)},
                      RoundTrip{"long_distance_repeats", [] {
                                    // The same 70 KiB twice: matches just under and over the
                                    // longest distance LZVN holds.
                                    const QByteArray part = randomBytes(70000, 3);
                                    return part + part + part.left(65535) + part;
                                }()},
                      RoundTrip{"short_periods", [] {
                                    QByteArray out;
                                    for (int period = 1; period < 40; ++period)
                                        for (int i = 0; i < 300; ++i)
                                            out.append(char('a' + (i % period)));
                                    return out;
                                }()}),
    [](const auto &info) { return std::string(info.param.name); });

// The writer's blocks keep to what the format's own reader takes: at most 10,000 triples and
// 40,000 literals a block, literals in fours, frequency tables filling their states exactly, the
// header's length matching its tables; small inputs go in one LZVN block.
TEST(LzfseCompress, WrittenBlocksKeepToTheFormat)
{
    const QByteArray input = mixedBuffer(3 * kMiB, 31) + text(kMiB);
    const auto packed = compress(input);
    ASSERT_TRUE(packed.has_value());
    int packedBlocks = 0;
    qsizetype pos = 0, raw = 0;
    while (pos < packed->size()) {
        const QByteArray magic = packed->mid(pos, 4);
        if (magic == "bvx$") {
            pos += 4;
            break;
        }
        if (magic == "bvx-") {
            raw += le32(*packed, pos + 4);
            pos += 8 + le32(*packed, pos + 4);
            continue;
        }
        ASSERT_EQ(magic, "bvx2") << "at " << pos;
        ++packedBlocks;
        const uint64_t f0 = le64(*packed, pos + 8), f1 = le64(*packed, pos + 16),
                       f2 = le64(*packed, pos + 24);
        const uint64_t literals = bits(f0, 0, 20), matches = bits(f0, 40, 20);
        EXPECT_EQ(literals % 4, 0u);
        EXPECT_LE(literals, 40000u);
        EXPECT_LE(matches, 10000u);
        EXPECT_GE(matches, 1u);
        EXPECT_LT(bits(f1, 0, 10), 1024u);
        EXPECT_LT(bits(f2, 32, 10), 64u);
        EXPECT_LT(bits(f2, 42, 10), 64u);
        EXPECT_LT(bits(f2, 52, 10), 256u);
        const uint32_t headerSize = uint32_t(bits(f2, 0, 32));
        const auto freq = packedFrequencies(*packed, pos + 32, pos + headerSize);
        const int sizes[] = {20, 20, 64, 256};
        const int states[] = {64, 64, 256, 1024};
        size_t at = 0;
        for (int table = 0; table < 4; ++table) {
            int sum = 0;
            for (int i = 0; i < sizes[table]; ++i)
                sum += freq[at++];
            if (table < 3 || literals > 0) {
                EXPECT_EQ(sum, states[table]) << "table " << table << " of block at " << pos;
            }
        }
        raw += le32(*packed, pos + 4);
        pos += headerSize + bits(f0, 20, 20) + bits(f1, 40, 20);
    }
    EXPECT_EQ(pos, packed->size());
    EXPECT_EQ(raw, input.size());
    EXPECT_GT(packedBlocks, 10);
    // The same stream with plain headers decodes too.
    EXPECT_TRUE(decompress(withPlainHeaders(*packed), input.size()).value_or(QByteArray()) == input);

    const QByteArray small = text(4000);
    const auto lzvn = compress(small);
    ASSERT_TRUE(lzvn.has_value());
    EXPECT_TRUE(lzvn->startsWith("bvxn"));
    EXPECT_LT(lzvn->size(), small.size() / 4);
}

// Many made-up inputs of every size up to a few blocks: runs, copies from random distances
// (some beyond what a match can reach), random bytes; every one comes back unchanged.
TEST(LzfseCompress, RandomInputsRoundTrip)
{
    std::mt19937 rng(99);
    for (int round = 0; round < 300; ++round) {
        const qsizetype size = round < 100 ? qsizetype(rng() % 5000) : qsizetype(rng() % 300000);
        QByteArray input;
        input.reserve(size);
        while (input.size() < size) {
            const qsizetype n = 1 + qsizetype(rng() % (rng() % 8 == 0 ? 4000 : 40));
            switch (rng() % 4) {
            case 0:
                input += QByteArray(n, char(rng() & 0xff));
                break;
            case 1:
                for (qsizetype i = 0; i < n; ++i)
                    input.append(char(rng() & 0xff));
                break;
            default:
                if (!input.isEmpty()) {
                    const qsizetype distance = 1 + qsizetype(rng() % std::min<qsizetype>(input.size(), 300000));
                    for (qsizetype i = 0; i < n; ++i)
                        input.append(input[input.size() - distance]);
                }
                break;
            }
        }
        input.truncate(size);
        const auto packed = compress(input);
        if (input.isEmpty()) {
            EXPECT_FALSE(packed.has_value());
            continue;
        }
        ASSERT_TRUE(packed.has_value());
        const auto back = decompress(*packed, input.size());
        ASSERT_TRUE(back.has_value()) << "round " << round << ": " << back.error().toStdString();
        ASSERT_TRUE(*back == input) << "round " << round << ", " << size << " bytes";
    }
}

TEST(LzfseCompress, EmptyInputHasNoStream)
{
    EXPECT_FALSE(compress(QByteArrayView()).has_value());
    // An empty stream is still readable.
    const auto empty = decompress(QByteArrayView("bvx$"), 0);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
}

TEST(LzfseCompress, ShrinksTheDataBackupsHold)
{
    struct Case
    {
        const char *name;
        QByteArray input;
        double most; // largest acceptable compressed/raw ratio
    };
    const auto json = reference(QStringLiteral("settings-json.json"));
    ASSERT_TRUE(json.has_value());
    QByteArray pages;
    for (int i = 0; i < 256; ++i)
        pages += mixedBuffer(400, uint32_t(i)).leftJustified(4096, '\0');
    const Case cases[] = {
        {"json", *json, 0.35},
        {"text", text(kMiB), 0.2},
        {"database pages", pages, 0.3},
        {"mixed", mixedBuffer(4 * kMiB, 5), 0.7},
    };
    for (const Case &c : cases) {
        const auto packed = compress(c.input);
        ASSERT_TRUE(packed.has_value()) << c.name;
        const double ratio = double(packed->size()) / double(c.input.size());
        EXPECT_LT(ratio, c.most) << c.name;
        EXPECT_TRUE(decompress(*packed, c.input.size()).value_or(QByteArray()) == c.input) << c.name;
    }
    // Random bytes can't shrink: the stream stores them, a few header bytes longer.
    const QByteArray random = randomBytes(100000, 9);
    const auto packed = compress(random);
    ASSERT_TRUE(packed.has_value());
    EXPECT_GE(packed->size(), random.size());
    EXPECT_LE(packed->size(), random.size() + 64);
}

} // namespace
} // namespace mivel::lzfse
