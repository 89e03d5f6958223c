#pragma once

// The computer calling the phones it finds: a browse for "_mivan-phone._tcp", each phone seen
// resolved to its address, port and TXT (PhoneAdvert), and a dial pass that calls every phone the
// computer wants (wantsToDial), not already being called and not held back by its back-off. A call
// resolves the phone afresh (a phone that no longer answers leaves the list until it is seen
// again), connects within 8 s and hands the connection to the link's handshake and session; a
// failed call or handshake lengthens the phone's back-off (1, 2, 4, 8, 16, then 30 s), a session
// that got going clears it. Passes run when a phone is seen, when a pairing offer opens, after
// every call and every 5 s. A phone found at one of this computer's own addresses is called at
// 127.0.0.1; a link-local IPv6 address is called with its interface's scope.
//
// Used on the main thread; stopping cancels every call.

#include "phone/phoneadvert.h"
#include "platform/servicediscovery.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

class QTcpSocket;

namespace mivel::phone {

// A phone's failed calls in a row and the instant before which it isn't called again.
struct LinkBackoff {
    qint64 failures = 0;
    QDateTime until;
    // The wait after `failures` failures: 0, then 1, 2, 4, 8, 16 s, and 30 s from the sixth on.
    [[nodiscard]] static std::chrono::seconds delay(qint64 failures);
    friend bool operator==(const LinkBackoff &, const LinkBackoff &) = default;
};

class PhoneDialer : public QObject
{
    Q_OBJECT
public:
    struct Parts {
        ServiceDiscovery &discovery;
        // Whether the computer calls a phone that announces this (wantsToDial with the link's state).
        std::function<bool(const PhoneAdvert &)> wanted;
        // Runs the handshake and session on a connected socket (the dialer gives it up); true when
        // the phone paired or held a session.
        std::function<QCoro::Task<bool>(QTcpSocket *)> serve;
        std::function<void(const QString &)> log;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
        std::chrono::milliseconds dialLimit = std::chrono::seconds(8);
        std::chrono::milliseconds resolveLimit = std::chrono::seconds(5);
        std::chrono::milliseconds redialEvery = std::chrono::seconds(5);
        // This computer's link identity, which a phone's "mac" names when it asks for this one.
        std::function<QUuid()> macID;
    };

    explicit PhoneDialer(Parts parts, QObject *parent = nullptr);
    ~PhoneDialer() override;

    // Browses (again, when the discovery service came back) and starts the redial loop.
    void start();
    // Stops browsing and the loop and hangs up every call; the back-off stays.
    void stop();
    // One dial pass.
    void dialPass();
    // A pairing offer opened: every phone may be called at once.
    void clearBackoff();

    [[nodiscard]] std::optional<LinkBackoff> backoff(const QString &name) const;
    [[nodiscard]] bool calling(const QString &name) const { return m_dialing.contains(name); }
    [[nodiscard]] QStringList nearby() const { return m_nearby.keys(); }

private:
    struct Nearby {
        BrowsedService service;
        PhoneAdvert advert;
    };
    void seen(const BrowsedService &service);
    // The phone's announcement withdrawn on one interface and protocol: once it is withdrawn from
    // every one it was seen on, it leaves the list (a session with it goes on), so that seeing it
    // again counts as its appearing.
    void gone(const BrowsedService &service);
    QCoro::Task<void> resolveSeen(BrowsedService service);
    // Takes a phone's fresh announcement: a new listener tag, a phone that appeared or one that
    // turned pairing on or off is called again at once (its back-off and stale call dropped).
    void take(const QString &name, const BrowsedService &service, const PhoneAdvert &advert);
    QString describe(const QString &name, const Nearby &nearby) const;
    QCoro::Task<void> call(QString name);
    QCoro::Task<bool> dial(QString host, quint16 port, QString name, bool again);

    Parts m_parts;
    std::unique_ptr<ServiceBrowse> m_browse;
    QTimer m_redial;
    QMap<QString, Nearby> m_nearby;
    QHash<QString, QString> m_tags;
    QHash<QString, QSet<std::pair<int, int>>> m_seenOn; // interface and protocol of each announcement
    QHash<QString, LinkBackoff> m_backoff;
    QSet<QString> m_dialing;
    QHash<QString, QPointer<QTcpSocket>> m_sessions;
    bool m_running = false;
    // Bumped by every stop, so calls from before it end without bookkeeping of their own.
    quint64 m_generation = 0;
};

// Whether `host` (numeric, maybe with a "%zone") is one of this computer's interface addresses.
[[nodiscard]] bool isOwnAddress(const QString &host);

} // namespace mivel::phone
