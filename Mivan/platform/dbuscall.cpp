#include "platform/dbuscall.h"

#include <QDBusArgument>
#include <QDBusPendingCall>
#include <QDBusVariant>

#include <QCoro/QCoroDBus>

namespace mivel::dbus {
namespace {

const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

QString describeError(const QDBusMessage &reply)
{
    return reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
}

} // namespace

QCoro::Task<std::expected<QDBusMessage, QString>>
call(QDBusConnection connection, QDBusMessage message, std::chrono::milliseconds timeout)
{
    if (!connection.isConnected())
        co_return std::unexpected(QStringLiteral("not connected to the bus"));
    // The bus library ends the call with an error reply once the time-out passes.
    QDBusPendingCall pending = connection.asyncCall(message, int(timeout.count()));
    const QDBusMessage reply = co_await pending;
    if (reply.type() == QDBusMessage::ErrorMessage)
        co_return std::unexpected(describeError(reply));
    co_return reply;
}

std::expected<QVariant, QString> firstArgument(const QDBusMessage &reply)
{
    const QVariantList args = reply.arguments();
    if (args.isEmpty())
        return std::unexpected(QStringLiteral("%1 answered nothing").arg(reply.member()));
    return args.first();
}

QCoro::Task<std::expected<QVariant, QString>>
property(QDBusConnection connection, QString service, QString path, QString interface, QString name,
         std::chrono::milliseconds timeout)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, kProperties, QStringLiteral("Get"));
    message << interface << name;
    auto reply = co_await call(connection, message, timeout);
    if (!reply)
        co_return std::unexpected(reply.error());
    auto first = firstArgument(*reply);
    if (!first)
        co_return std::unexpected(first.error());
    QVariant value = *first;
    if (value.canConvert<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    co_return value;
}

QCoro::Task<std::expected<QVariantMap, QString>>
allProperties(QDBusConnection connection, QString service, QString path, QString interface,
              std::chrono::milliseconds timeout)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, kProperties, QStringLiteral("GetAll"));
    message << interface;
    auto reply = co_await call(connection, message, timeout);
    if (!reply)
        co_return std::unexpected(reply.error());
    auto first = firstArgument(*reply);
    if (!first)
        co_return std::unexpected(first.error());
    QVariantMap map;
    if (first->canConvert<QDBusArgument>())
        first->value<QDBusArgument>() >> map;
    else
        map = first->toMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it.value().canConvert<QDBusVariant>())
            it.value() = it.value().value<QDBusVariant>().variant();
    }
    co_return map;
}

QCoro::Task<std::expected<void, QString>>
setProperty(QDBusConnection connection, QString service, QString path, QString interface, QString name,
            QVariant value, std::chrono::milliseconds timeout)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, kProperties, QStringLiteral("Set"));
    message << interface << name << QVariant::fromValue(QDBusVariant(value));
    auto reply = co_await call(connection, message, timeout);
    if (!reply)
        co_return std::unexpected(reply.error());
    co_return {};
}

} // namespace mivel::dbus
