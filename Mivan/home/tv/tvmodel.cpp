#include "home/tv/tvmodel.h"

#include "platform/signalwait.h"

#include <QHostInfo>
#include <QPointer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <cmath>
#include <limits>
#include <memory>

namespace mivel::tv {

QString displayName(TVBrand brand)
{
    switch (brand) {
    case TVBrand::lg: return QStringLiteral("LG");
    case TVBrand::samsung: return QStringLiteral("Samsung");
    case TVBrand::androidTV: return QStringLiteral("Android TV");
    case TVBrand::roku: return QStringLiteral("Roku");
    }
    return {};
}

quint16 controlPort(TVBrand brand)
{
    switch (brand) {
    case TVBrand::lg: return 3001;
    case TVBrand::samsung: return 8002;
    case TVBrand::androidTV: return 6467;
    case TVBrand::roku: return 8060;
    }
    return 0;
}

QString TVError::message() const
{
    switch (kind) {
    case Kind::cant: return text;
    case Kind::notAnswering: return QStringLiteral("The TV isn't answering.");
    case Kind::refused: return QStringLiteral("The TV said no. Try again and choose Allow on its screen.");
    case Kind::pairAgain: return QStringLiteral("This TV needs connecting again.");
    case Kind::cantWake:
        return QStringLiteral("The TV didn't wake up. Turn it on with its remote; some TVs can't be woken over the network.");
    case Kind::badCode: return QStringLiteral("That isn't the code on the TV.");
    case Kind::notLocal: return QStringLiteral("That address isn't on your home network.");
    }
    return {};
}

namespace {

// Four decimal pieces 0...255 from exactly four pieces, as the home test reads dotted IPv4.
std::optional<std::array<int, 4>> dottedFour(const QString &host)
{
    const QStringList pieces = host.split(u'.', Qt::SkipEmptyParts);
    if (pieces.size() != 4)
        return std::nullopt;
    std::array<int, 4> n{};
    for (int i = 0; i < 4; ++i) {
        const QString &p = pieces[i];
        if (p.isEmpty() || p.size() > 3)
            return std::nullopt;
        for (const QChar c : p)
            if (!c.isDigit() || c.unicode() > '9')
                return std::nullopt;
        n[i] = p.toInt();
        if (n[i] > 255)
            return std::nullopt;
    }
    return n;
}

bool localIPv4(quint32 ip, LocalPolicy policy)
{
    const int a = int(ip >> 24), b = int((ip >> 16) & 0xff);
    if (a == 127)
        return policy == LocalPolicy::HomeAndLoopback;
    return a == 10 || (a == 169 && b == 254) || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168);
}

} // namespace

bool isLocalAddress(const QHostAddress &address, LocalPolicy policy)
{
    if (address.isNull())
        return false;
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped || address.protocol() == QAbstractSocket::IPv4Protocol)
        return localIPv4(v4, policy);
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return false;
    if (address.isLoopback())
        return policy == LocalPolicy::HomeAndLoopback;
    const Q_IPV6ADDR b = address.toIPv6Address();
    const bool linkLocal = b[0] == 0xfe && (b[1] & 0xc0) == 0x80;
    const bool uniqueLocal = (b[0] & 0xfe) == 0xfc;
    return linkLocal || uniqueLocal;
}

bool isLocalNetworkHost(const QString &hostText, LocalPolicy policy)
{
    const QString host = hostText.trimmed().toLower();
    if (host.isEmpty() || host != hostText.toLower())
        return false;
    if (host == QLatin1String("localhost"))
        return policy == LocalPolicy::HomeAndLoopback;
    if (host.contains(u':')) {
        // IPv6 only as a literal: a name that merely starts with "fd" is not a local address.
        QString literal = host;
        if (literal.startsWith(u'[') && literal.endsWith(u']'))
            literal = literal.mid(1, literal.size() - 2);
        const QString withoutZone = literal.section(u'%', 0, 0);
        QHostAddress address;
        if (!address.setAddress(withoutZone) || address.protocol() != QAbstractSocket::IPv6Protocol)
            return false;
        return isLocalAddress(address, policy);
    }
    if (host.endsWith(QLatin1String(".local")) && host.size() > 6)
        return true;
    const auto four = dottedFour(host);
    if (!four)
        return false;
    const quint32 ip = quint32((*four)[0]) << 24 | quint32((*four)[1]) << 16 | quint32((*four)[2]) << 8 | quint32((*four)[3]);
    return localIPv4(ip, policy);
}

QString urlHost(const QString &address)
{
    return address.contains(u':') && !address.startsWith(u'[') ? u'[' + address + u']' : address;
}

namespace {

// The answer of one host look-up, held by the coroutine that waits for it.
struct Lookup : QObject {
    std::optional<QHostInfo> info;
    void done(const QHostInfo &i) { info = i; emit finished(); }
    Q_SIGNAL void finished();
    Q_OBJECT
};

} // namespace

QCoro::Task<TVResult<QString>> resolveHomeHost(QString host, LocalPolicy policy)
{
    if (!isLocalNetworkHost(host, policy))
        co_return std::unexpected(TVError::notLocal());
    QString literal = host;
    if (literal.startsWith(u'[') && literal.endsWith(u']'))
        literal = literal.mid(1, literal.size() - 2);
    QHostAddress address;
    if (address.setAddress(literal.section(u'%', 0, 0)))
        co_return literal;
    if (dottedFour(host)) // dotted but QHostAddress refused it: not an address
        co_return std::unexpected(TVError::notLocal());
    // Objects that resume us from inside their own signals are deleted once control is back
    // in the event loop.
    std::unique_ptr<Lookup, void (*)(Lookup *)> lookup(new Lookup, [](Lookup *l) { l->deleteLater(); });
    Lookup *raw = lookup.get();
    SignalWait wait(std::chrono::seconds(3));
    wait.on(raw, &Lookup::finished);
    int id = -1;
    wait.startWith([&] { id = QHostInfo::lookupHost(host, raw, &Lookup::done); });
    const auto result = co_await wait;
    if (result == SignalWait::Result::TimedOut || !raw->info) {
        QHostInfo::abortHostLookup(id);
        co_return std::unexpected(TVError::notAnswering());
    }
    const QList<QHostAddress> addresses = raw->info->addresses();
    if (addresses.isEmpty())
        co_return std::unexpected(TVError::notAnswering());
    for (const QHostAddress &a : addresses)
        if (!isLocalAddress(a, policy))
            co_return std::unexpected(TVError::notLocal());
    co_return addresses.first().toString();
}


bool sendWakeOnLAN(const QString &mac, const TVContext &context)
{
    const auto packet = magicPacket(mac);
    if (!packet)
        return false;
    QUdpSocket socket;
    if (!socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0))
        return false;
    const qint64 sent = socket.writeDatagram(*packet, context.wakeAddress, context.wakePort);
    return sent == packet->size();
}

QCoro::Task<TVResult<void>> wakeTV(TVConnection tv, std::chrono::milliseconds timeout, TVContext context)
{
    if (!tv.mac || !sendWakeOnLAN(*tv.mac, context))
        co_return std::unexpected(TVError::cantWake());
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const quint16 port = quint16(context.testPort(tv).value_or(controlPort(tv.brand)));
    for (;;) {
        if (std::chrono::steady_clock::now() >= deadline)
            co_return std::unexpected(TVError::cantWake());
        const bool open = co_await portIsOpen(tv.host, port, std::chrono::milliseconds(800), context.policy);
        if (open)
            co_return {};
        co_await SignalWait::after(std::chrono::milliseconds(400));
    }
}

QCoro::Task<bool> portIsOpen(QString host, quint16 port, std::chrono::milliseconds timeout, LocalPolicy policy)
{
    const auto started = std::chrono::steady_clock::now();
    const TVResult<QString> address = co_await resolveHomeHost(host, policy);
    if (!address)
        co_return false;
    const auto left = timeout - std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    if (left <= std::chrono::milliseconds::zero())
        co_return false;
    co_return co_await addressAccepts(*address, port, left);
}

QCoro::Task<bool> addressAccepts(QString address, quint16 port, std::chrono::milliseconds timeout)
{
    const std::chrono::milliseconds left = timeout;
    std::unique_ptr<QTcpSocket, void (*)(QTcpSocket *)> socket(new QTcpSocket, [](QTcpSocket *t) {
        t->disconnect();
        t->deleteLater();
    });
    QTcpSocket *raw = socket.get();
    SignalWait wait(left);
    wait.on(raw, &QTcpSocket::connected).on(raw, &QTcpSocket::errorOccurred);
    const QString target = address;
    wait.startWith([raw, target, port] { raw->connectToHost(target, port); });
    co_await wait;
    const bool open = raw->state() == QAbstractSocket::ConnectedState;
    raw->abort();
    co_return open;
}


} // namespace mivel::tv

#include "tvmodel.moc"
