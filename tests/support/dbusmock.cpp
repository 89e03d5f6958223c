#include "support/dbusmock.h"
#include "support/wait.h"

#include <QDBusConnectionInterface>

#include <gtest/gtest.h>

namespace mivel::test {

DbusMock::DbusMock(const PrivateBus &bus, const QString &tmpl, const QString &service, const QString &parameters)
    : m_service(service)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    m_process.setProcessEnvironment(environment);
    QStringList arguments{QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--session"),
                          QStringLiteral("-t"), tmpl};
    if (!parameters.isEmpty())
        arguments << QStringLiteral("-p") << parameters;
    m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
}

DbusMock::~DbusMock()
{
    m_process.terminate();
    m_process.waitForFinished(5000);
}

bool DbusMock::up(QDBusConnection &connection)
{
    return waitUntil([&] { return connection.interface()->isServiceRegistered(m_service).value(); },
                     std::chrono::seconds(10));
}

QString DbusMock::errors()
{
    return QString::fromUtf8(m_process.readAllStandardError());
}

QDBusMessage busCall(QDBusConnection &bus, const QString &service, const QString &path, const QString &interface,
                     const QString &method, const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    const QDBusMessage reply = bus.call(message, QDBus::Block, 10000);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << method.toStdString() << ": " << reply.errorMessage().toStdString();
    return reply;
}

} // namespace mivel::test
