#pragma once

#include "platform/servicediscovery.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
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
// A publication is one EntryGroupNew entry group holding the service, renamed with
// GetAlternativeServiceName when its name clashes (locally or on the network), made again each
// time the daemon comes back onto the bus; without a daemon it is Failed with a text that says so.
class AvahiServiceDiscovery : public QObject, public ServiceDiscovery
{
    Q_OBJECT
public:
    explicit AvahiServiceDiscovery(QDBusConnection bus, QObject *parent = nullptr);
    ~AvahiServiceDiscovery() override;

    std::unique_ptr<ServiceBrowse> browse(const QString &type, std::function<void(const BrowsedService &)> seen,
                                          std::function<void(const BrowsedService &)> gone = {}) override;
    QCoro::Task<std::optional<ResolvedService>> resolve(BrowsedService service, std::chrono::milliseconds timeout) override;
    std::unique_ptr<ServicePublication> publish(const QString &name, const QString &type, quint16 port, QList<QByteArray> txt,
                                                std::function<void(const PublishedState &)> changed) override;

    // The texts of a publication that failed.
    static QString noDaemonText();
    static QString failedText(const QString &why);

    [[nodiscard]] QDBusConnection bus() const { return m_bus; }
    class Publication;
    void track(const QString &path, Publication *publication);
    void untrack(const QString &path);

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

Q_SIGNALS:
    void daemonAppeared();
    void daemonVanished();

private Q_SLOTS:
    void itemNew(const QDBusMessage &message);
    void resolverAnswer(const QDBusMessage &message);
    void groupStateChanged(const QDBusMessage &message);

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
    QHash<QString, Publication *> m_groups; // entry groups by object path
    QDBusServiceWatcher *m_watcher = nullptr;
};

} // namespace mivel
