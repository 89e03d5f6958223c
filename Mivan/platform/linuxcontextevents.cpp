#include "platform/linuxcontextevents.h"

#include "platform/dbuscall.h"
#include "platform/sessionwatch.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QGuiApplication>
#include <QScreen>

namespace mivel {
namespace {

const QString kNetworkManager = QStringLiteral("org.freedesktop.NetworkManager");
const QString kNetworkPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kActive = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
const QString kAccessPoint = QStringLiteral("org.freedesktop.NetworkManager.AccessPoint");
const QString kUPower = QStringLiteral("org.freedesktop.UPower");
const QString kUPowerPath = QStringLiteral("/org/freedesktop/UPower");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kWireless = QStringLiteral("802-11-wireless");
constexpr uint kActivated = 2; // NM_ACTIVE_CONNECTION_STATE_ACTIVATED

QList<QDBusObjectPath> objectPaths(const QVariant &value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QList<QDBusObjectPath>>(value.value<QDBusArgument>());
    return value.value<QList<QDBusObjectPath>>();
}

QDBusObjectPath objectPath(const QVariant &value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QDBusObjectPath>(value.value<QDBusArgument>());
    return value.value<QDBusObjectPath>();
}

} // namespace

LinuxContextEvents::LinuxContextEvents(QDBusConnection systemBus, std::unique_ptr<SessionWatch> session,
                                       bool watchScreens, QObject *parent)
    : ContextEvents(parent)
    , m_system(std::move(systemBus))
    , m_session(std::move(session))
    , m_watchScreens(watchScreens)
{
}

LinuxContextEvents::~LinuxContextEvents() = default;

void LinuxContextEvents::observe()
{
    if (m_session) {
        connect(m_session.get(), &SessionWatch::lockedChanged, this, [this](bool locked) {
            tell(ContextEvent{locked ? ContextEvent::Kind::ScreenLocked : ContextEvent::Kind::ScreenUnlocked, {}});
        });
        connect(m_session.get(), &SessionWatch::sleepingChanged, this, [this](bool sleeping) {
            const bool woke = m_sleeping && !sleeping;
            m_sleeping = sleeping;
            if (woke)
                tell(ContextEvent{ContextEvent::Kind::Wake, {}});
        });
        m_session->start();
    }

    m_system.connect(kNetworkManager, kNetworkPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                     SLOT(networkPropertiesChanged(QString, QVariantMap, QStringList)));
    // Older NetworkManager releases (and their stand-ins) announce on their own interface.
    m_system.connect(kNetworkManager, kNetworkPath, kNetworkManager, QStringLiteral("PropertiesChanged"), this,
                     SLOT(legacyNetworkPropertiesChanged(QVariantMap)));
    m_system.connect(kNetworkManager, kNetworkPath, kNetworkManager, QStringLiteral("StateChanged"), this,
                     SLOT(networkChanged()));
    m_system.connect(kNetworkManager, QString(), kActive, QStringLiteral("StateChanged"), this, SLOT(networkChanged()));
    m_system.connect(kUPower, kUPowerPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                     SLOT(powerPropertiesChanged(QString, QVariantMap, QStringList)));

    if (m_watchScreens && qGuiApp) {
        m_screens = int(QGuiApplication::screens().size());
        connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
            ++m_screens;
            tell(ContextEvent{ContextEvent::Kind::DisplayConnected, screen ? screen->name() : QString()});
        });
        connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this](QScreen *screen) {
            m_screens = std::max(0, m_screens - 1);
            tell(ContextEvent{ContextEvent::Kind::DisplayDisconnected, screen ? screen->name() : QString()});
        });
    }

    readWifi(this, ++m_wifiGeneration);
    readPower(this);
}

void LinuxContextEvents::networkChanged()
{
    readWifi(this, ++m_wifiGeneration);
}

void LinuxContextEvents::networkPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                                  const QStringList &invalidated)
{
    if (interface == kNetworkManager
        && (changed.contains(QStringLiteral("ActiveConnections")) || changed.contains(QStringLiteral("State"))
            || invalidated.contains(QStringLiteral("ActiveConnections"))))
        networkChanged();
}

void LinuxContextEvents::legacyNetworkPropertiesChanged(const QVariantMap &changed)
{
    if (changed.contains(QStringLiteral("ActiveConnections")) || changed.contains(QStringLiteral("State")))
        networkChanged();
}

void LinuxContextEvents::powerPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                                const QStringList &invalidated)
{
    if (interface != kUPower)
        return;
    const auto found = changed.constFind(QStringLiteral("OnBattery"));
    if (found != changed.constEnd() && found->typeId() == QMetaType::Bool) {
        setOnBattery(found->toBool());
        Q_EMIT read();
    } else if (found != changed.constEnd() || invalidated.contains(QStringLiteral("OnBattery"))) {
        readPower(this);
    }
}

void LinuxContextEvents::setWifi(const QSet<QString> &now)
{
    const QSet<QString> before = m_wifi;
    const bool known = m_wifiKnown;
    m_wifi = now;
    m_wifiKnown = true;
    if (!known)
        return;
    QStringList left(before.begin(), before.end());
    QStringList joined(now.begin(), now.end());
    left.sort();
    joined.sort();
    for (const QString &name : std::as_const(left))
        if (!now.contains(name))
            tell(ContextEvent{ContextEvent::Kind::WifiLeft, name});
    for (const QString &name : std::as_const(joined))
        if (!before.contains(name))
            tell(ContextEvent{ContextEvent::Kind::WifiJoined, name});
}

void LinuxContextEvents::setOnBattery(bool onBattery)
{
    const std::optional<bool> before = m_onBattery;
    m_onBattery = onBattery;
    if (!before || *before == onBattery)
        return;
    tell(ContextEvent{onBattery ? ContextEvent::Kind::OnBattery : ContextEvent::Kind::PowerConnected, {}});
}

QCoro::Task<void> LinuxContextEvents::readWifi(QPointer<LinuxContextEvents> self, quint64 generation)
{
    if (!self)
        co_return;
    const QDBusConnection bus = self->m_system;
    const auto active = co_await dbus::property(bus, kNetworkManager, kNetworkPath, kNetworkManager,
                                                QStringLiteral("ActiveConnections"), kCallTimeout);
    if (!active) {
        // No NetworkManager (or it didn't answer): nothing is known, nothing is told.
        if (self)
            Q_EMIT self->read();
        co_return;
    }
    QSet<QString> names;
    for (const QDBusObjectPath &path : objectPaths(*active)) {
        const auto properties = co_await dbus::allProperties(bus, kNetworkManager, path.path(), kActive, kCallTimeout);
        if (!properties)
            continue;
        if (properties->value(QStringLiteral("Type")).toString() != kWireless
            || properties->value(QStringLiteral("State")).toUInt() != kActivated)
            continue;
        const QDBusObjectPath point = objectPath(properties->value(QStringLiteral("SpecificObject")));
        if (point.path().isEmpty() || point.path() == QLatin1String("/"))
            continue;
        const auto ssid = co_await dbus::property(bus, kNetworkManager, point.path(), kAccessPoint,
                                                  QStringLiteral("Ssid"), kCallTimeout);
        if (!ssid)
            continue;
        const QString name = QString::fromUtf8(ssid->toByteArray());
        if (!name.isEmpty())
            names.insert(name);
    }
    // A later read started meanwhile knows better.
    if (!self || generation != self->m_wifiGeneration)
        co_return;
    self->setWifi(names);
    Q_EMIT self->read();
}

QCoro::Task<void> LinuxContextEvents::readPower(QPointer<LinuxContextEvents> self)
{
    if (!self)
        co_return;
    const auto onBattery = co_await dbus::property(self->m_system, kUPower, kUPowerPath, kUPower,
                                                   QStringLiteral("OnBattery"), kCallTimeout);
    if (!self)
        co_return;
    if (onBattery && onBattery->typeId() == QMetaType::Bool)
        self->setOnBattery(onBattery->toBool());
    Q_EMIT self->read();
}

} // namespace mivel
