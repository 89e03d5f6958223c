#pragma once

#include "platform/audiodevices.h"

#include <QByteArray>
#include <QTimer>

#include <chrono>

struct pa_threaded_mainloop;
struct pa_context;

namespace mivel {

// The default sink (output) and source (input) of the PulseAudio server, which PipeWire's
// pipewire-pulse serves as well. A device is Bluetooth when its "device.bus" property is
// "bluetooth" (or "device.api" is "bluez5", as PipeWire marks its Bluetooth nodes); the monitor
// of a sink is not an input device. Talks to the server on libpulse's own thread and posts
// snapshots to the main thread; reconnects with back-off when the server goes away.
class PulseAudioDevices final : public AudioDevices
{
    Q_OBJECT
public:
    // `server` is a libpulse server string; empty means the default (PULSE_SERVER or the
    // session's server).
    explicit PulseAudioDevices(QByteArray server = {}, QObject *parent = nullptr);
    ~PulseAudioDevices() override;

    void start() override;
    void stop() override;
    [[nodiscard]] bool hasSnapshot() const override { return m_snapshot.known; }
    [[nodiscard]] bool defaultInputIsBluetooth() const override { return m_snapshot.inputBluetooth; }
    [[nodiscard]] bool defaultOutputIsBluetooth() const override { return m_snapshot.outputBluetooth; }
    [[nodiscard]] QByteArray defaultInputName() const override { return m_snapshot.sourceName; }

    // Whether a device with these properties counts as Bluetooth.
    [[nodiscard]] static bool isBluetooth(const QByteArray &bus, const QByteArray &api);

    // The shortest wait before reconnecting; doubles up to a minute.
    static constexpr std::chrono::milliseconds kFirstRetry{2000};
    static constexpr std::chrono::milliseconds kLongestRetry{60000};

    struct Snapshot {
        bool known = false;
        QByteArray sinkName;
        QByteArray sourceName;
        bool outputBluetooth = false;
        bool inputBluetooth = false;
        bool operator==(const Snapshot &) const = default;
    };

    // Called from libpulse's thread (public for its C callbacks).
    struct Worker;

private:
    void connectServer();
    void teardown();
    void applySnapshot(const Snapshot &snapshot); // main thread
    void serverLost();                            // main thread

    QByteArray m_server;
    bool m_watching = false;
    Snapshot m_snapshot;
    QTimer m_retry;
    std::chrono::milliseconds m_retryDelay = kFirstRetry;
    Worker *m_worker = nullptr;
};

} // namespace mivel
