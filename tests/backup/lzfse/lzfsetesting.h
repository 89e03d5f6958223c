#pragma once

// Shared by the LZFSE tests and benchmark: the reference streams and made-up data of the kinds a
// backup holds.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <optional>
#include <random>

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

} // namespace mivel::lzfse::test
