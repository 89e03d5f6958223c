#pragma once

#include <QByteArray>
#include <QObject>

namespace mivel {

// Watches the system's default audio input and output devices and tells whether either is a
// Bluetooth device. The answers are a snapshot kept up to date in the background, so reading
// them never waits on the audio server.
class AudioDevices : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Begins watching; harmless when already watching. Failures leave both answers false.
    virtual void start() = 0;
    virtual void stop() = 0;

    // False until the first snapshot arrives, and while the audio server can't be reached.
    [[nodiscard]] virtual bool hasSnapshot() const = 0;
    [[nodiscard]] virtual bool defaultInputIsBluetooth() const = 0;
    [[nodiscard]] virtual bool defaultOutputIsBluetooth() const = 0;
    // The default input's name as the server calls it; empty while unknown.
    [[nodiscard]] virtual QByteArray defaultInputName() const { return {}; }

Q_SIGNALS:
    // On the main thread, whenever the default input or output device (or what we know of it)
    // changed, including when the first snapshot arrives.
    void defaultDevicesChanged();
};

} // namespace mivel
