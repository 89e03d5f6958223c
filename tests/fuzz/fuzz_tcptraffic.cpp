// fuzz-sources: platform/procfs.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=8192
//
// libFuzzer target: one buffer of the kernel's socket-diagnostics answer as the computer monitor
// reads it for each connection's traffic. Nothing may crash or read past the buffer, and no
// connection is read without an inode.
#include "platform/procfs.h"

#include <QHash>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace mivel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    std::uint32_t seq = 0;
    std::memcpy(&seq, data, 4);
    // An aligned copy, as the reader's own buffer is.
    std::vector<std::uint32_t> buffer((size - 4 + 3) / 4 + 1);
    std::memcpy(buffer.data(), data + 4, size - 4);
    QHash<std::uint64_t, TcpTraffic> out;
    (void)readTcpTraffic(reinterpret_cast<const char *>(buffer.data()), int(size - 4), seq, out);
    if (out.contains(0))
        std::abort();
    if (std::size_t(out.size()) * 72 > size)
        std::abort();
    return 0;
}
