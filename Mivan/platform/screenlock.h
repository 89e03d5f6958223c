#pragma once

// Locking the screen through the desktop's screen saver over D-Bus: org.freedesktop.ScreenSaver's
// Lock at /org/freedesktop/ScreenSaver, then at /ScreenSaver (where KDE and xscreensaver's
// bridges answer), then GNOME's org.gnome.ScreenSaver. The first that takes the call locks.

#include <QDBusConnection>
#include <QString>

#include <QCoro/QCoroTask>

#include <expected>

namespace mivel {

// Done when a screen saver took the call; else the last D-Bus error, for the log.
[[nodiscard]] QCoro::Task<std::expected<void, QString>> lockScreen(QDBusConnection sessionBus);

} // namespace mivel
