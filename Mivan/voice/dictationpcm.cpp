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
    const double step = double(m_format.rate) / kRate;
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
    // Interpolation. Positions count input samples of this call from 0; -1 is the last sample
    // of the previous call. `m_position` is where the next output sample falls.
    const qsizetype n = qsizetype(in.size());
    auto at = [&](qsizetype index) -> float { return index < 0 ? m_previous : in[size_t(index)]; };
    double t = m_havePrevious ? m_position : 0.0;
    while (t <= double(n - 1)) {
        const double floorT = std::floor(t);
        const qsizetype i = qsizetype(floorT);
        const double fraction = t - floorT;
        const float a = at(i);
        const float b = i + 1 < n ? at(i + 1) : a;
        out.samples.append(toInt16(a + (b - a) * fraction));
        t += step;
    }
    m_position = t - double(n);
    m_previous = in[size_t(n - 1)];
    m_havePrevious = true;
    return out;
}

} // namespace mivel
