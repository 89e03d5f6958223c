// fuzz-sources: phone/handshakerecords.cpp phone/linkjson.cpp phone/linkerror.cpp app/jsoncodec.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=65536
//
// libFuzzer target for the first frame a stranger sends the computer's link listener: the Hello
// of the handshake. Nothing may crash; a Hello the computer takes is version 1 with a 32-byte
// nonce and a 32-byte share, and writes back and reads again to the same Hello.
#include "phone/handshakerecords.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace mivel::phone;
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto hello = handshake::readHello(body);
    if (!hello) {
        if (!hello.error().is(LinkError::refused))
            std::abort();
        return 0;
    }
    if (hello->version != 1 || hello->nonce.data.size() != 32 || !hello->share || hello->share->data.size() != 32)
        std::abort();
    const auto written = encodeLink(*hello);
    if (!written)
        std::abort();
    const auto again = handshake::readHello(*written);
    if (!again || !(*again == *hello))
        std::abort();
    return 0;
}
