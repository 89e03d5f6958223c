#include "app/audioroutewatch.h"

#include "app/summonactions.h"

namespace mivel {

AudioRouteWatch::AudioRouteWatch(AudioDevices &devices, SummonActions *actions, SummonPorts ports, QObject *parent)
    : QObject(parent)
    , m_devices(devices)
    , m_actions(actions)
    , m_ports(std::move(ports))
{
    m_baselinePending = !m_devices.hasSnapshot();
    m_bluetoothWas = bluetoothNow();
}

void AudioRouteWatch::start()
{
    if (m_started)
        return;
    m_started = true;
    connect(&m_devices, &AudioDevices::defaultDevicesChanged, this, &AudioRouteWatch::audioRouteChanged);
    m_devices.start();
}

bool AudioRouteWatch::bluetoothNow() const
{
    // The output is only asked when the input is not Bluetooth.
    return m_devices.defaultInputIsBluetooth() || m_devices.defaultOutputIsBluetooth();
}

void AudioRouteWatch::audioRouteChanged()
{
    if (!m_actions)
        return;
    const bool now = bluetoothNow();
    if (m_baselinePending) {
        if (!m_devices.hasSnapshot())
            return;
        m_baselinePending = false;
        m_bluetoothWas = now;
        return;
    }
    if (now == m_bluetoothWas)
        return;

    SummonVoice &voice = *m_ports.voice;
    const QDateTime current = clock();
    voice.setSnapQuietUntil(current.addSecs(kSnapQuiet.count()));
    voice.log(QStringLiteral("snap: headphones connected or went — no snaps for 8 s"));

    const QDateTime wokeAt = m_actions->snapWokeAt();
    const bool justAfterSnap = wokeAt.isValid() && wokeAt.msecsTo(current) < kFalseAlarmWindow.count() * 1000;
    if (justAfterSnap && voice.listening() && voice.heardWords().isEmpty()) {
        voice.log(QStringLiteral("headphones %1 just after a snap, nothing said — their case, not a snap: stopping quietly")
                      .arg(now ? QStringLiteral("connected") : QStringLiteral("went")));
        voice.setOnFirstWords({});
        voice.stopDictation();
        voice.stopSpeaking();
        voice.hideSnapCue();
        // A conversation with turns keeps the panel on screen.
        if (m_actions->snapShowedPanel() && !m_ports.chat->hasTurns())
            m_ports.panel->hide();
    }
    m_bluetoothWas = now;
}

} // namespace mivel
