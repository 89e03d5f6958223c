// fuzz-sources: phone/phoneadvert.cpp phone/linkjson.cpp app/jsoncodec.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=2048
//
// libFuzzer target for a phone's announcement: the input is DNS TXT record data (length-prefixed
// entries) as a phone on the network sends it. Nothing read may crash; what is read must be
// there: an offer to pair only with a first "pair" entry of exactly "1", an id only from a
// hyphenated UUID text.
#include "phone/phoneadvert.h"
#include "phone/linkjson.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace mivel::phone;
    const auto entries = txtEntries(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!entries)
        return 0;
    const PhoneAdvert advert = readPhoneAdvert(*entries);
    QByteArray firstPair;
    bool sawPair = false;
    for (const QByteArray &e : *entries) {
        if (!sawPair && e.toLower().startsWith("pair=")) {
            sawPair = true;
            firstPair = e.mid(5);
        }
    }
    if (advert.pairing != (sawPair && firstPair == "1"))
        std::abort();
    if (advert.device && advert.device->isNull())
        std::abort();
    return 0;
}
