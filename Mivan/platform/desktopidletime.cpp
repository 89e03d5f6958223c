#include "platform/desktopidletime.h"

#include "platform/dbuscall.h"

#include <QDBusMessage>

namespace mivel {
namespace {

using namespace std::chrono_literals;

// Each desktop service answers locally at once or not at all.
constexpr auto kCallTimeout = 500ms;

std::optional<double> millisecondsAnswer(const std::expected<QDBusMessage, QString> &reply)
{
    if (!reply)
        return std::nullopt;
    const auto value = dbus::firstArgument(*reply);
    bool ok = false;
    const qulonglong ms = value ? value->toULongLong(&ok) : 0;
    if (!ok)
        return std::nullopt;
    return double(ms) / 1000.0;
}

} // namespace

DesktopIdleTime::DesktopIdleTime()
    : DesktopIdleTime(QDBusConnection::sessionBus(), QDBusConnection::systemBus())
{
}

DesktopIdleTime::DesktopIdleTime(QDBusConnection sessionBus, QDBusConnection systemBus, std::function<QDateTime()> now)
    : m_session(std::move(sessionBus))
    , m_system(std::move(systemBus))
    , m_now(std::move(now))
{
}

QCoro::Task<std::optional<double>> DesktopIdleTime::secondsSinceInput()
{
    // The answer may come after this object went (its owner quit while the desktop was asked):
    // the question carries its own buses and clock and touches nothing of ours once it waits.
    return ask(m_session, m_system, m_now);
}

QCoro::Task<std::optional<double>> DesktopIdleTime::ask(QDBusConnection session, QDBusConnection system,
                                                        std::function<QDateTime()> now)
{
    if (auto seconds = co_await fromScreenSaver(session))
        co_return seconds;
    if (auto seconds = co_await fromMutter(session))
        co_return seconds;
    co_return co_await fromLogind(system, std::move(now));
}

QCoro::Task<std::optional<double>> DesktopIdleTime::fromScreenSaver(QDBusConnection session)
{
    const auto message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("GetSessionIdleTime"));
    co_return millisecondsAnswer(co_await dbus::call(session, message, kCallTimeout));
}

QCoro::Task<std::optional<double>> DesktopIdleTime::fromMutter(QDBusConnection session)
{
    const auto message = QDBusMessage::createMethodCall(
        QStringLiteral("org.gnome.Mutter.IdleMonitor"), QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
        QStringLiteral("org.gnome.Mutter.IdleMonitor"), QStringLiteral("GetIdletime"));
    co_return millisecondsAnswer(co_await dbus::call(session, message, kCallTimeout));
}

QCoro::Task<std::optional<double>> DesktopIdleTime::fromLogind(QDBusConnection system, std::function<QDateTime()> now)
{
    const QString service = QStringLiteral("org.freedesktop.login1");
    const QString path = QStringLiteral("/org/freedesktop/login1/session/auto");
    const QString interface = QStringLiteral("org.freedesktop.login1.Session");
    const auto idle = co_await dbus::property(system, service, path, interface, QStringLiteral("IdleHint"), kCallTimeout);
    if (!idle)
        co_return std::nullopt;
    if (!idle->toBool())
        co_return 0.0;
    const auto since =
        co_await dbus::property(system, service, path, interface, QStringLiteral("IdleSinceHint"), kCallTimeout);
    bool ok = false;
    const qulonglong sinceMicroseconds = since ? since->toULongLong(&ok) : 0;
    if (!ok || sinceMicroseconds == 0)
        co_return std::nullopt;
    // The hint is wall-clock microseconds since 1970 of the moment the session went idle.
    const double nowSeconds = double(now().toMSecsSinceEpoch()) / 1000.0;
    co_return std::max(0.0, nowSeconds - double(sinceMicroseconds) / 1.0e6);
}

} // namespace mivel
