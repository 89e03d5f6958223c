// fuzz-sources: phone/linkjson.cpp app/jsoncodec.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=65536
//
// libFuzzer target for the phone link's messages, read from what a phone sends: the first byte
// picks the reader (0 a request, 1 an event, 2 a health batch, 3 a today snapshot, 4 a health
// snapshot, 5 a money snapshot, 6 a log entry), the rest is the JSON text. Nothing read may
// crash, and whatever reads writes back and reads again to an equal value.
#include "phone/linkmessages.h"

#include <cstdint>
#include <cstdlib>

namespace {

template<class T>
void roundTrip(const QByteArray &text)
{
    const auto read = mivel::phone::decodeLink<T>(text);
    if (!read)
        return;
    const auto written = mivel::phone::encodeLink(*read);
    if (!written)
        return; // a number the parser took as infinite can't be written back, and isn't
    const auto again = mivel::phone::decodeLink<T>(*written);
    if (!again || !(*again == *read))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace mivel::phone;
    if (size < 1)
        return 0;
    const QByteArray text(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    switch (data[0] % 7) {
    case 0: roundTrip<LinkRequest>(text); break;
    case 1: roundTrip<LinkEvent>(text); break;
    case 2: roundTrip<HealthBatch>(text); break;
    case 3: roundTrip<TodaySnapshot>(text); break;
    case 4: roundTrip<HealthSnapshot>(text); break;
    case 5: roundTrip<MoneySnapshot>(text); break;
    case 6: roundTrip<LogEntry>(text); break;
    }
    return 0;
}
