#pragma once

// Reads a sound device's bytes for dictation: 8-, 16- and 32-bit integer or float samples, any
// channel count (channel 0 is kept) and any rate, made into 16 kHz mono 16-bit samples (what the
// transcriber takes), with the level of each buffer. A format with no rate or channels, or one
// no device has (under 4 kHz, over 768 kHz, over 64 channels), gives nothing.

#include <QByteArray>
#include <QVector>

#include <vector>

namespace mivel {

struct PcmFormat {
    enum class Sample { UInt8, Int16, Int32, Float };
    Sample sample = Sample::Int16;
    int rate = 0;
    int channels = 0;
    [[nodiscard]] int bytesPerFrame() const;
};

class PcmConverter
{
public:
    static constexpr int kRate = 16000;
    static constexpr int kMinRate = 4000;
    static constexpr int kMaxRate = 768000;
    static constexpr int kMaxChannels = 64;

    explicit PcmConverter(PcmFormat format);
    [[nodiscard]] const PcmFormat &format() const { return m_format; }

    struct Out {
        QVector<qint16> samples; // 16 kHz mono
        float level = 0;         // min(1, 8 × RMS) of channel 0 of the bytes handed in, 0 to 1
    };
    // Converts whole frames of `bytes`; a partial frame at the end waits for the next call.
    Out push(const QByteArray &bytes);

private:
    [[nodiscard]] float sampleAt(const char *frame) const;

    PcmFormat m_format;
    QByteArray m_partial;
    std::vector<float> m_carry; // samples short of a whole group (whole-multiple rates)
    qint64 m_next = 0;          // the next output sample's number (interpolated rates)
    qint64 m_consumed = 0;      // input frames handed in before this call
    float m_previous = 0;       // the last input sample of the previous call
};

} // namespace mivel
