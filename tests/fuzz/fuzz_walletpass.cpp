// fuzz-sources: trips/passes/walletpass.cpp trips/passes/bcbp.cpp trips/passes/boardingpass.cpp app/skeletondate.cpp app/graphemes.cpp
// fuzz-packages: Qt6Core libzip zlib icu-uc icu-i18n
// fuzz-options: -max_len=65536
//
// libFuzzer target for wallet passes (".pkpass" files and anything starting "PK" that a mail
// brings). The first byte chooses what the rest is: even, the whole file (zip archives of any
// shape); odd, the "pass.json" of a pass, wrapped in a stored zip here so the JSON reader is
// reached. Nothing may crash; "pass.json" never comes out larger than its cap; a pass read has
// an id of 24 lower-case hex digits, no wallet file name, the reading time as found, and the
// barcode message as its code; reading it again gives the same pass.
#include "trips/passes/walletpass.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QTimeZone>

#include <zlib.h>

#include <cstdint>
#include <cstdlib>

namespace {

void put16(QByteArray &out, unsigned v)
{
    out.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}
void put32(QByteArray &out, uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// A zip of one stored entry "pass.json".
QByteArray storedZip(const QByteArray &content)
{
    const QByteArray name("pass.json");
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef *>(content.constData()), uInt(content.size())));
    QByteArray out;
    put32(out, 0x04034b50);
    put16(out, 20); put16(out, 0); put16(out, 0); put16(out, 0); put16(out, 0);
    put32(out, crc); put32(out, uint32_t(content.size())); put32(out, uint32_t(content.size()));
    put16(out, unsigned(name.size())); put16(out, 0);
    out += name;
    out += content;
    const uint32_t directoryAt = uint32_t(out.size());
    put32(out, 0x02014b50);
    put16(out, 20); put16(out, 20); put16(out, 0); put16(out, 0); put16(out, 0); put16(out, 0);
    put32(out, crc); put32(out, uint32_t(content.size())); put32(out, uint32_t(content.size()));
    put16(out, unsigned(name.size())); put16(out, 0); put16(out, 0); put16(out, 0); put16(out, 0);
    put32(out, 0); put32(out, 0);
    out += name;
    const uint32_t directorySize = uint32_t(out.size()) - directoryAt;
    put32(out, 0x06054b50);
    put16(out, 0); put16(out, 0); put16(out, 1); put16(out, 1);
    put32(out, directorySize); put32(out, directoryAt); put16(out, 0);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const QDateTime now(QDate(2026, 2, 1), QTime(8, 0), QTimeZone::utc());
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const QByteArray file = (data[0] & 1) ? storedZip(rest) : rest;

    if (const auto json = mivel::unzipPassJSON(file); json && json->size() > mivel::kMaxPassJsonBytes)
        std::abort();
    const auto pass = mivel::BoardingPass::fromWalletPass(file, now);
    if (!pass)
        return 0;
    static const QRegularExpression id(QStringLiteral("^[0-9a-f]{24}$"));
    if (!id.match(pass->id).hasMatch() || pass->wallet || pass->found != now || pass->code.isEmpty())
        std::abort();
    const auto again = mivel::BoardingPass::fromWalletPass(file, now);
    if (!again || *again != *pass)
        std::abort();
    return 0;
}
