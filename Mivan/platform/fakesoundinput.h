#pragma once

#include "platform/soundinput.h"

#include <vector>

namespace mivel {

// A microphone a test plays samples into, on the test's thread.
class FakeSoundInput final : public SoundInput
{
public:
    void start(Samples samples, Failed failed) override
    {
        ++starts;
        m_samples = std::move(samples);
        m_failed = std::move(failed);
        if (!refusal.isEmpty() && m_failed)
            m_failed(refusal);
    }
    void stop() override
    {
        ++stops;
        m_samples = {};
        m_failed = {};
    }

    [[nodiscard]] bool running() const { return static_cast<bool>(m_samples); }

    // Plays the samples in pieces of `piece` samples, as a sound server hands them over.
    void play(const std::vector<float> &samples, int sampleRate, std::size_t piece = 1024)
    {
        for (std::size_t at = 0; at < samples.size() && m_samples; at += piece)
            m_samples(std::span<const float>(samples).subspan(at, std::min(piece, samples.size() - at)), sampleRate);
    }

    QString refusal; // when set, every start fails with it
    int starts = 0;
    int stops = 0;

private:
    Samples m_samples;
    Failed m_failed;
};

} // namespace mivel
