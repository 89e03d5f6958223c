// fuzz-sources: home/scan/found.cpp home/scan/ssdp.cpp home/net/homeaddress.cpp
// fuzz-packages: Qt6Core Qt6Network
// fuzz-options: -max_len=4100
//
// libFuzzer target: SSDP answers as the home scan reads them. The first four bytes are the
// sender's IPv4 address, the rest is the datagram (up to the search's 4,096-byte buffer).
// Nothing may crash, and what is read holds together: a found device is a TV seen by SSDP,
// named by its label alone or by its label and its host, and its host is the sender's address
// or a dotted IPv4 address on the home network, never another the answer chose. Merging what was read never
// grows the list, and merging again changes nothing.
#include "home/net/homeaddress.h"
#include "home/scan/found.h"
#include "home/scan/ssdp.h"

#include <QHostAddress>

#include <cstdint>
#include <cstdlib>

using namespace mivel;
using namespace mivel::HomeScan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const QString sender = QHostAddress(quint32(data[0]) << 24 | quint32(data[1]) << 16 | quint32(data[2]) << 8 | data[3]).toString();
    const QString answer = QString::fromUtf8(reinterpret_cast<const char *>(data + 4), qsizetype(size - 4));
    const auto found = parseSSDP(answer, sender);
    if (!found)
        return 0;
    if (found->via != QLatin1String("SSDP") || found->what != What::tv)
        std::abort();
    static const QStringList labels{"LG TV", "Samsung TV", "Sony BRAVIA", "Roku"};
    if (!labels.contains(found->shortName()))
        std::abort();
    if (found->host) {
        if (found->name != found->shortName() + QStringLiteral(" · ") + *found->host)
            std::abort();
        const auto address = addressLiteral(*found->host);
        if (*found->host != sender
            && !(address && address->protocol() == QAbstractSocket::IPv4Protocol && isLocalAddress(*address, LocalPolicy::HomeOnly)))
            std::abort();
    } else if (found->name != found->shortName()) {
        std::abort();
    }
    // Brands go with their labels.
    const bool branded = found->brand.has_value();
    if (branded == (found->shortName() == QLatin1String("Sony BRAVIA")))
        std::abort();
    // A second answer from the same device and a Bonjour sighting of it fold into one entry.
    Found seen = *found;
    seen.name = QStringLiteral("Living room");
    seen.via = QStringLiteral("_airplay._tcp");
    const QList<Found> once = merge({*found, *found, seen});
    if (once.size() > 3 || once.isEmpty() || merge(once) != once)
        std::abort();
    if (found->host && once.size() != 1)
        std::abort();
    return 0;
}
