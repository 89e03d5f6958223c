// fuzz-sources: phone/linkjson.cpp app/jsoncodec.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=300000
//
// libFuzzer target for the way the phone link reads and writes large byte values beside the JSON
// classes (a photo, a wallet file): the first byte picks the reader (0 a request, 1 an event),
// the rest is the JSON text. Reading with long strings set aside must give exactly what reading
// the whole text gives (the same value, or a failure both ways), and what reads writes back,
// through the placeholders, to a text that reads again to an equal value.
#include "phone/linkmessages.h"

#include <cstdint>
#include <cstdlib>

namespace {

template<class T>
void check(const QByteArray &text)
{
    using namespace mivel;
    const auto beside = phone::decodeLink<T>(text);
    const auto whole = json::decode<T>(text, json::Options{json::DateForm::SecondsSince1970});
    if (beside.has_value() != whole.has_value())
        std::abort();
    if (!beside)
        return;
    if (!(*beside == *whole))
        std::abort();
    const auto written = phone::encodeLink(*beside);
    if (!written)
        return; // a number the parser took as infinite can't be written back, and isn't
    const auto again = json::decode<T>(*written, json::Options{json::DateForm::SecondsSince1970});
    if (!again || !(*again == *beside))
        std::abort();
}

void checkBase64(const QByteArray &sample)
{
    using namespace mivel;
    if (phone::base64Text(sample) != sample.toBase64())
        std::abort();
    // The strict reading takes exactly the texts that are the one encoding of some bytes.
    const auto strict = phone::base64Bytes(sample);
    const QByteArray lenient = QByteArray::fromBase64(sample);
    if (strict.has_value() != (lenient.toBase64() == sample) || (strict && *strict != lenient))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace mivel::phone;
    if (size < 1)
        return 0;
    const QByteArray text(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    if (data[0] % 2 == 0)
        check<LinkRequest>(text);
    else
        check<LinkEvent>(text);
    checkBase64(text.left(4096));
    return 0;
}
