#pragma once

#include "ui/appearancesettings.h"

#include <QDBusConnection>
#include <QDBusVariant>

namespace mivel {

// The appearance settings from the desktop's settings portal (org.freedesktop.portal.Settings
// on the session bus): "color-scheme" of "org.freedesktop.appearance", and reduced motion from
// "enable-animations" of "org.gnome.desktop.interface" where the desktop offers it. Read once
// at start and followed through the portal's SettingChanged signal. Without a portal the
// values stay at no preference and full motion; a portal that appears later is read then.
class PortalAppearanceSettings final : public AppearanceSettings
{
    Q_OBJECT
public:
    explicit PortalAppearanceSettings(const QDBusConnection &bus, QObject *parent = nullptr);

    [[nodiscard]] ColorScheme colorScheme() const override { return m_scheme; }
    [[nodiscard]] bool reduceMotion() const override { return m_reduceMotion; }

    // Reads both settings again.
    void refresh();

    // A portal value as sent: Read wraps the value in a second variant, the signal does not;
    // unwraps any depth.
    [[nodiscard]] static QVariant unwrap(const QVariant &value);
    // color-scheme as a number: anything but 1 or 2 is no preference.
    [[nodiscard]] static ColorScheme schemeFrom(const QVariant &value);

private Q_SLOTS:
    void onSettingChanged(const QString &ns, const QString &key, const QDBusVariant &value);

private:
    void follow();
    void read(const QString &ns, const QString &key);
    void apply(const QString &ns, const QString &key, const QVariant &value);
    void setScheme(ColorScheme scheme);
    void setReduceMotion(bool reduce);

    QDBusConnection m_bus;
    ColorScheme m_scheme = ColorScheme::NoPreference;
    bool m_reduceMotion = false;
    bool m_following = false;
};

} // namespace mivel
