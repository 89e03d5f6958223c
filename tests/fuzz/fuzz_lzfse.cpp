// fuzz-sources: backup/lzfse/lzfse.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=65536
//
// libFuzzer target for the LZFSE decoder (a phone backup's compressed files). The input is read
// as a stream: the decoder must answer within the limit, and a stream it unpacks must have the
// size its headers announce. The input is also packed and unpacked again, which must give it back.
#include "backup/lzfse/lzfse.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype limit = 1 << 20;
    const auto unpacked = mivel::lzfse::decompress(input, limit);
    const auto announced = mivel::lzfse::decompressedSize(input, limit);
    if (unpacked) {
        if (unpacked->size() > limit || !announced || *announced != unpacked->size())
            std::abort();
    } else if (unpacked.error().isEmpty()) {
        std::abort(); // a damaged stream is told in words
    }
    if (const auto packed = mivel::lzfse::compress(input)) {
        const auto back = mivel::lzfse::decompress(*packed, qsizetype(size));
        if (!back || *back != input)
            std::abort();
    } else if (size > 0) {
        std::abort();
    }
    return 0;
}
