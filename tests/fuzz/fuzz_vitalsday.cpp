// fuzz-sources: monitor/machistory.cpp app/privatestore.cpp app/log.cpp app/jsoncodec.cpp app/environment.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=16384
//
// libFuzzer target: one day file of the computer's hourly history ("vitals/<day>.json"). Reading
// never crashes; what reads is written back and reads the same; merging a read hour with itself
// keeps at most 21 app rows and a finite mean.
#include "monitor/machistory.h"

#include <QByteArray>

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace mivel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto hours = decodeHours(bytes);
    if (!hours)
        return 0;
    const auto again = decodeHours(encodeHours(*hours));
    if (!again || again->size() != hours->size())
        std::abort();
    for (qsizetype i = 0; i < hours->size(); ++i) {
        if (!((*again)[i] == (*hours)[i]))
            std::abort();
        const MacHour merged = (*hours)[i].merged((*hours)[i]);
        if (merged.apps.size() > 21 || (std::isfinite((*hours)[i].cpu) && !std::isfinite(merged.cpu) && merged.samples < 1e9))
            std::abort();
    }
    return 0;
}
