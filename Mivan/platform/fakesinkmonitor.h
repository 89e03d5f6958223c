#pragma once

#include "platform/sinkmonitor.h"

#include <vector>

namespace mivel {

// What this computer plays, as a test plays it, on the test's thread.
class FakeSinkMonitor final : public SinkMonitor
{
public:
    void start(Samples samples, Started started, Failed failed) override
    {
        ++starts;
        if (!refusal.isEmpty()) {
            if (failed)
                failed(refusal);
            return;
        }
        m_samples = std::move(samples);
        m_failed = std::move(failed);
        if (started)
            started();
    }
    void stop() override
    {
        ++stops;
        m_samples = {};
        m_failed = {};
    }

    [[nodiscard]] bool running() const { return static_cast<bool>(m_samples); }

    void play(const std::vector<qint16> &samples, std::size_t chunk = 1600)
    {
        for (std::size_t at = 0; at < samples.size() && m_samples; at += chunk)
            m_samples(std::span<const qint16>(samples).subspan(at, std::min(chunk, samples.size() - at)));
    }
    void breakDown(const QString &reason)
    {
        if (m_failed)
            m_failed(reason);
    }

    QString refusal; // when set, every start fails with it
    int starts = 0;
    int stops = 0;

private:
    Samples m_samples;
    Failed m_failed;
};

} // namespace mivel
