#pragma once

#include "app/summonports.h"
#include "platform/audiodevices.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>

namespace mivel {

class SummonActions;

// Bluetooth headphones make a sound (their case) when they connect or go, which the snap
// listener can take for a double snap. So when whether a Bluetooth device is the default input
// or output changes, snaps are ignored for 8 s; and a snap-started listening that began less than
// 4 s before, in which nothing was said yet, is taken for that false alarm and wound down
// quietly.
class AudioRouteWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kSnapQuiet{8};
    static constexpr std::chrono::seconds kFalseAlarmWindow{4};

    // `devices` and the ports must outlive this object; `actions` may go away first (the watch
    // then does nothing).
    AudioRouteWatch(AudioDevices &devices, SummonActions *actions, SummonPorts ports, QObject *parent = nullptr);

    // The current time; tests replace it.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };

    // Starts watching the default devices; the watch stays for the life of the process.
    void start();

    [[nodiscard]] bool bluetoothWas() const { return m_bluetoothWas; }

    // Runs on every change of the default devices.
    void audioRouteChanged();

private:
    [[nodiscard]] bool bluetoothNow() const;

    AudioDevices &m_devices;
    QPointer<SummonActions> m_actions;
    SummonPorts m_ports;
    bool m_bluetoothWas = false;
    // The devices had not been read yet when the watch was made: the first answer is the state
    // at launch, not a change.
    bool m_baselinePending = false;
    bool m_started = false;
};

} // namespace mivel
