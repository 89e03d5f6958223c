#pragma once

#include "platform/audiodevices.h"

namespace mivel {

// Test double: the test sets the default devices' kinds and announces a change.
class FakeAudioDevices final : public AudioDevices
{
    Q_OBJECT
public:
    using AudioDevices::AudioDevices;

    void start() override { m_watching = true; }
    void stop() override { m_watching = false; }
    [[nodiscard]] bool hasSnapshot() const override { return m_snapshot; }
    [[nodiscard]] bool defaultInputIsBluetooth() const override { return m_input; }
    [[nodiscard]] bool defaultOutputIsBluetooth() const override { return m_output; }

    [[nodiscard]] bool watching() const { return m_watching; }
    // Sets the new defaults and announces them, as the audio server would.
    void route(bool inputBluetooth, bool outputBluetooth)
    {
        m_snapshot = true;
        m_input = inputBluetooth;
        m_output = outputBluetooth;
        Q_EMIT defaultDevicesChanged();
    }
    void setSnapshot(bool has, bool inputBluetooth = false, bool outputBluetooth = false)
    {
        m_snapshot = has;
        m_input = inputBluetooth;
        m_output = outputBluetooth;
    }

private:
    bool m_watching = false;
    bool m_snapshot = true;
    bool m_input = false;
    bool m_output = false;
};

} // namespace mivel
