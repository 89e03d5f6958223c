#pragma once

#include "platform/servicediscovery.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <memory>

namespace mivel {

// DNS-SD through the Avahi daemon over D-Bus (the system bus on a desktop): one
// ServiceBrowserNew per browse, one ServiceResolverNew per resolve, asked for IPv4 first and for
// any protocol after. The daemon starts sending a new object's signals before the caller knows
// its path, so signals are listened to for every path from the start and held until their
// object's path is known. Services announced by this computer (Avahi's LOCAL or OUR_OWN flag)
// come with `ownHost`. Without a daemon a browse sees nothing and a resolve gives nothing.
class AvahiServiceDiscovery : public QObject, public ServiceDiscovery
{
    Q_OBJECT
public:
    explicit AvahiServiceDiscovery(QDBusConnection bus, QObject *parent = nullptr);
    ~AvahiServiceDiscovery() override;

    std::unique_ptr<ServiceBrowse> browse(const QString &type, std::function<void(const BrowsedService &)> seen) override;
    QCoro::Task<std::optional<ResolvedService>> resolve(BrowsedService service, std::chrono::milliseconds timeout) override;

    // Avahi's lookup result flags of a browsed item that mean "this computer's own".
    static constexpr uint kLocalFlags = 8u | 16u; // AVAHI_LOOKUP_RESULT_LOCAL | AVAHI_LOOKUP_RESULT_OUR_OWN

    // One browser or resolver object of the daemon, as its caller and the signals share it.
    struct Pending {
        QString path;        // empty until the daemon's answer names it
        bool dropped = false; // its caller is gone: free the object as soon as its path is known
        std::function<void(const QDBusMessage &)> heard;
    };
    // Frees the daemon's object of a pending whose caller is gone.
    void drop(const std::shared_ptr<Pending> &pending);

private Q_SLOTS:
    void itemNew(const QDBusMessage &message);
    void resolverAnswer(const QDBusMessage &message);

private:
    static QCoro::Task<std::optional<ResolvedService>> resolveOnce(QPointer<AvahiServiceDiscovery> self, BrowsedService service,
                                                                   int addressProtocol, std::chrono::milliseconds timeout);
    // The daemon named the object of `pending`: signals held for it are heard now.
    void adopt(const QString &path, const std::shared_ptr<Pending> &pending);
    void hold(const QDBusMessage &message);
    void free(const QString &path, const QString &interface);

    QDBusConnection m_bus;
    QHash<QString, std::weak_ptr<Pending>> m_objects; // by object path
    QList<QDBusMessage> m_early; // signals of objects whose path hasn't come back yet
};

} // namespace mivel
