#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace mivel {

// One DNS-SD service instance seen on the local network ("Living Room" of "_hue._tcp").
struct BrowsedService {
    QString name;        // the instance name as advertised
    QString type;        // "_hue._tcp"
    QString domain;      // "local"
    int interfaceIndex = -1;
    int protocol = -1;   // the discovery service's own protocol number, handed back to resolve
    bool ownHost = false; // announced by this computer itself
    bool operator==(const BrowsedService &) const = default;
};

// Where a browsed service lives.
struct ResolvedService {
    QString hostName;   // "hue-bridge.local"
    QString address;    // numeric, IPv4 dotted or IPv6 without a scope
    quint16 port = 0;
    QList<QByteArray> txt;
    bool operator==(const ResolvedService &) const = default;
};

// A running browse for one service type; browsing stops when it is destroyed.
class ServiceBrowse
{
public:
    virtual ~ServiceBrowse() = default;
};

// How a service this computer announces stands.
struct PublishedState {
    enum class Kind {
        Announcing, // handed to the discovery service, not yet confirmed on the network
        Announced,  // on the network under `name`
        Failed,     // not on the network: `problem` says why (it is tried again when the discovery service returns)
    };
    Kind kind = Kind::Announcing;
    QString name;    // the name asked for, or the alternative taken after a clash ("Desk #2")
    QString problem; // Failed: why, in words the user can act on
    bool operator==(const PublishedState &) const = default;
};

// A service this computer announces; withdrawn when destroyed.
class ServicePublication
{
public:
    virtual ~ServicePublication() = default;
};

// DNS-SD (multicast DNS) service discovery. Every service seen while a browse lives is handed to
// its `seen` callback on the main thread, once per interface and protocol it was seen on, and to
// `gone` when it is withdrawn from one of them (it left the network, or its goodbye was heard); a
// browse that fails (no discovery service on this computer) simply sees nothing.
class ServiceDiscovery
{
public:
    virtual ~ServiceDiscovery() = default;

    [[nodiscard]] virtual std::unique_ptr<ServiceBrowse>
    browse(const QString &type, std::function<void(const BrowsedService &)> seen,
           std::function<void(const BrowsedService &)> gone = {}) = 0;

    // The address of a browsed service, an IPv4 address when it has one; nothing when it can't be
    // had within `timeout` (the service left, no answer, no discovery service).
    [[nodiscard]] virtual QCoro::Task<std::optional<ResolvedService>>
    resolve(BrowsedService service, std::chrono::milliseconds timeout) = 0;

    // Announces `name` of `type` ("_mivan-link._tcp") on every interface at `port` with the TXT
    // entries ("mac=…"). `changed` hears each new state on the main thread: a name another host
    // holds is replaced by the discovery service's alternative and announced again; a discovery
    // service that stops (or isn't running) makes the state Failed, and the announcement is made
    // again when it returns.
    [[nodiscard]] virtual std::unique_ptr<ServicePublication> publish(const QString &name, const QString &type, quint16 port,
                                                                      QList<QByteArray> txt,
                                                                      std::function<void(const PublishedState &)> changed) = 0;
};

} // namespace mivel
