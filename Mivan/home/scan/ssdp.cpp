#include "home/scan/ssdp.h"

#include "home/net/homeaddress.h"

#include <QHostAddress>
#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace mivel::HomeScan {

namespace {

constexpr int kBufferSize = 4096;
constexpr std::chrono::milliseconds kReceiveSlice{300};

struct Rule {
    QString label;
    std::optional<TVBrand> brand;
};

std::optional<Rule> brandRule(const QString &lower)
{
    const auto has = [&](const char *word) { return lower.contains(QLatin1String(word)); };
    if (has("webos") || has("lge-com"))
        return Rule{QStringLiteral("LG TV"), TVBrand::lg};
    if (has("samsung") && (has("tv") || has("dial")))
        return Rule{QStringLiteral("Samsung TV"), TVBrand::samsung};
    if (has("sony") && (has("bravia") || has("ircc") || has("scalarwebapi")))
        return Rule{QStringLiteral("Sony BRAVIA"), std::nullopt};
    if (has("roku:ecp") || has("roku"))
        return Rule{QStringLiteral("Roku"), TVBrand::roku};
    return std::nullopt;
}

// The host of the first LOCATION line, as written in the URL; empty when there is none.
QString locationHost(const QString &answer)
{
    const QStringList lines = answer.split(QStringLiteral("\r\n"));
    for (const QString &line : lines) {
        if (!line.toLower().startsWith(QLatin1String("location:")))
            continue;
        // White space but line breaks: none are left after the split at "\r\n" but a lone "\n".
        QString rest = line.mid(9);
        qsizetype from = 0;
        qsizetype to = rest.size();
        const auto blank = [](QChar c) { return c.isSpace() && c != QLatin1Char('\n') && c != QLatin1Char('\r'); };
        while (from < to && blank(rest.at(from)))
            ++from;
        while (to > from && blank(rest.at(to - 1)))
            --to;
        const QUrl url(rest.mid(from, to - from), QUrl::StrictMode);
        if (!url.isValid())
            return {};
        return url.host();
    }
    return {};
}

// A numeric IPv4 address in its dotted form only (the home network module's reading).
std::optional<QHostAddress> ipv4(const QString &text)
{
    const auto address = addressLiteral(text);
    if (!address || address->protocol() != QAbstractSocket::IPv4Protocol)
        return std::nullopt;
    return address;
}

} // namespace

QByteArray ssdpSearchRequest()
{
    return QByteArrayLiteral("M-SEARCH * HTTP/1.1\r\n"
                             "HOST: 239.255.255.250:1900\r\n"
                             "MAN: \"ssdp:discover\"\r\n"
                             "MX: 2\r\n"
                             "ST: ssdp:all\r\n"
                             "\r\n");
}

std::optional<Found> parseSSDP(const QString &answer, const QString &sender, LocalPolicy policy)
{
    const auto rule = brandRule(answer.toLower());
    if (!rule)
        return std::nullopt;
    QString host = locationHost(answer);
    if (!host.isEmpty()) {
        const auto address = ipv4(host);
        const auto from = ipv4(sender);
        const bool senderAtHome = from && isLocalAddress(*from, policy);
        const bool fromSender = address && from && *address == *from;
        if ((fromSender && senderAtHome) || (address && isLocalAddress(*address, LocalPolicy::HomeOnly)))
            host = address->toString();
        else
            host = senderAtHome ? from->toString() : QString();
    }
    Found found;
    found.what = What::tv;
    found.via = QStringLiteral("SSDP");
    found.brand = rule->brand;
    if (host.isEmpty()) {
        found.name = rule->label;
    } else {
        found.name = rule->label + QStringLiteral(" · ") + host;
        found.host = host;
    }
    return found;
}

QList<Found> ssdpSearch(std::chrono::milliseconds duration, const SsdpTarget &target)
{
    QList<Found> found;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return found;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(target.port);
    if (::inet_pton(AF_INET, target.address.toLatin1().constData(), &to.sin_addr) != 1) {
        ::close(fd);
        return found;
    }
    const QByteArray request = ssdpSearchRequest();
    // The answers come back as unicast datagrams to the port the system picks for this send.
    (void)::sendto(fd, request.constData(), size_t(request.size()), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + duration;
    char buffer[kBufferSize];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left <= std::chrono::milliseconds::zero())
            break;
        pollfd wait{fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, int(std::min(left, kReceiveSlice).count()) + 1);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue; // the slice passed (or a signal came): look at the clock again
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        // An answer longer than the buffer is read as far as the buffer goes.
        const ssize_t got = ::recvfrom(fd, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&from), &fromSize);
        if (got <= 0)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const QString sender = ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text) ? QString::fromLatin1(text) : QString();
        if (auto device = parseSSDP(QString::fromUtf8(buffer, got), sender, target.policy))
            found << *device;
    }
    ::close(fd);
    return found;
}

} // namespace mivel::HomeScan
