#include "platform/avahiservicediscovery.h"

#include "platform/dbuscall.h"
#include "platform/signalwait.h"

#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QHostAddress>

using namespace std::chrono_literals;

namespace mivel {

namespace {

const QString kAvahi = QStringLiteral("org.freedesktop.Avahi");
const QString kServer = QStringLiteral("org.freedesktop.Avahi.Server");
const QString kBrowser = QStringLiteral("org.freedesktop.Avahi.ServiceBrowser");
const QString kResolver = QStringLiteral("org.freedesktop.Avahi.ServiceResolver");
const QString kEntryGroup = QStringLiteral("org.freedesktop.Avahi.EntryGroup");
const QString kCollisionError = QStringLiteral("org.freedesktop.Avahi.CollisionError");
// Entry group states (AvahiEntryGroupState).
constexpr int kGroupEstablished = 2;
constexpr int kGroupCollision = 3;
constexpr int kGroupFailure = 4;
constexpr int kAnyInterface = -1;
constexpr int kAnyProtocol = -1;
constexpr int kIPv4 = 0;
constexpr int kCallMs = 5000;
// Signals held for objects whose path hasn't come back: a daemon that floods them loses the oldest.
constexpr qsizetype kEarlyLimit = 1024;

// What a waiting resolve listens to.
class Answer : public QObject
{
    Q_OBJECT
public:
    std::optional<ResolvedService> resolved;
    bool done = false;
    void finish(std::optional<ResolvedService> value)
    {
        if (done)
            return;
        done = true;
        resolved = std::move(value);
        Q_EMIT finished();
    }
Q_SIGNALS:
    void finished();
};

// An address a caller can reach: a scopeless IPv6 link-local address can't be used.
bool usable(const QString &text)
{
    QHostAddress address;
    if (text.contains(QLatin1Char('%')) || !address.setAddress(text))
        return false;
    if (address.protocol() == QAbstractSocket::IPv6Protocol && address.isLinkLocal())
        return false;
    return true;
}

class AvahiBrowse : public ServiceBrowse
{
public:
    AvahiBrowse(QPointer<AvahiServiceDiscovery> owner, std::shared_ptr<AvahiServiceDiscovery::Pending> pending)
        : m_owner(std::move(owner)), m_pending(std::move(pending)) {}
    ~AvahiBrowse() override
    {
        if (m_owner)
            m_owner->drop(m_pending);
        else
            m_pending->heard = nullptr;
    }

private:
    QPointer<AvahiServiceDiscovery> m_owner;
    std::shared_ptr<AvahiServiceDiscovery::Pending> m_pending;
};

QString pathOf(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusObjectPath>().path();
}

} // namespace

// One entry group with one service: made, renamed on a clash, made again when the daemon returns.
class AvahiServiceDiscovery::Publication : public QObject, public ServicePublication
{
public:
    Publication(AvahiServiceDiscovery *owner, QString name, QString type, quint16 port, QList<QByteArray> txt,
                std::function<void(const PublishedState &)> changed)
        : m_owner(owner), m_name(std::move(name)), m_type(std::move(type)), m_port(port), m_txt(std::move(txt)),
          m_changed(std::move(changed))
    {
        connect(owner, &AvahiServiceDiscovery::daemonAppeared, this, [this] { make(); });
        connect(owner, &AvahiServiceDiscovery::daemonVanished, this, [this] {
            forget();
            tell(PublishedState::Kind::Failed, noDaemonText());
        });
        // Told after the caller holds the publication, as the daemon's own answers are.
        QMetaObject::invokeMethod(this, [this] { make(); }, Qt::QueuedConnection);
    }

    ~Publication() override
    {
        if (!m_path.isEmpty() && m_owner) {
            m_owner->untrack(m_path);
            m_owner->bus().asyncCall(QDBusMessage::createMethodCall(kAvahi, m_path, kEntryGroup, QStringLiteral("Free")), kCallMs);
        }
    }

    void groupState(int state, const QString &error)
    {
        if (state == kGroupEstablished)
            tell(PublishedState::Kind::Announced);
        else if (state == kGroupCollision)
            rename();
        else if (state == kGroupFailure)
            tell(PublishedState::Kind::Failed, failedText(error));
    }

private:
    void tell(PublishedState::Kind kind, const QString &problem = QString())
    {
        PublishedState state{kind, m_name, problem};
        if (state == m_last)
            return;
        m_last = state;
        if (m_changed)
            m_changed(state);
    }

    void forget()
    {
        if (!m_path.isEmpty() && m_owner)
            m_owner->untrack(m_path);
        m_path.clear();
        ++m_round; // answers to calls of an earlier group are not ours any more
    }

    // Calls `method` on the daemon; `answer` hears the reply unless a newer round began.
    void call(const QString &path, const QString &interface, const QString &method, const QVariantList &arguments,
              std::function<void(const QDBusMessage &)> answer)
    {
        if (!m_owner)
            return;
        QDBusMessage message = QDBusMessage::createMethodCall(kAvahi, path, interface, method);
        message.setArguments(arguments);
        auto *watcher = new QDBusPendingCallWatcher(m_owner->bus().asyncCall(message, kCallMs), this);
        const int round = m_round;
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, round, answer](QDBusPendingCallWatcher *w) {
            w->deleteLater();
            if (round == m_round)
                answer(w->reply());
        });
    }

    void make()
    {
        forget();
        if (!m_owner)
            return;
        if (!m_owner->bus().isConnected() || !m_owner->bus().interface()
            || !m_owner->bus().interface()->isServiceRegistered(kAvahi).value()) {
            tell(PublishedState::Kind::Failed, noDaemonText());
            return;
        }
        tell(PublishedState::Kind::Announcing);
        call(QStringLiteral("/"), kServer, QStringLiteral("EntryGroupNew"), {}, [this](const QDBusMessage &reply) {
            const QString path = pathOf(reply);
            if (path.isEmpty()) {
                tell(PublishedState::Kind::Failed, reply.type() == QDBusMessage::ErrorMessage && reply.errorName().startsWith(kAvahi)
                                                       ? failedText(reply.errorMessage())
                                                       : noDaemonText());
                return;
            }
            m_path = path;
            m_owner->track(path, this);
            add();
        });
    }

    void add()
    {
        QDBusArgument txt;
        txt << m_txt;
        call(m_path, kEntryGroup, QStringLiteral("AddService"),
             {kAnyInterface, kAnyProtocol, uint(0), m_name, m_type, QString(), QString(), QVariant::fromValue(ushort(m_port)),
              QVariant::fromValue(txt)},
             [this](const QDBusMessage &reply) {
                 if (reply.type() == QDBusMessage::ErrorMessage) {
                     if (reply.errorName() == kCollisionError)
                         rename();
                     else
                         tell(PublishedState::Kind::Failed, failedText(reply.errorMessage()));
                     return;
                 }
                 call(m_path, kEntryGroup, QStringLiteral("Commit"), {}, [this](const QDBusMessage &committed) {
                     if (committed.type() == QDBusMessage::ErrorMessage)
                         tell(PublishedState::Kind::Failed, failedText(committed.errorMessage()));
                 });
             });
    }

    // Another host (or another program here) holds the name: Avahi's alternative ("Desk #2").
    void rename()
    {
        if (++m_renames > 20) {
            tell(PublishedState::Kind::Failed, failedText(QStringLiteral("every name tried is taken")));
            return;
        }
        call(QStringLiteral("/"), kServer, QStringLiteral("GetAlternativeServiceName"), {m_name}, [this](const QDBusMessage &reply) {
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                tell(PublishedState::Kind::Failed, failedText(reply.errorMessage()));
                return;
            }
            m_name = reply.arguments().first().toString();
            tell(PublishedState::Kind::Announcing);
            call(m_path, kEntryGroup, QStringLiteral("Reset"), {}, [this](const QDBusMessage &) { add(); });
        });
    }

    QPointer<AvahiServiceDiscovery> m_owner;
    QString m_name;
    QString m_type;
    quint16 m_port;
    QList<QByteArray> m_txt;
    std::function<void(const PublishedState &)> m_changed;
    QString m_path;
    int m_round = 0;
    int m_renames = 0;
    std::optional<PublishedState> m_last;
};

AvahiServiceDiscovery::AvahiServiceDiscovery(QDBusConnection bus, QObject *parent) : QObject(parent), m_bus(std::move(bus))
{
    qDBusRegisterMetaType<QList<QByteArray>>();
    // Every path, from the start: see the class comment.
    m_bus.connect(kAvahi, QString(), kBrowser, QStringLiteral("ItemNew"), this, SLOT(itemNew(QDBusMessage)));
    m_bus.connect(kAvahi, QString(), kBrowser, QStringLiteral("ItemRemove"), this, SLOT(itemNew(QDBusMessage)));
    m_bus.connect(kAvahi, QString(), kResolver, QStringLiteral("Found"), this, SLOT(resolverAnswer(QDBusMessage)));
    m_bus.connect(kAvahi, QString(), kResolver, QStringLiteral("Failure"), this, SLOT(resolverAnswer(QDBusMessage)));
    m_bus.connect(kAvahi, QString(), kEntryGroup, QStringLiteral("StateChanged"), this, SLOT(groupStateChanged(QDBusMessage)));
    m_watcher = new QDBusServiceWatcher(kAvahi, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &oldOwner, const QString &newOwner) {
                if (!oldOwner.isEmpty())
                    Q_EMIT daemonVanished();
                if (!newOwner.isEmpty())
                    Q_EMIT daemonAppeared();
            });
}

QString AvahiServiceDiscovery::noDaemonText()
{
    return QStringLiteral("The Avahi daemon isn't running, so nothing on the network can find this computer. "
                          "Start it with “sudo systemctl start avahi-daemon”.");
}

QString AvahiServiceDiscovery::failedText(const QString &why)
{
    return QStringLiteral("The Avahi daemon couldn't announce this computer (%1).").arg(why.isEmpty() ? QStringLiteral("no reason given") : why);
}

void AvahiServiceDiscovery::track(const QString &path, Publication *publication)
{
    m_groups.insert(path, publication);
}

void AvahiServiceDiscovery::untrack(const QString &path)
{
    m_groups.remove(path);
}

void AvahiServiceDiscovery::groupStateChanged(const QDBusMessage &message)
{
    Publication *publication = m_groups.value(message.path());
    const QVariantList a = message.arguments();
    if (!publication || a.size() < 2)
        return;
    publication->groupState(a.at(0).toInt(), a.at(1).toString());
}

std::unique_ptr<ServicePublication> AvahiServiceDiscovery::publish(const QString &name, const QString &type, quint16 port,
                                                                   QList<QByteArray> txt,
                                                                   std::function<void(const PublishedState &)> changed)
{
    return std::make_unique<Publication>(this, name, type, port, std::move(txt), std::move(changed));
}

AvahiServiceDiscovery::~AvahiServiceDiscovery()
{
    const QStringList paths = m_objects.keys();
    for (const QString &path : paths)
        free(path, path.contains(QLatin1String("Resolver")) ? kResolver : kBrowser);
}

void AvahiServiceDiscovery::free(const QString &path, const QString &interface)
{
    m_objects.remove(path);
    m_bus.asyncCall(QDBusMessage::createMethodCall(kAvahi, path, interface, QStringLiteral("Free")), kCallMs);
}

void AvahiServiceDiscovery::drop(const std::shared_ptr<Pending> &pending)
{
    pending->heard = nullptr;
    pending->dropped = true;
    if (!pending->path.isEmpty())
        free(pending->path, pending->path.contains(QLatin1String("Resolver")) ? kResolver : kBrowser);
}

void AvahiServiceDiscovery::hold(const QDBusMessage &message)
{
    if (m_early.size() >= kEarlyLimit)
        m_early.removeFirst();
    m_early << message;
}

void AvahiServiceDiscovery::adopt(const QString &path, const std::shared_ptr<Pending> &pending)
{
    pending->path = path;
    QList<QDBusMessage> mine;
    for (auto it = m_early.begin(); it != m_early.end();) {
        if (it->path() == path) {
            mine << *it;
            it = m_early.erase(it);
        } else {
            ++it;
        }
    }
    if (pending->dropped) {
        free(path, path.contains(QLatin1String("Resolver")) ? kResolver : kBrowser);
        return;
    }
    m_objects.insert(path, pending);
    for (const QDBusMessage &message : mine)
        if (pending->heard)
            pending->heard(message);
}

void AvahiServiceDiscovery::itemNew(const QDBusMessage &message)
{
    const auto it = m_objects.constFind(message.path());
    if (it == m_objects.cend()) {
        hold(message);
        return;
    }
    if (const auto pending = it->lock(); pending && pending->heard)
        pending->heard(message);
}

void AvahiServiceDiscovery::resolverAnswer(const QDBusMessage &message)
{
    itemNew(message);
}

std::unique_ptr<ServiceBrowse> AvahiServiceDiscovery::browse(const QString &type,
                                                             std::function<void(const BrowsedService &)> seen,
                                                             std::function<void(const BrowsedService &)> gone)
{
    auto pending = std::make_shared<Pending>();
    // ItemNew and ItemRemove(i interface, i protocol, s name, s type, s domain, u flags)
    pending->heard = [seen, gone](const QDBusMessage &message) {
        const QVariantList a = message.arguments();
        const bool added = message.member() == QLatin1String("ItemNew");
        if ((!added && message.member() != QLatin1String("ItemRemove")) || a.size() < 6)
            return;
        BrowsedService service;
        service.interfaceIndex = a.at(0).toInt();
        service.protocol = a.at(1).toInt();
        service.name = a.at(2).toString();
        service.type = a.at(3).toString();
        service.domain = a.at(4).toString();
        service.ownHost = (a.at(5).toUInt() & kLocalFlags) != 0;
        if (added)
            seen(service);
        else if (gone)
            gone(service);
    };
    QDBusMessage message = QDBusMessage::createMethodCall(kAvahi, QStringLiteral("/"), kServer, QStringLiteral("ServiceBrowserNew"));
    message.setArguments({kAnyInterface, kAnyProtocol, type, QString(), uint(0)});
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, kCallMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, pending](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QString path = pathOf(w->reply());
        if (!path.isEmpty())
            adopt(path, pending);
        // No daemon, or it refused the type: this browse sees nothing.
    });
    return std::make_unique<AvahiBrowse>(QPointer<AvahiServiceDiscovery>(this), pending);
}

QCoro::Task<std::optional<ResolvedService>> AvahiServiceDiscovery::resolve(BrowsedService service,
                                                                           std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    const QPointer<AvahiServiceDiscovery> self(this);
    // IPv4 first: an address every peer can reach without a scope. Then whatever the host has.
    for (const int protocol : {kIPv4, kAnyProtocol}) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left <= 0ms || !self)
            break;
        if (auto found = co_await resolveOnce(self, service, protocol, left))
            co_return found;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<ResolvedService>> AvahiServiceDiscovery::resolveOnce(QPointer<AvahiServiceDiscovery> self,
                                                                               BrowsedService service, int addressProtocol,
                                                                               std::chrono::milliseconds timeout)
{
    auto answer = std::make_shared<Answer>();
    auto pending = std::make_shared<Pending>();
    std::weak_ptr<Answer> weakAnswer = answer;
    // Found(i interface, i protocol, s name, s type, s domain, s host, i aprotocol, s address, q port,
    // aay txt, u flags) or Failure(s error)
    pending->heard = [weakAnswer](const QDBusMessage &message) {
        const auto answer = weakAnswer.lock();
        if (!answer)
            return;
        const QVariantList a = message.arguments();
        if (message.member() != QLatin1String("Found") || a.size() < 10) {
            answer->finish(std::nullopt);
            return;
        }
        ResolvedService resolved;
        resolved.hostName = a.at(5).toString();
        resolved.address = a.at(7).toString();
        resolved.port = quint16(a.at(8).toUInt());
        const QDBusArgument txt = a.at(9).value<QDBusArgument>();
        if (txt.currentType() == QDBusArgument::ArrayType) {
            txt.beginArray();
            while (!txt.atEnd()) {
                QByteArray item;
                txt >> item;
                resolved.txt << item;
            }
            txt.endArray();
        }
        answer->finish(usable(resolved.address) ? std::optional(resolved) : std::nullopt);
    };
    QDBusMessage message = QDBusMessage::createMethodCall(kAvahi, QStringLiteral("/"), kServer, QStringLiteral("ServiceResolverNew"));
    message.setArguments({service.interfaceIndex, service.protocol, service.name, service.type, service.domain,
                          addressProtocol, uint(0)});
    const QDBusConnection bus = self->m_bus;
    const auto started = std::chrono::steady_clock::now();
    const auto reply = co_await dbus::call(bus, message, timeout);
    if (!self)
        co_return std::nullopt;
    const QString path = reply ? pathOf(*reply) : QString();
    if (path.isEmpty())
        co_return std::nullopt;
    self->adopt(path, pending);
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    if (!answer->done) {
        SignalWait wait(std::max(timeout - spent, 1ms));
        wait.on(answer.get(), &Answer::finished);
        co_await wait;
    }
    if (self)
        self->drop(pending);
    else
        pending->heard = nullptr;
    co_return answer->resolved;
}

} // namespace mivel

#include "avahiservicediscovery.moc"
