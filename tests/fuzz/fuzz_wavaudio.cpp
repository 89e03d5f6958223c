// fuzz-sources: platform/wavaudio.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=4096
//
// libFuzzer target: the synthesizer's sound as read back from its standard output (a RIFF WAVE
// stream). Reading must never crash or read past the bytes; what is read is integer PCM of one
// or two channels, whole frames, and no more samples than bytes were given.
#include "platform/wavaudio.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<mivel::WavAudio> audio = mivel::WavAudio::read(bytes);
    if (!audio)
        return 0;
    if ((audio->channels != 1 && audio->channels != 2) || (audio->bitsPerSample != 8 && audio->bitsPerSample != 16))
        abort();
    if (audio->samples.size() % audio->bytesPerFrame() != 0 || audio->samples.size() > bytes.size()
        || audio->durationMs() < 0)
        abort();
    return 0;
}
