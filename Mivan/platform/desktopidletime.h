#pragma once

#include "platform/idletime.h"

#include <QDBusConnection>
#include <QDateTime>

#include <functional>

namespace mivel {

// Idle time from the desktop over D-Bus, asking in this order and taking the first answer:
// 1. org.freedesktop.ScreenSaver GetSessionIdleTime on the session bus (KDE Plasma; read as
//    milliseconds, the unit Plasma answers in);
// 2. org.gnome.Mutter.IdleMonitor GetIdletime on the session bus (GNOME; milliseconds);
// 3. logind's session on the system bus: IdleHint and IdleSinceHint (any desktop that tells
//    logind; no idle hint means the user is active).
class DesktopIdleTime : public IdleTime
{
public:
    DesktopIdleTime();
    // For tests: other buses, and another clock for logind's hint.
    DesktopIdleTime(QDBusConnection sessionBus, QDBusConnection systemBus,
                    std::function<QDateTime()> now = &QDateTime::currentDateTimeUtc);

    QCoro::Task<std::optional<double>> secondsSinceInput() override;

private:
    static QCoro::Task<std::optional<double>> ask(QDBusConnection session, QDBusConnection system,
                                                  std::function<QDateTime()> now);
    static QCoro::Task<std::optional<double>> fromScreenSaver(QDBusConnection session);
    static QCoro::Task<std::optional<double>> fromMutter(QDBusConnection session);
    static QCoro::Task<std::optional<double>> fromLogind(QDBusConnection system, std::function<QDateTime()> now);

    QDBusConnection m_session;
    QDBusConnection m_system;
    std::function<QDateTime()> m_now;
};

} // namespace mivel
