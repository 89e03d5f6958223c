// fuzz-sources: voice/snaplistener.cpp
// fuzz-packages: Qt6Core
// fuzz-moc: voice/snaplistener.h
// fuzz-options: -max_len=65536
//
// libFuzzer target: the snap analysis over whatever a microphone delivers. The input's first
// byte picks a sample rate, the next two a piece size; the rest are 16-bit samples. Nothing may
// crash; the same sound fed whole or in pieces finds the same double snaps, each later than the
// last and no two closer than the pause after a double snap.
#include "voice/snaplistener.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    static const int rates[] = {8000, 16000, 22050, 44100, 48000, 96000, 1, 0};
    const int rate = rates[data[0] % 8];
    const std::size_t piece = 1 + (std::size_t(data[1]) | std::size_t(data[2]) << 8) % 4096;
    std::vector<float> samples((size - 3) / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        int16_t value = 0;
        std::memcpy(&value, data + 3 + 2 * i, 2);
        samples[i] = static_cast<float>(value) / 32768.0f * 1.5f; // a little beyond full scale too
    }
    mivel::SnapDetector whole(rate);
    const std::vector<double> all = whole.feed(samples);
    mivel::SnapDetector cut(rate);
    std::vector<double> pieces;
    for (std::size_t at = 0; at < samples.size(); at += piece) {
        const std::vector<double> now =
            cut.feed(std::span<const float>(samples).subspan(at, std::min(piece, samples.size() - at)));
        pieces.insert(pieces.end(), now.begin(), now.end());
    }
    if (all != pieces)
        abort();
    for (std::size_t i = 1; i < all.size(); ++i)
        if (all[i] - all[i - 1] < mivel::SnapDetector::kRefractory)
            abort();
    return 0;
}
