// fuzz-sources: money/ratescache.cpp app/environment.cpp app/httpexchange.cpp app/log.cpp app/settingsstore.cpp app/privatestore.cpp app/jsoncodec.cpp platform/trash.cpp app/graphemes.cpp
// fuzz-packages: Qt6Core Qt6Network Qt6Concurrent icu-uc
// fuzz-moc: money/ratescache.h app/settingsstore.h
// fuzz-libs: -lQCoro6Core -lQCoro6Network
// fuzz-options: -max_len=65536
//
// libFuzzer target for the central bank's reference-rate feed as it comes off the network: every
// day read has a valid date, the days come oldest first, and every rate kept is a finite number
// above zero (amounts are divided by it) under a code without a quote in it.
#include "money/ratescache.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString feed = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<mivel::RatesDay> days = mivel::Rates::parse(feed);
    for (qsizetype i = 0; i < days.size(); ++i) {
        const mivel::RatesDay &day = days[i];
        if (!day.date.isValid() || day.perEuro.isEmpty())
            std::abort();
        if (i > 0 && days[i - 1].date > day.date)
            std::abort();
        for (auto it = day.perEuro.cbegin(); it != day.perEuro.cend(); ++it) {
            if (!std::isfinite(it.value()) || it.value() <= 0)
                std::abort();
            if (it.key().contains(QLatin1Char('"')))
                std::abort();
        }
    }
    if (!days.isEmpty() && mivel::Rates::newestDate(days) != days.last().date)
        std::abort();
    return 0;
}
