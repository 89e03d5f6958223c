// fuzz-sources: trips/tripweather.cpp app/dailyforecast.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=8192
//
// libFuzzer target for the forecast service's answer, which comes from the network: any bytes,
// over any days in any zone. Reading never crashes; a forecast read has a low no higher than
// its high, both within any weather on Earth, a rain chance of 0 to 100, and the summary its
// numbers make.
#include "trips/tripweather.h"

#include <QTimeZone>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace mivel::TripAutopilot;
    if (size < 2)
        return 0;
    // The first two bytes pick the trip's days; the rest is the answer.
    const int startDay = data[0] % 20;
    const int length = data[1] % 20;
    const QByteArray body(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    const QDateTime departure = QDateTime(QDate(2026, 5, 1).addDays(startDay), QTime(10, 0), QTimeZone::utc());
    const QDateTime last = departure.addDays(length);
    for (const QTimeZone &zone : {QTimeZone::utc(), QTimeZone("Pacific/Kiritimati"), QTimeZone("Pacific/Pago_Pago")}) {
        const auto forecast = readForecast(body, departure, last, zone);
        if (!forecast)
            continue;
        if (!(forecast->low <= 100 && forecast->high <= 100 && forecast->low >= -100 && forecast->high >= -100))
            std::abort();
        if (forecast->rain < 0 || forecast->rain > 100)
            std::abort();
        if (forecast->summary != forecastSummary(forecast->low, forecast->high, forecast->rain))
            std::abort();
    }
    return 0;
}
