#pragma once

// The sound this computer plays, as 16 kHz mono 16-bit samples: the other side of a call for
// the meeting notes. `PulseSinkMonitor` records the monitor of the sound server's default
// output ("@DEFAULT_MONITOR@", PulseAudio or pipewire-pulse) through libpulse on a thread of its
// own; the server does the resampling and the mixing down to one channel. Everything this
// computer plays is in it, the app's own speech too, so the caller leaves out what it said
// itself. Tests use `FakeSinkMonitor`.

#include <QString>

#include <functional>
#include <memory>
#include <span>

namespace mivel {

class SinkMonitor
{
public:
    static constexpr int kRate = 16000;

    // 16 kHz mono samples as they arrive.
    using Samples = std::function<void(std::span<const qint16> samples)>;
    // The recording runs.
    using Started = std::function<void()>;
    // Why the sound couldn't be recorded or stopped coming, as a sentence in the app's words.
    using Failed = std::function<void(const QString &reason)>;

    virtual ~SinkMonitor() = default;

    // Begins recording without waiting for the sound server: `started` or `failed` comes once,
    // then `samples` (and perhaps `failed`) on the monitor's own thread until `stop`.
    virtual void start(Samples samples, Started started, Failed failed) = 0;
    // Ends the recording; no callback runs after it returns. Never waits for the sound server.
    virtual void stop() = 0;
};

class PulseSinkMonitor final : public SinkMonitor
{
public:
    // `device`: the source recorded, the default output's monitor unless told.
    explicit PulseSinkMonitor(QString device = QStringLiteral("@DEFAULT_MONITOR@"));
    ~PulseSinkMonitor() override;

    void start(Samples samples, Started started, Failed failed) override;
    void stop() override;

private:
    struct Run;
    QString m_device;
    std::shared_ptr<Run> m_run;
};

} // namespace mivel
