// fuzz-sources: healthstore/healthfile.cpp healthstore/healthrecords.cpp healthstore/healthnumbers.cpp healthstore/healthsources.cpp healthstore/labcatalog.cpp app/jsoncodec.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=65536
//
// libFuzzer target: "health.json" as the health store reads it. Any bytes give a store or a
// refusal without a crash; whatever is read is finite and writes back (the text writer and the
// value writer giving the same document) and reads back the same, bad records included, a second
// save writing the same bytes; the
// per-day choice over it gives one value per kind and day; the lab names read give a key.
#include "healthstore/healthfile.h"
#include "healthstore/healthsources.h"
#include "healthstore/labcatalog.h"

#include <QSet>

#include <algorithm>

#include <cstdint>
#include <cstdlib>

using namespace mivel;
using namespace mivel::health;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto read = json::decode<HealthData>(bytes);
    if (!read)
        return 0;
    for (const DailyMetric &m : read->metrics)
        if (!isFinite(m))
            std::abort();
    for (const LabMarker &m : read->markers) {
        if (!isFinite(m))
            std::abort();
        (void)rangeText(m);
        (void)labs::markerKey(m.name);
    }
    const auto text = json::Codec<HealthData>::encodeText(*read, {});
    const auto value = json::Codec<HealthData>::encode(*read, {});
    if (!text || !value)
        std::abort();
    // Written back, nothing is lost, and a second save writes the same bytes.
    const auto again = json::decode<HealthData>(*text);
    if (!again || again->metrics.size() != read->metrics.size() || again->markers.size() != read->markers.size()
        || again->workouts.size() != read->workouts.size() || again->readings.size() != read->readings.size()
        || again->nights.size() != read->nights.size() || again->logs.size() != read->logs.size()
        || again->supplements.size() != read->supplements.size() || again->unreadableCount() != read->unreadableCount()
        || again->others.size() != read->others.size())
        std::abort();
    const auto second = json::Codec<HealthData>::encodeText(*again, {});
    if (!second || *second != *text)
        std::abort();
    // Plain printable texts come back exactly, and both writers agree (the value writer can't
    // write a lone surrogate as UTF-8; the text writer escapes it, so the bytes above stay the same).
    const bool plain = !bytes.contains("\\u") && std::all_of(bytes.cbegin(), bytes.cend(), [](char c) {
        return (uchar(c) >= 0x20 && uchar(c) < 0x7f) || c == '\n' || c == '\t' || c == '\r';
    });
    if (plain) {
        const auto parsed = json::parse(*text);
        if (!parsed || *parsed != *value)
            std::abort();
        if (*again != *read)
            std::abort();
    }

    const QDateTime now = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC);
    const auto primaries = sources::primaries(read->metrics, read->workouts, {}, now);
    const QList<DailyMetric> chosen = sources::pickMetrics(read->metrics, primaries);
    QSet<QPair<qint64, int>> pairs;
    for (const DailyMetric &m : chosen)
        pairs.insert({m.day.toMSecsSinceEpoch(), int(m.kind)});
    if (pairs.size() != chosen.size())
        std::abort();
    if (sources::pickWorkouts(read->workouts, std::nullopt).size() > read->workouts.size())
        std::abort();
    return 0;
}
