#include "voice/dictationpcm.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mivel {

int PcmFormat::bytesPerFrame() const
{
    int bytes = 2;
    switch (sample) {
    case Sample::UInt8: bytes = 1; break;
    case Sample::Int16: bytes = 2; break;
    case Sample::Int32:
    case Sample::Float: bytes = 4; break;
    }
    return bytes * std::max(channels, 0);
}

PcmConverter::PcmConverter(PcmFormat format)
    : m_format(format)
{
}

float PcmConverter::sampleAt(const char *frame) const
{
    switch (m_format.sample) {
    case PcmFormat::Sample::UInt8:
        return (float(quint8(frame[0])) - 128.0f) / 128.0f;
    case PcmFormat::Sample::Int16: {
        qint16 v;
        std::memcpy(&v, frame, sizeof v);
        return float(v) / 32768.0f;
    }
    case PcmFormat::Sample::Int32: {
        qint32 v;
        std::memcpy(&v, frame, sizeof v);
        return float(double(v) / 2147483648.0);
    }
    case PcmFormat::Sample::Float: {
        float v;
        std::memcpy(&v, frame, sizeof v);
        if (!std::isfinite(v))
            return 0;
        return std::clamp(v, -1.0f, 1.0f);
    }
    }
    return 0;
}

PcmConverter::Out PcmConverter::push(const QByteArray &bytes)
{
    Out out;
    const int frameBytes = m_format.bytesPerFrame();
    // Rates and channel counts no sound device has are refused, not resampled into floods.
    if (frameBytes <= 0 || m_format.rate < kMinRate || m_format.rate > kMaxRate || m_format.channels > kMaxChannels)
        return out;
    m_partial.append(bytes);
    const qsizetype frames = m_partial.size() / frameBytes;
    if (frames == 0)
        return out;

    // Channel 0 as floats.
    std::vector<float> in(static_cast<size_t>(frames));
    double squares = 0;
    for (qsizetype i = 0; i < frames; ++i) {
        const float v = sampleAt(m_partial.constData() + i * frameBytes);
        in[size_t(i)] = v;
        squares += double(v) * v;
    }
    m_partial.remove(0, frames * frameBytes);
    out.level = float(std::min(1.0, 8.0 * std::sqrt(squares / double(frames))));

    // Resampling. An input rate that is a whole multiple of 16 kHz averages each group of
    // samples (a cheap low-pass that keeps the higher frequencies from folding down); any other
    // rate is interpolated between neighbours, carried across calls.
    auto toInt16 = [](double v) { return qint16(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0)); };
    if (m_format.rate % kRate == 0 && m_format.rate >= kRate) {
        const int group = m_format.rate / kRate;
        // Samples short of a whole group wait in m_carry for the next call.
        std::vector<float> all;
        all.reserve(size_t(m_carry.size()) + in.size());
        all.insert(all.end(), m_carry.begin(), m_carry.end());
        all.insert(all.end(), in.begin(), in.end());
        const size_t whole = all.size() / size_t(group) * size_t(group);
        out.samples.reserve(qsizetype(whole / size_t(group)));
        for (size_t i = 0; i < whole; i += size_t(group)) {
            double sum = 0;
            for (int k = 0; k < group; ++k)
                sum += all[i + size_t(k)];
            out.samples.append(toInt16(sum / group));
        }
        m_carry.assign(all.begin() + qsizetype(whole), all.end());
        return out;
    }
    // Interpolation. Output sample k falls at input frame k × rate ÷ 16000, counted in whole
    // numbers from the first frame, so bytes in pieces give exactly the samples they give at
    // once. A sample is made once both neighbours have arrived.
    const qint64 n = qint64(in.size());
    const qint64 last = m_consumed + n - 1; // the newest input frame's number
    auto at = [&](qint64 frame) -> float { return frame < m_consumed ? m_previous : in[size_t(frame - m_consumed)]; };
    for (;;) {
        const qint64 scaled = m_next * qint64(m_format.rate);
        const qint64 frame = scaled / kRate;
        const qint64 rest = scaled % kRate;
        if (rest == 0 ? frame > last : frame + 1 > last)
            break;
        const float a = at(frame);
        const float b = rest == 0 ? a : at(frame + 1);
        out.samples.append(toInt16(a + (b - a) * (double(rest) / kRate)));
        ++m_next;
    }
    m_consumed += n;
    m_previous = in[size_t(n - 1)];
    return out;
}

} // namespace mivel
