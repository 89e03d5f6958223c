#pragma once

#include "platform/desktopsettings.h"

#include <QStringList>

namespace mivel {

// Test double: the settings are plain fields; a name in `failing` ("dark_mode", "volume",
// "mute", "wifi", "show_desktop", "read") makes that change (or every read) fail, and
// `ignoring` makes a change answer success without taking effect.
class FakeDesktopSettings final : public DesktopSettings
{
public:
    bool dark = false;
    Sound soundNow{40, false};
    bool wifi = true;
    int desktopShown = 0;
    QStringList failing;
    QStringList ignoring;
    QStringList calls; // "dark_mode=on", "volume=30", "mute=off", "wifi=off", "show_desktop"

    QCoro::Task<std::expected<bool, QString>> darkMode() override
    {
        if (failing.contains(QStringLiteral("read")))
            co_return std::unexpected(QStringLiteral("can't read"));
        co_return dark;
    }
    QCoro::Task<std::expected<void, QString>> setDarkMode(bool on) override
    {
        co_return change(QStringLiteral("dark_mode"), on ? QStringLiteral("on") : QStringLiteral("off"), [&] { dark = on; });
    }
    QCoro::Task<std::expected<Sound, QString>> sound() override
    {
        if (failing.contains(QStringLiteral("read")))
            co_return std::unexpected(QStringLiteral("can't read"));
        co_return soundNow;
    }
    QCoro::Task<std::expected<void, QString>> setVolume(int level) override
    {
        co_return change(QStringLiteral("volume"), QString::number(level), [&] { soundNow.level = level; });
    }
    QCoro::Task<std::expected<void, QString>> setMuted(bool muted) override
    {
        co_return change(QStringLiteral("mute"), muted ? QStringLiteral("on") : QStringLiteral("off"),
                         [&] { soundNow.muted = muted; });
    }
    QCoro::Task<std::expected<bool, QString>> wifiEnabled() override
    {
        if (failing.contains(QStringLiteral("read")))
            co_return std::unexpected(QStringLiteral("can't read"));
        co_return wifi;
    }
    QCoro::Task<std::expected<void, QString>> setWifiEnabled(bool on) override
    {
        co_return change(QStringLiteral("wifi"), on ? QStringLiteral("on") : QStringLiteral("off"), [&] { wifi = on; });
    }
    QCoro::Task<std::expected<void, QString>> showDesktop() override
    {
        co_return change(QStringLiteral("show_desktop"), QString(), [&] { ++desktopShown; });
    }

private:
    template<class F>
    std::expected<void, QString> change(const QString &name, const QString &value, F apply)
    {
        calls << (value.isEmpty() ? name : name + QLatin1Char('=') + value);
        if (failing.contains(name))
            return std::unexpected(QStringLiteral("%1 refused").arg(name));
        if (!ignoring.contains(name))
            apply();
        return {};
    }
};

} // namespace mivel
