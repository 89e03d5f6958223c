// fuzz-sources: life/weekbrief/leavebygeocoder.cpp app/httpexchange.cpp
// fuzz-packages: Qt6Core Qt6Network
// fuzz-options: -max_len=65536
//
// libFuzzer target for a geocoder's answer, which comes from the network (the service the user
// names for the home address): any bytes. Reading never crashes; a place read has a finite
// latitude and longitude in range, as the route planner is given them.
#include "life/weekbrief/leavebygeocoder.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<mivel::GeoPoint> place = mivel::readGeocoderAnswer(body);
    if (!place)
        return 0;
    if (!std::isfinite(place->lat) || !std::isfinite(place->lon) || std::fabs(place->lat) > 90 || std::fabs(place->lon) > 180)
        std::abort();
    return 0;
}
