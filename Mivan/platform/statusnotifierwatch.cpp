#include "platform/statusnotifierwatch.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace mivel {
namespace {

constexpr auto kService = "org.kde.StatusNotifierWatcher";
constexpr auto kPath = "/StatusNotifierWatcher";
constexpr auto kInterface = "org.kde.StatusNotifierWatcher";
// A watcher that does not answer within this time counts as no host.
constexpr int kCallTimeoutMs = 2000;

} // namespace

StatusNotifierWatch::StatusNotifierWatch(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    m_serviceWatcher = new QDBusServiceWatcher(QLatin1String(kService), m_bus,
                                               QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_serviceWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) {
                if (newOwner.isEmpty())
                    setRegistered(false);
                else
                    refresh();
            });
    m_bus.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                  QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(onHostRegistered()));
    m_bus.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                  QStringLiteral("StatusNotifierHostUnregistered"), this, SLOT(onHostUnregistered()));
    refresh();
}

void StatusNotifierWatch::refresh()
{
    if (!m_bus.isConnected()) {
        m_known = true;
        setRegistered(false);
        Q_EMIT answered();
        return;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QLatin1String(kInterface) << QStringLiteral("IsStatusNotifierHostRegistered");
    auto *call = new QDBusPendingCallWatcher(m_bus.asyncCall(get, kCallTimeoutMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        // No watcher, an error or a time-out all mean nothing shows status icons.
        const bool registered = !reply.isError() && reply.value().variant().toBool();
        m_known = true;
        setRegistered(registered);
        Q_EMIT answered();
    });
}

void StatusNotifierWatch::onHostRegistered()
{
    setRegistered(true);
}

void StatusNotifierWatch::onHostUnregistered()
{
    // Another host may still be there; the watcher's property tells.
    refresh();
}

void StatusNotifierWatch::setRegistered(bool registered)
{
    if (registered == m_registered)
        return;
    m_registered = registered;
    Q_EMIT hostRegisteredChanged(registered);
}

} // namespace mivel
