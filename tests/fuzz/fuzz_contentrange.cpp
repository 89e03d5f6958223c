// fuzz-sources: voice/contentrange.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=256
//
// libFuzzer target: the Content-Range header of the voice model's release host, as a resumed
// download reads it. Any bytes give no range or one that fits together: its first byte at most
// its last, its last inside the file's size, no number negative.
#include "voice/contentrange.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<mivel::ContentRange> range
        = mivel::parseContentRange(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (range && (range->first < 0 || range->first > range->last || range->last >= range->total))
        abort();
    return 0;
}
