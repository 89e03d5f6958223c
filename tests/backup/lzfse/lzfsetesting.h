#pragma once

// Shared by the LZFSE tests and benchmark: the reference streams and made-up data of the kinds a
// backup holds.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

namespace mivel::lzfse::test {

// A reference file: from tests/fixtures/lzfse when kept there, else from the larger folder set
// at build time; none when neither has it.
inline std::optional<QByteArray> referenceFile(const QString &name, const QString &fixturesDir)
{
    for (const QString &dir : {fixturesDir + QStringLiteral("/lzfse"),
                               QStringLiteral(MIVEL_LZFSE_REFERENCE_DIR)}) {
        QFile file(dir + QLatin1Char('/') + name);
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    return std::nullopt;
}

inline void appendLe32(QByteArray &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}

// `size` bytes mixing what backups carry: indented JSON, log-like text, SQLite-like pages (a
// small header, sparse records, runs of zeros) and stretches of random bytes (already compressed
// files), in pieces of a few KiB.
inline QByteArray mixedBuffer(qsizetype size, uint32_t seed)
{
    std::mt19937 rng(seed);
    static const char *const words[] = {"backup", "memory", "settings", "engine", "voice",
                                        "window", "health", "true", "false", "null",
                                        "reminder", "summary", "folder", "created", "daily"};
    auto word = [&] { return QByteArray(words[rng() % std::size(words)]); };
    QByteArray out;
    out.reserve(size + 8192);
    while (out.size() < size) {
        switch (rng() % 4) {
        case 0: // JSON
            out += "{\n";
            for (int i = 0, n = 5 + int(rng() % 30); i < n; ++i)
                out += "    \"" + word() + "." + word() + "\": \"" + word() + " "
                       + QByteArray::number(rng() % 100000) + "\",\n";
            out += "    \"end\": true\n}\n";
            break;
        case 1: // log lines
            for (int i = 0, n = 10 + int(rng() % 40); i < n; ++i)
                out += "2026-12-" + QByteArray::number(10 + rng() % 18) + " 0"
                       + QByteArray::number(rng() % 10) + ":" + QByteArray::number(10 + rng() % 50)
                       + " " + word() + ": " + word() + " " + word() + " took "
                       + QByteArray::number(rng() % 5000) + " ms\n";
            break;
        case 2: { // a 4 KiB database page
            QByteArray page(4096, '\0');
            page[0] = 0x0d;
            for (int i = 0, n = int(rng() % 20); i < n; ++i) {
                const QByteArray record = word() + QByteArray::number(rng()) + word();
                const int at = 100 + int(rng() % (4096 - 200));
                page.replace(at, record.size(), record);
            }
            out += page;
            break;
        }
        default: { // random bytes
            const int n = 256 + int(rng() % 4096);
            for (int i = 0; i < n; ++i)
                out.append(char(rng() & 0xff));
            break;
        }
        }
    }
    out.truncate(size);
    return out;
}

inline uint32_t le32(const QByteArray &b, qsizetype at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(b[at + i]);
    return v;
}

inline uint64_t le64(const QByteArray &b, qsizetype at)
{
    return uint64_t(le32(b, at)) | (uint64_t(le32(b, at + 4)) << 32);
}

inline uint64_t bits(uint64_t word, int offset, int count)
{
    return (word >> offset) & ((uint64_t(1) << count) - 1);
}

// The frequency code of the packed header, read the slow way for the conversion below.
inline std::vector<uint16_t> packedFrequencies(const QByteArray &stream, qsizetype from, qsizetype to)
{
    std::vector<uint16_t> freq;
    qsizetype bitPos = 0;
    auto bit = [&](qsizetype i) {
        const qsizetype at = from + i / 8;
        return at < to ? (uint8_t(stream[at]) >> (i % 8)) & 1 : 0;
    };
    auto take = [&](int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= uint32_t(bit(bitPos + i)) << i;
        bitPos += n;
        return v;
    };
    while (freq.size() < 360) {
        const uint32_t peek = uint32_t(bit(bitPos)) | (bit(bitPos + 1) << 1) | (bit(bitPos + 2) << 2)
                              | (bit(bitPos + 3) << 3);
        if ((peek & 3) == 0 || (peek & 3) == 2) {
            freq.push_back(uint16_t((take(2) >> 1) & 1));
        } else if ((peek & 7) == 1 || (peek & 7) == 5) {
            freq.push_back(uint16_t(2 + ((take(3) >> 2) & 1)));
        } else if ((peek & 7) == 3) {
            freq.push_back(uint16_t(4 + (take(5) >> 3)));
        } else if (peek == 7) {
            freq.push_back(uint16_t(8 + (take(8) >> 4)));
        } else {
            freq.push_back(uint16_t(24 + (take(14) >> 4)));
        }
    }
    return freq;
}

// The same stream with every packed header written out in the plain form ("bvx1", 772 bytes
// with two of padding); empty for a stream with other kinds of block.
inline QByteArray withPlainHeaders(const QByteArray &stream)
{
    QByteArray out;
    qsizetype pos = 0;
    while (pos < stream.size()) {
        const QByteArray magic = stream.mid(pos, 4);
        if (magic == "bvx$") {
            out += magic;
            break;
        }
        if (magic == "bvx-") {
            out += stream.mid(pos, 8 + le32(stream, pos + 4));
            pos += 8 + le32(stream, pos + 4);
            continue;
        }
        if (magic == "bvxn") {
            out += stream.mid(pos, 12 + le32(stream, pos + 8));
            pos += 12 + le32(stream, pos + 8);
            continue;
        }
        if (magic != "bvx2")
            return {}; // not a stream this converts
        const uint64_t f0 = le64(stream, pos + 8), f1 = le64(stream, pos + 16),
                       f2 = le64(stream, pos + 24);
        const uint32_t headerSize = uint32_t(bits(f2, 0, 32));
        const uint32_t literalPayload = uint32_t(bits(f0, 20, 20));
        const uint32_t lmdPayload = uint32_t(bits(f1, 40, 20));
        const auto freq = packedFrequencies(stream, pos + 32, pos + headerSize);

        QByteArray h = "bvx1";
        appendLe32(h, le32(stream, pos + 4));
        appendLe32(h, literalPayload + lmdPayload);
        appendLe32(h, uint32_t(bits(f0, 0, 20)));  // literals
        appendLe32(h, uint32_t(bits(f0, 40, 20))); // matches
        appendLe32(h, literalPayload);
        appendLe32(h, lmdPayload);
        appendLe32(h, uint32_t(int32_t(bits(f0, 60, 3)) - 7));
        auto append16 = [&](uint64_t v) {
            h.append(char(v & 0xff));
            h.append(char((v >> 8) & 0xff));
        };
        for (int i = 0; i < 4; ++i)
            append16(bits(f1, 10 * i, 10));
        appendLe32(h, uint32_t(int32_t(bits(f1, 60, 3)) - 7));
        append16(bits(f2, 32, 10));
        append16(bits(f2, 42, 10));
        append16(bits(f2, 52, 10));
        for (uint16_t f : freq)
            append16(f);
        append16(0); // padding to a multiple of four
        out += h;
        out += stream.mid(pos + headerSize, literalPayload + lmdPayload);
        pos += headerSize + literalPayload + lmdPayload;
    }
    return out;
}

} // namespace mivel::lzfse::test
