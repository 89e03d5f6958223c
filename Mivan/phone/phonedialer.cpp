#include "phone/phonedialer.h"

#include "phone/pairedphones.h"
#include "platform/signalwait.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QTcpSocket>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace mivel::phone {

namespace {

QString shortText(const QString &text)
{
    return text.left(8);
}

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

QString withoutZone(const QString &host)
{
    const qsizetype percent = host.indexOf(QLatin1Char('%'));
    return percent < 0 ? host : host.left(percent);
}

} // namespace

std::chrono::seconds LinkBackoff::delay(qint64 failures)
{
    if (failures <= 0)
        return std::chrono::seconds(0);
    const qint64 exponent = std::min<qint64>(failures, 6) - 1;
    return std::chrono::seconds(std::min<qint64>(qint64(1) << exponent, 30));
}

bool isOwnAddress(const QString &host)
{
    const QHostAddress wanted(withoutZone(host));
    if (wanted.isNull())
        return false;
    for (const QHostAddress &own : QNetworkInterface::allAddresses()) {
        QHostAddress plain(own);
        plain.setScopeId(QString());
        if (plain.isEqual(wanted, QHostAddress::TolerantConversion))
            return true;
    }
    return false;
}

PhoneDialer::PhoneDialer(Parts parts, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
    m_redial.setInterval(m_parts.redialEvery);
    connect(&m_redial, &QTimer::timeout, this, &PhoneDialer::dialPass);
}

PhoneDialer::~PhoneDialer()
{
    stop();
}

void PhoneDialer::start()
{
    m_running = true;
    m_browse.reset();
    QPointer<PhoneDialer> self(this);
    m_browse = m_parts.discovery.browse(
        QString::fromLatin1(kPhoneServiceType),
        [self](const BrowsedService &service) {
            if (self)
                self->seen(service);
        },
        [self](const BrowsedService &service) {
            if (self)
                self->gone(service);
        });
    m_redial.start();
}

void PhoneDialer::stop()
{
    m_running = false;
    m_browse.reset();
    m_redial.stop();
    m_nearby.clear();
    m_seenOn.clear();
    m_dialing.clear();
    const auto sessions = m_sessions.values();
    m_sessions.clear();
    for (const QPointer<QTcpSocket> &socket : sessions)
        if (socket)
            socket->abort();
}

void PhoneDialer::clearBackoff()
{
    m_backoff.clear();
    dialPass();
}

std::optional<LinkBackoff> PhoneDialer::backoff(const QString &name) const
{
    const auto found = m_backoff.constFind(name);
    if (found == m_backoff.constEnd())
        return std::nullopt;
    return *found;
}

void PhoneDialer::seen(const BrowsedService &service)
{
    if (service.type != QString::fromLatin1(kPhoneServiceType) && !service.type.isEmpty())
        return;
    m_seenOn[service.name].insert({service.interfaceIndex, service.protocol});
    resolveSeen(service);
}

void PhoneDialer::gone(const BrowsedService &service)
{
    if (service.type != QString::fromLatin1(kPhoneServiceType) && !service.type.isEmpty())
        return;
    const auto on = m_seenOn.find(service.name);
    if (on == m_seenOn.end())
        return;
    on->remove({service.interfaceIndex, service.protocol});
    if (!on->isEmpty())
        return;
    m_seenOn.erase(on);
    if (m_nearby.remove(service.name))
        m_parts.log(shortText(service.name) + QStringLiteral(" left the network"));
}

QCoro::Task<void> PhoneDialer::resolveSeen(BrowsedService service)
{
    QPointer<PhoneDialer> self(this);
    const std::optional<ResolvedService> resolved = co_await m_parts.discovery.resolve(service, m_parts.resolveLimit);
    if (!self || !m_running || !resolved)
        co_return;
    // It left while its address was asked.
    if (!m_seenOn.contains(service.name))
        co_return;
    // A phone seen anew (it had left the list, or was never on it) counts as having appeared.
    const bool appeared = !m_nearby.contains(service.name);
    take(service.name, service, readPhoneAdvert(resolved->txt));
    if (appeared && !m_nearby.value(service.name).advert.listener)
        m_backoff.remove(service.name);
    dialPass();
}

void PhoneDialer::take(const QString &name, const BrowsedService &service, const PhoneAdvert &advert)
{
    const auto old = m_nearby.constFind(name);
    const bool known = old != m_nearby.constEnd();
    const bool relisten = advert.listener && (!m_tags.contains(name) || m_tags.value(name) != *advert.listener);
    const bool flipped = known && advert.device && old->advert.device && old->advert.pairing != advert.pairing;
    if (advert.listener)
        m_tags.insert(name, *advert.listener);
    m_nearby.insert(name, Nearby{service, advert});
    m_parts.log(QStringLiteral("found ") + describe(name, m_nearby.value(name)));
    if (!relisten && !flipped)
        return;
    m_backoff.remove(name);
    if (QPointer<QTcpSocket> socket = m_sessions.value(name)) {
        m_parts.log(shortText(name) + QStringLiteral(" is listening again: dropping the old connection to call it again"));
        socket->abort();
    }
}

QString PhoneDialer::describe(const QString &name, const Nearby &nearby) const
{
    const PhoneAdvert &a = nearby.advert;
    QString verdict;
    if (!m_parts.wanted(a))
        verdict = QStringLiteral("skip");
    else if (m_sessions.contains(name))
        verdict = QStringLiteral("busy");
    else if (!m_backoff.contains(name) || m_backoff.value(name).until <= m_parts.now())
        verdict = QStringLiteral("dial");
    else
        verdict = QStringLiteral("wait");
    QString mac = QStringLiteral("-");
    if (a.mac)
        mac = m_parts.macID && *a.mac == m_parts.macID() ? QStringLiteral("this") : shortText(keyAccount(*a.mac));
    return QStringLiteral("%1 device %2 mac %3 pair %4 listener %5 — %6")
        .arg(shortText(name), a.device ? shortText(keyAccount(*a.device)) : QStringLiteral("-"), mac,
             a.pairing ? QStringLiteral("1") : QStringLiteral("0"), a.listener.value_or(QStringLiteral("-")), verdict);
}

void PhoneDialer::dialPass()
{
    if (!m_running)
        return;
    const QDateTime now = m_parts.now();
    const QStringList names = m_nearby.keys();
    for (const QString &name : names) {
        if (m_dialing.contains(name) || !m_parts.wanted(m_nearby.value(name).advert))
            continue;
        const auto held = m_backoff.constFind(name);
        if (held != m_backoff.constEnd() && held->until > now)
            continue;
        m_dialing.insert(name);
        call(name);
    }
}

QCoro::Task<void> PhoneDialer::call(QString name)
{
    QPointer<PhoneDialer> self(this);
    bool ok = false;
    // The phone's address, port and TXT as they are now: a phone that left answers nothing.
    const BrowsedService service = m_nearby.value(name).service;
    const std::optional<ResolvedService> resolved = co_await m_parts.discovery.resolve(service, m_parts.resolveLimit);
    if (!self)
        co_return;
    if (!resolved) {
        m_parts.log(shortText(name) + QStringLiteral(" didn't answer its announcement: left the list"));
        m_nearby.remove(name);
    } else if (m_running) {
        take(name, service, readPhoneAdvert(resolved->txt));
        if (m_parts.wanted(m_nearby.value(name).advert)) {
            QString host = resolved->address;
            // A link-local IPv6 address is reached through the interface it was seen on.
            const QHostAddress address(host);
            if (address.protocol() == QAbstractSocket::IPv6Protocol && address.isLinkLocal() && service.interfaceIndex >= 0) {
                const QString interfaceName = QNetworkInterface::interfaceNameFromIndex(service.interfaceIndex);
                if (!interfaceName.isEmpty())
                    host += QLatin1Char('%') + interfaceName;
            }
            ok = co_await dial(host, resolved->port, name, true);
            if (!self)
                co_return;
        }
    }
    m_dialing.remove(name);
    if (ok) {
        m_backoff.remove(name);
    } else {
        LinkBackoff next = m_backoff.value(name);
        ++next.failures;
        next.until = m_parts.now().addSecs(LinkBackoff::delay(next.failures).count());
        m_backoff.insert(name, next);
    }
    const auto pause = std::max<std::chrono::milliseconds>(LinkBackoff::delay(m_backoff.value(name).failures), std::chrono::seconds(1));
    co_await SignalWait::after(pause);
    if (self)
        dialPass();
}

QCoro::Task<bool> PhoneDialer::dial(QString host, quint16 port, QString name, bool again)
{
    QPointer<PhoneDialer> self(this);
    const QString endpoint = host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]:%2").arg(host).arg(port)
                                                             : QStringLiteral("%1:%2").arg(host).arg(port);
    auto *socket = new QTcpSocket;
    m_sessions.insert(name, socket);
    const auto drop = [this, name, socket] {
        if (m_sessions.value(name) == socket)
            m_sessions.remove(name);
    };
    QElapsedTimer started;
    started.start();
    m_parts.log(QStringLiteral("dial ") + endpoint);
    QHostAddress address(withoutZone(host));
    if (host.contains(QLatin1Char('%')))
        address.setScopeId(host.mid(host.indexOf(QLatin1Char('%')) + 1));
    SignalWait answered(m_parts.dialLimit);
    answered.on(socket, &QTcpSocket::connected).on(socket, &QTcpSocket::errorOccurred).on(socket, &QObject::destroyed);
    answered.startWith([socket, address, port] { socket->connectToHost(address, port); });
    const SignalWait::Result result = co_await answered;
    if (!self) {
        delete socket;
        co_return false;
    }
    if (socket->state() != QAbstractSocket::ConnectedState) {
        m_parts.log(QStringLiteral("dial ") + endpoint
                    + (result == SignalWait::Result::TimedOut ? QStringLiteral(": no answer in %1 s").arg(m_parts.dialLimit.count() / 1000)
                                                             : QStringLiteral(": ") + socket->errorString()));
        socket->abort();
        drop();
        socket->deleteLater();
        co_return false;
    }
    m_parts.log(QStringLiteral("dial %1: connected in %2 s").arg(endpoint).arg(double(started.elapsed()) / 1000.0, 0, 'f', 2));
    // The phone is this computer itself: called again on the loopback.
    if (again && address != QHostAddress::LocalHost && isOwnAddress(host)) {
        socket->abort();
        socket->deleteLater();
        drop();
        co_return co_await dial(QStringLiteral("127.0.0.1"), port, name, false);
    }
    keepAlive(socket);
    const bool served = co_await m_parts.serve(socket);
    if (self)
        drop();
    co_return served;
}

} // namespace mivel::phone
