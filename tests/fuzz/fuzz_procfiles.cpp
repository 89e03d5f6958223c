// fuzz-sources: platform/procfs.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=8192
//
// libFuzzer target: the kernel's files as the computer monitor reads them (/proc/<pid>/stat,
// status, io and cgroup, /proc/stat, meminfo, pressure/memory, vmstat, net/dev, net/arp). The first byte
// picks the parser, the rest is the file. Nothing may crash, and what is read holds together:
// a named app id is never empty, pressure averages are percentages, ports and counts stay sane.
#include "platform/procfs.h"

#include <QByteArray>

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace mivel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray text(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] % 10) {
    case 0:
        if (const auto stat = parseProcStat(text)) {
            // The name lies between the first "(" and the last ")".
            if (stat->comm.size() > text.size())
                std::abort();
        }
        break;
    case 1:
        (void)parseProcStatus(text);
        break;
    case 2:
        (void)parseProcIo(text);
        break;
    case 3:
        if (const auto place = parseCgroup(text)) {
            if (place->kind == UnitPlace::Kind::App && place->appId.isEmpty())
                std::abort();
        }
        break;
    case 4: {
        const KernelStat stat = parseKernelStat(text);
        if (stat.cores.size() > text.size())
            std::abort();
        break;
    }
    case 5: {
        const MemInfo info = parseMemInfo(text);
        if (info.hasAvailable && info.available % 1024 != 0)
            std::abort();
        break;
    }
    case 6:
        if (const auto psi = parsePressure(text)) {
            if (!(psi->some10 >= 0 && psi->some10 <= 100 && psi->full10 >= 0 && psi->full10 <= 100))
                std::abort();
        }
        break;
    case 7:
        (void)parseSwapActivity(text);
        break;
    case 8:
        for (const Neighbour &row : parseArpTable(text)) {
            if (row.mac.size() != 17 || row.address.isEmpty())
                std::abort();
        }
        break;
    default:
        (void)parseNetDev(text);
        break;
    }
    return 0;
}
