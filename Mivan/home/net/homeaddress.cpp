#include "home/net/homeaddress.h"

#include <QRegularExpression>

namespace mivel {

namespace {

bool localIPv4(quint32 ip, LocalPolicy policy)
{
    const quint32 a = ip >> 24, b = (ip >> 16) & 0xff;
    if (a == 127)
        return policy == LocalPolicy::HomeAndLoopback;
    return a == 10 || (a == 169 && b == 254) || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168);
}

} // namespace

std::optional<QHostAddress> addressLiteral(const QString &host)
{
    QString text = host;
    if (text.startsWith(u'[') && text.endsWith(u']') && text.size() > 2)
        text = text.mid(1, text.size() - 2);
    if (text.contains(u':')) {
        const QString zone = text.section(u'%', 1);
        // Anchored whole: "$" alone would let a trailing line break through.
        static const QRegularExpression zoneName(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_.-]{1,32}")));
        if (text.contains(u'%') && !zoneName.match(zone).hasMatch())
            return std::nullopt;
        // Hex digits, ":" and a dotted IPv4 tail only: Qt would also skip white space around it.
        static const QRegularExpression ipv6(QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Fa-f:.]{2,45}")));
        const QString bare = text.section(u'%', 0, 0);
        QHostAddress address;
        if (!ipv6.match(bare).hasMatch() || !address.setAddress(bare) || address.protocol() != QAbstractSocket::IPv6Protocol)
            return std::nullopt;
        if (!zone.isEmpty())
            address.setScopeId(zone);
        return address;
    }
    static const QRegularExpression dotted(QRegularExpression::anchoredPattern(
        QStringLiteral("(0|[1-9][0-9]{0,2})\\.(0|[1-9][0-9]{0,2})\\.(0|[1-9][0-9]{0,2})\\.(0|[1-9][0-9]{0,2})")));
    const QRegularExpressionMatch match = dotted.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    quint32 ip = 0;
    for (int i = 1; i <= 4; ++i) {
        const uint piece = match.captured(i).toUInt();
        if (piece > 255)
            return std::nullopt;
        ip = ip << 8 | piece;
    }
    return QHostAddress(ip);
}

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
    const QString host = hostText.toLower();
    if (host.isEmpty() || host.trimmed() != host)
        return false;
    if (host == QLatin1String("localhost"))
        return policy == LocalPolicy::HomeAndLoopback;
    if (const auto address = addressLiteral(host))
        return isLocalAddress(*address, policy);
    // Anything with a ":" or in dotted numbers that didn't read as an address is not a name.
    if (host.contains(u':') || host.contains(u'[') || host.contains(u'%'))
        return false;
    return host.endsWith(QLatin1String(".local")) && host.size() > 6;
}

QString urlHost(const QString &address)
{
    return address.contains(u':') && !address.startsWith(u'[') ? u'[' + address + u']' : address;
}

} // namespace mivel
