#pragma once

#include "platform/desktopsettings.h"

#include <QDBusConnection>

namespace mivel {

class WindowControl;

// DesktopSettings on a Linux desktop: the colour scheme is GSettings'
// org.gnome.desktop.interface color-scheme ("prefer-dark" or "default"; GNOME, the settings
// portal and the toolkits read it), the sound is the default sink of the PulseAudio server
// (PipeWire's too) through pactl, Wi-Fi is NetworkManager's WirelessEnabled on the system bus,
// and the desktop is shown through the window manager (_NET_SHOWING_DESKTOP). Programs are found
// on PATH once, when used, and run through ChildProcess with a time-out.
class LinuxDesktopSettings final : public DesktopSettings
{
public:
    // `network`: the bus NetworkManager is on (the system bus). `windows` (may be null: no
    // desktop to show) must outlive this object.
    LinuxDesktopSettings(QDBusConnection network, WindowControl *windows);

    QCoro::Task<std::expected<bool, QString>> darkMode() override;
    QCoro::Task<std::expected<void, QString>> setDarkMode(bool dark) override;
    QCoro::Task<std::expected<Sound, QString>> sound() override;
    QCoro::Task<std::expected<void, QString>> setVolume(int level) override;
    QCoro::Task<std::expected<void, QString>> setMuted(bool muted) override;
    QCoro::Task<std::expected<bool, QString>> wifiEnabled() override;
    QCoro::Task<std::expected<void, QString>> setWifiEnabled(bool on) override;
    QCoro::Task<std::expected<void, QString>> showDesktop() override;

    // The default sink's sound in pactl's JSON sink list; none when the sink isn't in it.
    [[nodiscard]] static std::optional<Sound> soundOf(const QByteArray &sinksJson, const QString &sinkName);

private:
    QDBusConnection m_network;
    WindowControl *m_windows;
};

} // namespace mivel
