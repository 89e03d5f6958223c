#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <expected>

namespace mivel {

// The desktop settings the agent may change for the user: the colour scheme, the sound output's
// level and mute, Wi-Fi's radio and the shown desktop. Every answer is read from the system
// itself (nothing is cached); an error is a sentence for the user that says what failed.
class DesktopSettings
{
public:
    virtual ~DesktopSettings() = default;

    struct Sound {
        int level = 0; // 0-100 (the loudest channel of the default output)
        bool muted = false;
        bool operator==(const Sound &) const = default;
    };

    [[nodiscard]] virtual QCoro::Task<std::expected<bool, QString>> darkMode() = 0;
    [[nodiscard]] virtual QCoro::Task<std::expected<void, QString>> setDarkMode(bool dark) = 0;
    [[nodiscard]] virtual QCoro::Task<std::expected<Sound, QString>> sound() = 0;
    // `level` 0-100; the mute is left as it is.
    [[nodiscard]] virtual QCoro::Task<std::expected<void, QString>> setVolume(int level) = 0;
    [[nodiscard]] virtual QCoro::Task<std::expected<void, QString>> setMuted(bool muted) = 0;
    [[nodiscard]] virtual QCoro::Task<std::expected<bool, QString>> wifiEnabled() = 0;
    [[nodiscard]] virtual QCoro::Task<std::expected<void, QString>> setWifiEnabled(bool on) = 0;
    // Hides every window to show the desktop (the window manager's "show desktop").
    [[nodiscard]] virtual QCoro::Task<std::expected<void, QString>> showDesktop() = 0;
};

} // namespace mivel
