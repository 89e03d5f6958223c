// fuzz-sources: voice/dictationpcm.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=8192
//
// libFuzzer target: a sound device's bytes as dictation reads them. The first four bytes pick
// the format (sample kind, rate, channels, how the rest is cut into pieces); the rest are the
// device's bytes. Converting must never crash or loop without end; the same bytes in pieces
// give the same samples as at once; the level stays between 0 and 1; and no more samples come
// out than the rate allows (plus one a piece).
#include "voice/dictationpcm.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    using mivel::PcmFormat;
    static const int rates[] = {0, 8000, 11025, 16000, 22050, 32000, 44100, 48000, 96000, 3999, 768001, 1};
    PcmFormat format;
    format.sample = PcmFormat::Sample(data[0] % 4);
    format.rate = rates[data[1] % (sizeof rates / sizeof rates[0])];
    format.channels = data[2] % 9;
    const int piece = 1 + data[3] % 97;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 4), qsizetype(size - 4));

    mivel::PcmConverter whole(format);
    const mivel::PcmConverter::Out once = whole.push(bytes);
    if (!(once.level >= 0 && once.level <= 1))
        abort();
    mivel::PcmConverter pieces(format);
    QVector<qint16> joined;
    int pushes = 0;
    for (qsizetype at = 0; at < bytes.size(); at += piece, ++pushes) {
        const mivel::PcmConverter::Out out = pieces.push(bytes.mid(at, piece));
        if (!(out.level >= 0 && out.level <= 1))
            abort();
        joined += out.samples;
    }
    if (joined != once.samples)
        abort();
    const int frameBytes = format.bytesPerFrame();
    if (frameBytes > 0 && format.rate > 0) {
        const double frames = double(bytes.size() / frameBytes);
        if (double(once.samples.size()) > frames * mivel::PcmConverter::kRate / format.rate + 2)
            abort();
    }
    return 0;
}
