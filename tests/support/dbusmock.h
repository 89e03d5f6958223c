#pragma once

// python3-dbusmock templates on a test's private bus, and the checked method call the tests
// drive them with.

#include "support/privatebus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QString>
#include <QVariantList>

namespace mivel::test {

// One dbusmock template serving on a private bus (`-p parameters` when given); ended with the
// object.
class DbusMock
{
public:
    DbusMock(const PrivateBus &bus, const QString &tmpl, const QString &service, const QString &parameters = {});
    ~DbusMock();
    DbusMock(const DbusMock &) = delete;
    DbusMock &operator=(const DbusMock &) = delete;

    // Waits (10 s at most) for the service's name on the bus.
    bool up(QDBusConnection &connection);
    QString errors();

private:
    QProcess m_process;
    QString m_service;
};

// A method call on `bus` that must be answered (a test failure otherwise); the reply.
QDBusMessage busCall(QDBusConnection &bus, const QString &service, const QString &path, const QString &interface,
                     const QString &method, const QVariantList &arguments = {});

} // namespace mivel::test
