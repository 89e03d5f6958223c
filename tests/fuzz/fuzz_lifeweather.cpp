// fuzz-sources: healthstore/liferecordweather.cpp app/dailyforecast.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=16384
//
// libFuzzer target for the forecast service's past week, which comes from the network and goes
// into the life record: any bytes. Reading never crashes; days read are real dates, and every
// number kept is finite (the record's JSON can hold no other).
#include "healthstore/liferecordweather.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto days = mivel::health::readWeatherHistory(body);
    if (!days)
        return 0;
    for (const mivel::health::WeatherDay &day : *days) {
        if (!day.day.isValid())
            std::abort();
        if ((day.high && !std::isfinite(*day.high)) || (day.rainMM && !std::isfinite(*day.rainMM)))
            std::abort();
    }
    return 0;
}
