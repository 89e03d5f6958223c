#pragma once

// Follows the desktop's default microphone: `defaultChanged` when another input becomes the
// default (a headset plugged in, the default picked in the sound settings, the default input
// gone), as the sound server tells it (`AudioDevices`; Qt Multimedia's device list doesn't
// follow a change of default). The first answer, and a change of the output alone, say nothing.
// It also tells whether the sound server answers at all (`serverReachable`, `serverChanged`):
// false until its first answer and while it can't be reached. Main thread.

#include "platform/audiodevices.h"

#include <QByteArray>
#include <QObject>

#include <memory>

namespace mivel {

class DefaultInputWatch final : public QObject
{
    Q_OBJECT
public:
    // Starts `devices` and watches it.
    explicit DefaultInputWatch(std::unique_ptr<AudioDevices> devices, QObject *parent = nullptr);
    ~DefaultInputWatch() override;

    // The default input's name as last heard; empty before the first answer.
    [[nodiscard]] QByteArray current() const { return m_current; }
    [[nodiscard]] bool serverReachable() const { return m_reachable; }

Q_SIGNALS:
    void defaultChanged();
    void serverChanged();

private:
    void look();

    std::unique_ptr<AudioDevices> m_devices;
    QByteArray m_current;
    bool m_heard = false;
    bool m_reachable = false;
};

} // namespace mivel
