#include "support/privatebus.h"

#include <QDBusConnectionInterface>
#include <QFile>

namespace mivel::test {

namespace {

// A session bus without service directories: nothing starts on demand.
constexpr char kIsolatedConfig[] = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=%1</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

} // namespace

PrivateBus::PrivateBus(Activation activation)
{
    QStringList arguments{QStringLiteral("--nofork"), QStringLiteral("--print-address=1")};
    if (activation == Activation::Standard) {
        arguments << QStringLiteral("--session");
    } else {
        QFile config(m_configDir.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return;
        config.write(QString::fromLatin1(kIsolatedConfig).arg(m_configDir.path()).toUtf8());
        config.close();
        arguments << QStringLiteral("--config-file=") + config.fileName();
    }
    m_daemon.start(QStringLiteral("dbus-daemon"), arguments);
    if (!m_daemon.waitForStarted(5000))
        return;
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(5000)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    for (const QString &name : m_names)
        QDBusConnection::disconnectFromBus(name);
    m_daemon.terminate();
    m_daemon.waitForFinished(3000);
}

QDBusConnection PrivateBus::connect(const QString &name)
{
    m_names << name;
    return QDBusConnection::connectToBus(m_address, name);
}

} // namespace mivel::test
