// fuzz-sources: trips/briefweather.cpp trips/tripweather.cpp app/dailyforecast.cpp trips/airports.cpp trips/tripsmail.cpp trips/trip.cpp trips/tripstore.cpp signals/signaltypes.cpp trips/stays.cpp trips/tripslog.cpp mail/mailsense.cpp mail/mailsensecheck.cpp mail/mailsensefinding.cpp mail/senderdomain.cpp mail/mailheader.cpp mail/understanding/featurehandlers.cpp app/privatelog.cpp app/jsoncodec.cpp app/privatestore.cpp app/log.cpp app/settingsstore.cpp app/environment.cpp platform/trash.cpp app/wallclock.cpp platform/procfs.cpp app/graphemes.cpp app/clocktext.cpp app/desktopclock.cpp app/skeletondate.cpp
// fuzz-packages: Qt6Core Qt6Concurrent libpsl icu-uc icu-i18n gio-2.0
// fuzz-moc: app/settingsstore.h
// fuzz-libs: -lQCoro6Core
// fuzz-options: -max_len=8192
//
// libFuzzer target for the brief's weather answers, which come from the network: the forecast
// with its current conditions and the place search, any bytes. Reading never crashes; a weather
// read has a low no higher than its high, both and the temperature now within any weather on
// Earth, a rain chance of 0 to 100 and a summary and symbol; a place found lies on the globe.
#include "trips/briefweather.h"

#include <QTimeZone>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace mivel::brief;
    if (size < 1)
        return 0;
    // The first byte picks the day asked; the rest is the answer.
    const QDateTime now = QDateTime(QDate(2026, 5, 1).addDays(data[0] % 20), QTime(8, 0), QTimeZone::utc());
    const QByteArray body(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (const auto weather = readWeather(body, now, QStringLiteral("Berlin"))) {
        if (weather->low > weather->high || std::abs(weather->low) > 100 || std::abs(weather->high) > 100
            || std::abs(weather->now) > 100)
            std::abort();
        if (weather->rain < 0 || weather->rain > 100 || weather->summary.isEmpty() || weather->symbol.isEmpty())
            std::abort();
    }
    if (const auto place = readPlaceSearch(body))
        if (!std::isfinite(place->latitude) || !std::isfinite(place->longitude) || std::abs(place->latitude) > 90
            || std::abs(place->longitude) > 180)
            std::abort();
    return 0;
}
