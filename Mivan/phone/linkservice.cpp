#include "phone/linkservice.h"

#include "app/crypto.h"
#include "app/privatelog.h"
#include "app/settingsstore.h"
#include "platform/signalwait.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTime>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace mivel::phone {

namespace {

QString shortID(const QUuid &id)
{
    return keyAccount(id).left(8);
}

QString caseName(LinkError error)
{
    switch (error) {
    case LinkError::tooLarge:
        return QStringLiteral("tooLarge");
    case LinkError::badFrame:
        return QStringLiteral("badFrame");
    case LinkError::unreadable:
        return QStringLiteral("unreadable");
    default:
        return QString();
    }
}

// Keep-alive probes after 10 s of silence, every 5 s, 3 of them: a phone gone from the network
// ends its session within about 25 s.
void keepAlive(QTcpSocket *socket)
{
    const qintptr fd = socket->socketDescriptor();
    if (fd < 0)
        return;
    const int on = 1, idle = 10, interval = 5, count = 3;
    ::setsockopt(int(fd), SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

} // namespace

QString describeLinkFailure(const LinkFailure &failure)
{
    if (const auto *error = std::get_if<LinkError>(&failure.what)) {
        switch (*error) {
        case LinkError::closed:
            return QStringLiteral("closed by the phone");
        case LinkError::refused:
            return QStringLiteral("refused (a phone this computer doesn't know, no code showing, or another version)");
        case LinkError::timeout:
            return QStringLiteral("timed out (the phone picked up and said nothing for 10 s — its app asleep?)");
        case LinkError::wrongKey:
            return QStringLiteral("wrong key");
        case LinkError::wrongCode:
            return QStringLiteral("wrong pairing code");
        case LinkError::tooLarge:
        case LinkError::badFrame:
        case LinkError::unreadable:
            return QStringLiteral("garbled (") + caseName(*error) + QLatin1Char(')');
        }
    }
    if (const auto *network = std::get_if<NetworkFailure>(&failure.what))
        return QStringLiteral("connection failed (") + network->text + QLatin1Char(')');
    return failure.message();
}

bool linkEnabled(const SettingsStore &settings)
{
    return settings.storedBool(QString::fromLatin1(kLinkEnabledKey), true);
}

struct LinkService::Served {
    std::shared_ptr<SocketConnection> connection;
    std::optional<QUuid> device; // once the handshake named a paired phone
    bool holdsPairing = false;   // this handshake is the one pairing handshake allowed at a time
    QByteArray newKey;           // the key a pairing phone gets in its Welcome
    std::optional<PairedPhone> kept; // the pairing phone, kept before its Welcome goes out
    bool refused = false;        // the pairing phone couldn't be kept (the reason is logged)
    bool reasonLogged = false;   // why it was turned away is in the log already
    std::shared_ptr<LinkChannel> channel; // while its session runs
};

struct LinkService::HealthWaiter {
    std::optional<HealthAsk> outcome; // set by the release
    QTimer released;                  // fires once released
};

QString describeHealthAsk(HealthAsk outcome, std::chrono::milliseconds limit)
{
    switch (outcome) {
    case HealthAsk::arrived:
        return {};
    case HealthAsk::notSaved:
        return QStringLiteral("its health data came but couldn't be saved on this computer");
    case HealthAsk::switchedOff:
        return QStringLiteral("the phone link is switched off in Settings › Phone");
    case HealthAsk::noPhone:
        return QStringLiteral("no phone is paired with this computer");
    case HealthAsk::notConnected:
        return QStringLiteral("your phone isn't connected to this computer (is Mivel open on it, on this network?)");
    case HealthAsk::gone:
        return QStringLiteral("the connection to your phone dropped before it could be asked");
    case HealthAsk::noAnswer:
        return QStringLiteral("your phone didn't send its health data within %1 s")
            .arg(QString::number(double(limit.count()) / 1000.0, 'g', 3));
    case HealthAsk::stopped:
        return QStringLiteral("the phone link stopped while waiting");
    }
    return {};
}

LinkService::LinkService(Parts parts, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(kListenRetry);
    connect(&m_retry, &QTimer::timeout, this, &LinkService::start);
}

LinkService::~LinkService()
{
    stop();
    for (const auto &served : std::as_const(m_served))
        crypto::wipe(served->newKey);
}

QUuid LinkService::macID() const
{
    return phone::macID(m_parts.settings);
}

QString LinkService::computerName() const
{
    return m_parts.computerName.isEmpty() ? QStringLiteral("Computer") : m_parts.computerName;
}

bool LinkService::enabled() const
{
    return linkEnabled(m_parts.settings);
}

bool LinkService::listening() const
{
    return m_server && m_server->isListening();
}

quint16 LinkService::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

bool LinkService::isConnected(const QUuid &device) const
{
    for (const auto &served : m_served)
        if (served->device == device)
            return true;
    return false;
}

void LinkService::start()
{
    if (!linkEnabled(m_parts.settings) || m_server)
        return;
    listen();
    startDialer();
}

void LinkService::startDialer()
{
    if (!m_parts.discovery || m_dialer)
        return;
    PhoneDialer::Parts parts{*m_parts.discovery,
                             [this](const PhoneAdvert &advert) {
                                 return wantsToDial(advert, macID(), m_offer, m_parts.phones, m_parts.now());
                             },
                             [this](QTcpSocket *socket) { return serve(socket); },
                             [this](const QString &line) { log(line); },
                             m_parts.now};
    parts.dialLimit = m_parts.dialLimit;
    parts.macID = [this] { return macID(); };
    m_dialer = std::make_unique<PhoneDialer>(std::move(parts));
    m_dialer->start();
}

void LinkService::listen()
{
    auto server = std::make_unique<QTcpServer>();
    server->setMaxPendingConnections(kMostHandshakes * 2);
    // The port of the last time when it is free, so a paired phone that can't look the computer
    // up again (no multicast on the network) finds it where it was.
    const double last = m_parts.settings.doubleValue(QString::fromLatin1(kLinkPortKey));
    const bool reuse = m_parts.port == 0 && last >= 1024 && last <= 65535;
    bool listened = reuse && server->listen(QHostAddress::Any, quint16(last));
    if (!listened)
        listened = server->listen(QHostAddress::Any, m_parts.port);
    if (!listened) {
        const QString why = server->errorString();
        log(QStringLiteral("couldn't listen: ") + why);
        setProblem(QStringLiteral("Phones can't reach this computer yet (") + why + QStringLiteral(")."));
        m_retry.start();
        return;
    }
    connect(server.get(), &QTcpServer::newConnection, this, &LinkService::accept);
    m_server = std::move(server);
    if (m_parts.port == 0 && double(m_server->serverPort()) != last)
        m_parts.settings.setValue(QString::fromLatin1(kLinkPortKey), int(m_server->serverPort()));
    setProblem(QString());
    const QList<PairedPhone> phones = m_parts.phones.phones();
    QStringList listed;
    for (const PairedPhone &p : phones)
        listed.append(QLatin1Char('"') + p.name + QLatin1Char(' ') + shortID(p.id) + QLatin1Char('"'));
    log(QStringLiteral("started as %1 (mac %2) on port %3, %4 paired: [%5]")
            .arg(computerName(), shortID(macID()))
            .arg(m_server->serverPort())
            .arg(phones.size())
            .arg(listed.join(QStringLiteral(", "))));
    Q_EMIT listeningChanged();
    announce();
}

void LinkService::announce()
{
    if (!m_parts.discovery || !m_server)
        return;
    const QByteArray mac = "mac=" + keyAccount(macID()).toLatin1();
    m_publication = m_parts.discovery->publish(computerName(), QString::fromLatin1(kLinkServiceType), m_server->serverPort(), {mac},
                                               [this](const PublishedState &state) { published(state); });
}

void LinkService::published(const PublishedState &state)
{
    switch (state.kind) {
    case PublishedState::Kind::Announcing:
        return;
    case PublishedState::Kind::Announced:
        if (state.name != m_announcedName)
            log(QStringLiteral("announced as ") + state.name);
        m_announcedName = state.name;
        setProblem(QString());
        // The discovery service is back: the phones are looked for afresh.
        if (std::exchange(m_announceFailed, false) && m_dialer)
            m_dialer->start();
        return;
    case PublishedState::Kind::Failed:
        m_announceFailed = true;
        log(QStringLiteral("not announced: ") + state.problem);
        m_announcedName.clear();
        setProblem(QStringLiteral("Phones can't find this computer: ") + state.problem);
        return;
    }
}

void LinkService::stop()
{
    m_retry.stop();
    m_dialer.reset();
    m_publication.reset();
    m_announceFailed = false;
    m_announcedName.clear();
    const bool was = listening();
    if (m_server) {
        m_server->close();
        m_server.reset();
    }
    // The sessions end as their reads fail; they take themselves out of the table.
    const auto served = m_served.values();
    for (const auto &s : served)
        s->connection->cancel();
    releaseHealthWaiters(HealthAsk::stopped);
    if (was)
        Q_EMIT listeningChanged();
}

QCoro::Task<HealthAsk> LinkService::askForHealth(std::chrono::milliseconds limit)
{
    if (!linkEnabled(m_parts.settings))
        co_return HealthAsk::switchedOff;
    if (m_parts.phones.phones().isEmpty())
        co_return HealthAsk::noPhone;
    QPointer<LinkService> self(this);
    // Registered before the asks go out: a phone may answer before the last send is through.
    const QUuid key = QUuid::createUuid();
    auto waiter = std::make_shared<HealthWaiter>();
    waiter->released.setSingleShot(true);
    m_healthWaiters.insert(key, waiter);

    QList<std::shared_ptr<LinkChannel>> channels;
    for (const auto &served : std::as_const(m_served))
        if (served->channel)
            channels << served->channel;
    int sent = 0;
    for (const std::shared_ptr<LinkChannel> &channel : std::as_const(channels)) {
        LinkResult<void> result = co_await channel->send(LinkEvent(event::PullHealth{}));
        if (!self)
            co_return HealthAsk::stopped;
        if (result)
            ++sent;
        else
            log(QStringLiteral("couldn't ask for health data: ") + describeLinkFailure(result.error()));
    }
    if (!waiter->outcome) {
        SignalWait wait(std::max(limit, std::chrono::milliseconds(1)));
        wait.on(&waiter->released, &QTimer::timeout);
        co_await wait;
        if (!self)
            co_return waiter->outcome.value_or(HealthAsk::stopped);
    }
    m_healthWaiters.remove(key);
    if (waiter->outcome)
        co_return *waiter->outcome;
    if (channels.isEmpty())
        co_return HealthAsk::notConnected;
    co_return sent == 0 ? HealthAsk::gone : HealthAsk::noAnswer;
}

void LinkService::healthArrived(bool saved)
{
    releaseHealthWaiters(saved ? HealthAsk::arrived : HealthAsk::notSaved);
}

void LinkService::releaseHealthWaiters(HealthAsk outcome)
{
    // Taken whole first: a waiter is released once, by the first batch after it was registered.
    const auto waiters = std::exchange(m_healthWaiters, {});
    for (const auto &waiter : waiters) {
        waiter->outcome = outcome;
        waiter->released.start(0);
    }
}

void LinkService::accept()
{
    if (!m_server)
        return;
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(nullptr);
        keepAlive(socket);
        serve(socket);
    }
}

QCoro::Task<std::optional<QByteArray>> LinkService::keyFor(handshake::Hello hello, std::shared_ptr<Served> served)
{
    QPointer<LinkService> self(this);
    if (hello.pairing) {
        if (m_pairingHandshake) {
            log(QStringLiteral("another phone is pairing: turned %1 away").arg(shortID(hello.device.value)));
            co_return std::nullopt;
        }
        std::optional<QByteArray> key = m_offer.key(m_parts.now());
        if (!key)
            co_return std::nullopt;
        std::optional<QByteArray> newKey = crypto::randomBytes(handshake::kKeyLength);
        if (!newKey) {
            crypto::wipe(*key);
            setPairingProblem(QStringLiteral("This computer's random source failed, so no key could be made for the phone."));
            co_return std::nullopt;
        }
        m_pairingHandshake = true;
        served->holdsPairing = true;
        served->newKey = std::move(*newKey);
        co_return key;
    }
    QString why;
    bool gone = false;
    std::optional<QByteArray> key = co_await m_parts.phones.keyOf(hello.device.value, &why, &gone);
    if (!self)
        co_return std::nullopt;
    if (!key && m_parts.phones.isPaired(hello.device.value)) {
        log(QStringLiteral("turned %1 away: no key for it (%2)%3")
                .arg(shortID(hello.device.value), why, gone ? QStringLiteral("; it must pair again") : QString()));
        served->reasonLogged = true;
        if (gone && !m_keyless.contains(hello.device.value)) {
            m_keyless.insert(hello.device.value);
            Q_EMIT keylessChanged();
        }
    } else if (key && m_keyless.remove(hello.device.value)) {
        Q_EMIT keylessChanged();
    }
    co_return key;
}

QCoro::Task<handshake::Welcome> LinkService::welcomeFor(handshake::Hello hello, std::shared_ptr<Served> served)
{
    QPointer<LinkService> self(this);
    handshake::Welcome welcome{computerName(), Identifier(macID()), std::nullopt};
    if (!hello.pairing || !served->holdsPairing || served->newKey.isEmpty())
        co_return welcome;
    // The phone proved the code: it is kept first, so the key its Welcome brings opens a session
    // from the moment it arrives. A phone that can't be kept gets no Welcome.
    const QUuid device = hello.device.value;
    const QString name = cleanPhoneName(hello.name);
    std::expected<PairedPhone, QString> added = co_await m_parts.phones.add(device, name, served->newKey, m_parts.now());
    if (!self) {
        served->connection->cancel();
        co_return welcome;
    }
    if (!added) {
        log(QStringLiteral("couldn't keep %1 %2, so it wasn't paired: %3").arg(name, shortID(device), added.error()));
        setPairingProblem(QStringLiteral("%1 proved the code, but this computer couldn't keep it: %2").arg(name, added.error()));
        m_offer.withdraw();
        served->refused = true;
        served->connection->cancel(); // the Welcome isn't sent
        co_return welcome;
    }
    served->kept = *added;
    // Paired again, it has its key: no "Pair again" for it any more.
    if (m_keyless.remove(device))
        Q_EMIT keylessChanged();
    welcome.deviceKey = Bytes(served->newKey);
    co_return welcome;
}

QCoro::Task<bool> LinkService::serve(QTcpSocket *socket)
{
    // However the connection came (the listener or a call to a phone), at most kMostHandshakes
    // peers that have proved nothing yet are served at once.
    if (m_handshakes >= kMostHandshakes) {
        log(QStringLiteral("hung up a connection with %1: %2 handshakes are running already")
                .arg(socket->peerAddress().toString())
                .arg(m_handshakes));
        socket->abort();
        socket->deleteLater();
        co_return false;
    }
    QPointer<LinkService> self(this);
    // Until the phone has proved its key, no more than two handshake frames are held for it:
    // whatever else it streams waits in the network.
    socket->setReadBufferSize(kHandshakeReadBuffer);
    auto served = std::make_shared<Served>();
    served->connection = SocketConnection::make(socket);
    m_served.insert(served.get(), served);
    ++m_handshakes;

    handshake::KeyFor keyFor = [this, served](handshake::Hello hello) { return this->keyFor(std::move(hello), served); };
    handshake::WelcomeFor welcomeFor = [this, served](handshake::Hello hello) {
        return this->welcomeFor(std::move(hello), served);
    };
    LinkResult<handshake::Accepted> accepted = co_await handshake::serveGuarded(
        served->connection, computerName(), macID(), keyFor, welcomeFor, std::make_unique<SteadyTimer>(), m_parts.handshakeLimit);
    if (!self) {
        served->connection->cancel();
        crypto::wipe(served->newKey);
        co_return false;
    }
    --m_handshakes;
    const bool heldPairing = std::exchange(served->holdsPairing, false);
    if (heldPairing)
        m_pairingHandshake = false;
    const auto finish = [this, served] {
        served->connection->cancel();
        crypto::wipe(served->newKey);
        m_served.remove(served.get());
    };

    if (!accepted) {
        // Kept, but the Welcome didn't reach the phone: it holds no key, so it isn't paired.
        if (served->kept) {
            const QUuid device = served->kept->id;
            const QString name = served->kept->name;
            served->kept.reset();
            std::expected<void, QString> removed = co_await m_parts.phones.remove(device);
            if (!self)
                co_return false;
            log(QStringLiteral("%1 %2 didn't get its key, so it wasn't paired%3")
                    .arg(name, shortID(device), removed ? QString() : QStringLiteral(" (") + removed.error() + QLatin1Char(')')));
        }
        if (std::exchange(served->refused, false) || std::exchange(served->reasonLogged, false)) {
            finish();
            co_return false;
        }
        log(QStringLiteral("handshake failed: ") + describeLinkFailure(accepted.error()));
        if (heldPairing && accepted.error().is(LinkError::wrongCode) && m_offer.miss())
            log(QStringLiteral("the pairing code was withdrawn after %1 wrong codes").arg(kMissesKept + 1));
        finish();
        co_return false;
    }

    // Proved: a session's frames may be as large as any.
    if (QTcpSocket *proved = served->connection->socket())
        proved->setReadBufferSize(0);
    const handshake::Hello hello = accepted->hello;
    const QUuid device = hello.device.value;
    if (hello.pairing) {
        // Kept before its Welcome went out; the pairing connection ends here, and the phone
        // comes back for its sessions.
        const std::optional<PairedPhone> kept = std::exchange(served->kept, std::nullopt);
        finish();
        if (!kept)
            co_return false;
        setPairingProblem(QString());
        m_offer.paired(*kept);
        log(QStringLiteral("paired %1 %2").arg(kept->name, shortID(device)));
        co_return true;
    }

    if (!linkEnabled(m_parts.settings) || !m_parts.phones.isPaired(device)) {
        log(shortID(device) + QStringLiteral(" isn't allowed any more: hung up"));
        finish();
        co_return false;
    }
    co_await session(served, std::move(*accepted));
    co_return true;
}

QCoro::Task<void> LinkService::session(std::shared_ptr<Served> served, handshake::Accepted accepted)
{
    QPointer<LinkService> self(this);
    const QUuid device = accepted.hello.device.value;
    const std::optional<PairedPhone> paired = m_parts.phones.phone(device);
    const QString name = paired ? paired->name : cleanPhoneName(accepted.hello.name);
    served->device = device;
    if (std::expected<void, QString> seen = m_parts.phones.markSeen(device, m_parts.now()); !seen)
        log(QStringLiteral("couldn't note when %1 was last here: %2").arg(name, seen.error()));
    ++m_connected;
    Q_EMIT connectedChanged();
    QElapsedTimer started;
    started.start();
    log(QStringLiteral("session with %1 %2 started").arg(name, shortID(device)));

    std::shared_ptr<LinkChannel> channel = accepted.channel;
    served->channel = channel;
    for (;;) {
        LinkResult<LinkRequest> request = co_await channel->receive<LinkRequest>();
        if (!self)
            co_return;
        if (!request) {
            if (request.error().is(LinkError::unreadable)) {
                log(QStringLiteral("skipped a request this version doesn't know"));
                continue;
            }
            break;
        }
        if (!linkEnabled(m_parts.settings) || !m_parts.phones.isPaired(device))
            break;
        handle(std::move(*request), channel, device);
    }
    served->connection->cancel();
    served->channel.reset();
    m_served.remove(served.get());
    --m_connected;
    Q_EMIT connectedChanged();
    log(QStringLiteral("session with %1 %2 ended after %3 s")
            .arg(name, shortID(device))
            .arg(qRound64(double(started.elapsed()) / 1000.0)));
}

QCoro::Task<void> LinkService::handle(LinkRequest request, std::shared_ptr<LinkChannel> channel, QUuid device)
{
    QPointer<LinkService> self(this);
    bool answered = false;
    if (m_handler) {
        RequestHandler handler = m_handler;
        answered = co_await handler(request, channel, device);
        if (!self)
            co_return;
    }
    if (answered)
        co_return;
    // Nothing on this computer answers it yet: a request with an id hears so, a snapshot request
    // is logged.
    std::optional<Identifier> id;
    const QString kind = request.caseName();
    std::visit(
        [&](const auto &r) {
            if constexpr (requires { r.id; })
                id = r.id;
        },
        request.value);
    log(QStringLiteral("no answer for \"%1\" on this computer yet").arg(kind));
    if (!id)
        co_return;
    LinkEvent reply = event::Finished{*id, QStringLiteral("This computer can't do that from the phone yet.")};
    LinkResult<void> sent = co_await channel->send(reply);
    if (!sent && self)
        log(QStringLiteral("couldn't answer \"%1\": %2").arg(kind, describeLinkFailure(sent.error())));
}

std::optional<QString> LinkService::beginPairing()
{
    // Nothing listens or calls while the link is off: a code would pair nothing.
    if (!enabled()) {
        m_offer.withdraw();
        setPairingProblem(QStringLiteral("The phone link is switched off. Switch it on in Settings › Phone to pair a phone."));
        return std::nullopt;
    }
    start();
    std::optional<QString> code = m_offer.begin(m_parts.now());
    if (!code)
        setPairingProblem(QStringLiteral("This computer's random source failed, so no code could be made."));
    else
        setPairingProblem(QString());
    // The code shows once the keyring is known to keep the key a phone will get (asked afresh at
    // every code: a keyring set up meanwhile is used at once).
    if (code)
        checkKeyring(*code);
    // A phone waiting to pair is called at once.
    if (code && m_dialer)
        m_dialer->clearBackoff();
    return code;
}

QCoro::Task<void> LinkService::checkKeyring(QString code)
{
    QPointer<LinkService> self(this);
    m_checkingKeyring = true;
    Q_EMIT keyringCheckedChanged();
    std::expected<void, QString> usable = co_await m_parts.phones.checkKeyring();
    if (!self)
        co_return;
    // A newer code runs its own check.
    if (m_offer.code() != code)
        co_return;
    m_checkingKeyring = false;
    if (!usable) {
        m_offer.withdraw();
        log(QStringLiteral("no code shown: the keyring can't keep a phone's key: ") + usable.error());
        setPairingProblem(QStringLiteral("No phone can be paired now: this computer couldn't keep its key, because ") + usable.error() + QLatin1Char('.'));
    }
    Q_EMIT keyringCheckedChanged();
}

QCoro::Task<std::expected<void, QString>> LinkService::removePhone(QUuid id)
{
    QPointer<LinkService> self(this);
    const std::optional<PairedPhone> phone = m_parts.phones.phone(id);
    std::expected<void, QString> removed = co_await m_parts.phones.remove(id);
    if (!self)
        co_return removed;
    if (phone && !m_parts.phones.isPaired(id))
        log(QStringLiteral("removed %1 %2%3")
                .arg(phone->name, shortID(id), removed ? QString() : QStringLiteral(" (") + removed.error() + QLatin1Char(')')));
    m_keyless.remove(id);
    if (!m_parts.phones.isPaired(id)) {
        const auto served = m_served.values();
        for (const auto &s : served)
            if (s->device == id)
                s->connection->cancel();
    }
    co_return removed;
}

void LinkService::setProblem(const QString &problem)
{
    if (problem == m_problem)
        return;
    m_problem = problem;
    Q_EMIT problemChanged();
}

void LinkService::setPairingProblem(const QString &problem)
{
    if (problem == m_pairingProblem)
        return;
    m_pairingProblem = problem;
    Q_EMIT pairingProblemChanged();
}

void LinkService::log(const QString &message)
{
    if (!m_parts.logFile)
        return;
    const QString line = QLocale().toString(QTime::currentTime(), QLocale::LongFormat) + QStringLiteral("  ") + message
                         + QLatin1Char('\n');
    const QString file = *m_parts.logFile;
    privateLogQueue().start([line, file] { (void)appendPrivateLogLine(line, file); });
}

void LinkService::flushLog()
{
    privateLogQueue().waitForDone();
}

} // namespace mivel::phone
