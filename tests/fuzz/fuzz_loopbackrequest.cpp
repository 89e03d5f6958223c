// fuzz-sources: signin/loopbackrequest.cpp mcp/oauthform.cpp mcp/signinrecords.cpp app/httpexchange.cpp
// fuzz-packages: Qt6Core Qt6Network
// fuzz-options: -max_len=20000
//
// libFuzzer target for what arrives on the sign-ins' loopback port: any bytes, read as the
// request the browser sends back, whole or in two pieces. A whole request has a target that
// starts with "/" and a path that is its start; a request read whole is read the same way from
// any longer prefix, and nothing past 16 KiB is ever taken as a request.
#include "signin/loopbackrequest.h"

#include <cstdint>
#include <cstdlib>

using mivel::signin::LoopbackRequest;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const LoopbackRequest whole = mivel::signin::readLoopbackRequest(bytes);
    if (whole.state == LoopbackRequest::State::Complete) {
        if (!whole.target.startsWith('/') || !whole.target.startsWith(whole.path) || bytes.size() > mivel::signin::kLargestRequest)
            std::abort();
        for (const auto &item : whole.query)
            (void)item.name.size();
    }
    // A first piece that ends before the head's end is never taken for a whole request.
    const QByteArray first = bytes.first(bytes.size() / 2);
    if (!first.contains("\r\n\r\n") && mivel::signin::readLoopbackRequest(first).state == LoopbackRequest::State::Complete)
        std::abort();
    (void)mivel::signin::targetQuery(bytes);
    return 0;
}
