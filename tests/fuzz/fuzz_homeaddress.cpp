// fuzz-sources: home/net/homeaddress.cpp
// fuzz-packages: Qt6Core Qt6Network
// fuzz-options: -max_len=200
//
// libFuzzer target: host texts as the home network rule reads them (typed by the user, stored in
// the device files, written by a device in an SSDP LOCATION). Nothing may crash, and what the
// rule passes holds together: an address literal is the address Qt connects to for that text
// (no looser reading checks one address and connects to another); a host that passes under the
// home-only policy passes under the loopback policy too; loopback passes only under the latter;
// white space never passes.
#include "home/net/homeaddress.h"

#include <cstdint>
#include <cstdlib>

using namespace mivel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString host = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const bool home = isLocalNetworkHost(host, LocalPolicy::HomeOnly);
    const bool withLoopback = isLocalNetworkHost(host, LocalPolicy::HomeAndLoopback);
    if (home && !withLoopback)
        std::abort();
    if ((home || withLoopback) && host.trimmed() != host)
        std::abort();
    if (const auto address = addressLiteral(host)) {
        QString text = host;
        if (text.startsWith(u'[') && text.endsWith(u']'))
            text = text.mid(1, text.size() - 2);
        QHostAddress qt;
        if (!qt.setAddress(text.section(u'%', 0, 0)) || !qt.isEqual(*address, QHostAddress::StrictConversion)) {
            if (address->scopeId().isEmpty())
                std::abort();
        }
        if (qt.protocol() != address->protocol())
            std::abort();
        if (home != isLocalAddress(*address, LocalPolicy::HomeOnly))
            std::abort();
        if (address->isLoopback() && home)
            std::abort();
    }
    return 0;
}
