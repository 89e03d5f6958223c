#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace mivel::test {

// A desktop panel's org.kde.StatusNotifierWatcher: says whether a host is there and keeps the
// items that register.
class FakeStatusNotifierWatcher : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    explicit FakeStatusNotifierWatcher(bool host)
        : m_host(host)
    {
    }
    // Registers the object and the well-known name on `bus`.
    bool serveOn(QDBusConnection bus)
    {
        return bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                                  QDBusConnection::ExportAllContents)
            && bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    }
    [[nodiscard]] bool hostRegistered() const { return m_host; }
    [[nodiscard]] int protocolVersion() const { return 0; }
    [[nodiscard]] QStringList items() const { return m_items; }
    // The bus name of the item that registered (the sender when it gave a path).
    [[nodiscard]] QString itemService() const { return m_itemService; }

    void setHost(bool host)
    {
        m_host = host;
        if (host)
            Q_EMIT StatusNotifierHostRegistered();
        else
            Q_EMIT StatusNotifierHostUnregistered();
    }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service)
    {
        m_itemService = service.startsWith(QLatin1Char('/')) ? message().service() : service;
        m_items << service;
        Q_EMIT StatusNotifierItemRegistered(service);
    }
    void RegisterStatusNotifierHost(const QString &) {}

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString &service);
    void StatusNotifierItemUnregistered(const QString &service);
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();

private:
    bool m_host;
    QStringList m_items;
    QString m_itemService;
};

// A notification server (org.freedesktop.Notifications) that keeps what it was asked to show;
// with `refuses` it answers Notify with an error.
class FakeNotificationServer : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    bool serveOn(QDBusConnection bus)
    {
        return bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                  QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
            && bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

    struct Shown {
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };
    QList<Shown> shown;
    // What GetCapabilities answers.
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};
    bool refuses = false;

public Q_SLOTS:
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int)
    {
        if (refuses) {
            sendErrorReply(QDBusError::Failed, QStringLiteral("Too many notifications"));
            return 0;
        }
        shown.append({summary, body, actions, hints});
        return uint(100 + shown.size());
    }
    QStringList GetCapabilities() { return capabilities; }

Q_SIGNALS:
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);
};

// The accessibility bus launcher's org.a11y.Status interface.
class FakeAccessibilityBus : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Status")
    Q_PROPERTY(bool IsEnabled READ isEnabled WRITE setEnabled)
public:
    bool serveOn(QDBusConnection bus)
    {
        return bus.registerObject(QStringLiteral("/org/a11y/bus"), this, QDBusConnection::ExportAllProperties)
            && bus.registerService(QStringLiteral("org.a11y.Bus"));
    }
    [[nodiscard]] bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

private:
    bool m_enabled = false;
};

} // namespace mivel::test
