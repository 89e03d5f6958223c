#include "platform/screenlock.h"

#include "platform/dbuscall.h"

namespace mivel {

namespace {

struct Saver {
    const char *service;
    const char *path;
    const char *interface;
};

constexpr Saver kSavers[] = {
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"org.freedesktop.ScreenSaver", "/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver"},
};

} // namespace

QCoro::Task<std::expected<void, QString>> lockScreen(QDBusConnection sessionBus)
{
    QString error = QStringLiteral("No screen saver answers on the session bus.");
    for (const Saver &saver : kSavers) {
        QDBusMessage lock = QDBusMessage::createMethodCall(QLatin1String(saver.service), QLatin1String(saver.path),
                                                           QLatin1String(saver.interface), QStringLiteral("Lock"));
        auto calling = dbus::call(sessionBus, lock, std::chrono::seconds(30));
        const std::expected<QDBusMessage, QString> answer = co_await std::move(calling);
        if (answer)
            co_return std::expected<void, QString>{};
        error = answer.error();
    }
    co_return std::unexpected(error);
}

} // namespace mivel
