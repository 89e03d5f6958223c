#pragma once

// The switch for the computer's alerts in Settings › Suggestions. It starts from what is
// stored ("mac.alerts": on when unset or not a Boolean) and writes a Boolean only when the user
// flips it; the monitor reads the key after every sample, so a flip applies from the next one.

#include <QObject>

namespace mivel {

class SettingsStore;

// Whether the computer's alerts are on: "mac.alerts" when it holds a Boolean, else on.
[[nodiscard]] bool macAlertsEnabled(const SettingsStore &settings);

class MacAlertSettings final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool on READ on WRITE setOn NOTIFY onChanged)

public:
    MacAlertSettings(SettingsStore &settings, QObject *parent = nullptr);

    [[nodiscard]] bool on() const { return m_on; }
    void setOn(bool on);

signals:
    void onChanged();

private:
    SettingsStore &m_settings;
    bool m_on;
};

} // namespace mivel
