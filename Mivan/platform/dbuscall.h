#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <chrono>
#include <expected>

// Awaited D-Bus calls with their time-out next to them. The error text says what failed, for the
// log; callers turn it into their own words for the user.
namespace mivel::dbus {

using namespace std::chrono_literals;

// One method call. Errors: the D-Bus error (its name and message), including the time-out.
[[nodiscard]] QCoro::Task<std::expected<QDBusMessage, QString>>
call(QDBusConnection connection, QDBusMessage message, std::chrono::milliseconds timeout);

// org.freedesktop.DBus.Properties.Get, unwrapped from its variant.
[[nodiscard]] QCoro::Task<std::expected<QVariant, QString>>
property(QDBusConnection connection, QString service, QString path, QString interface, QString name,
         std::chrono::milliseconds timeout);

// org.freedesktop.DBus.Properties.GetAll.
[[nodiscard]] QCoro::Task<std::expected<QVariantMap, QString>>
allProperties(QDBusConnection connection, QString service, QString path, QString interface,
              std::chrono::milliseconds timeout);

// org.freedesktop.DBus.Properties.Set.
[[nodiscard]] QCoro::Task<std::expected<void, QString>>
setProperty(QDBusConnection connection, QString service, QString path, QString interface, QString name,
            QVariant value, std::chrono::milliseconds timeout);

// The first argument of a reply, or an error naming the reply that lacked it.
[[nodiscard]] std::expected<QVariant, QString> firstArgument(const QDBusMessage &reply);

} // namespace mivel::dbus
