#pragma once

// The PCM samples of a RIFF WAVE file, as the speech synthesizer writes them. A stream written to
// a pipe may state sizes it could not know (0xFFFFFFFF or 0): the data then runs to the end of
// the bytes, cut to whole frames. Anything that is not 8- or 16-bit integer PCM with one or two
// channels is refused.

#include <QByteArray>

#include <optional>

namespace mivel {

struct WavAudio {
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    QByteArray samples; // whole frames only

    [[nodiscard]] int bytesPerFrame() const { return channels * bitsPerSample / 8; }
    [[nodiscard]] qint64 frames() const { return bytesPerFrame() > 0 ? samples.size() / bytesPerFrame() : 0; }
    // How long the samples play, in milliseconds.
    [[nodiscard]] qint64 durationMs() const { return sampleRate > 0 ? frames() * 1000 / sampleRate : 0; }

    [[nodiscard]] static std::optional<WavAudio> read(const QByteArray &bytes);
};

} // namespace mivel
