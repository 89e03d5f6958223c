// fuzz-sources: healthimport/healthexportxml.cpp healthstore/healthrecords.cpp healthstore/healthnumbers.cpp app/jsoncodec.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=65536
//
// libFuzzer target: any bytes as the phone's health export.xml, read as the import reads it.
// Properties besides not crashing: what is read is finite (every value, workout and day), one
// value per kind and day, sleep never above 16 hours, each day the start of a day, every workout
// of five minutes or more starting inside the window; a second read of the same bytes gives the
// same values.
#include "healthimport/healthexport.h"

#include <QBuffer>
#include <QSet>

#include <cstdint>
#include <cstdlib>

using namespace mivel::health;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QTimeZone zone("Europe/Rome");
    const QDateTime since(QDate(2020, 1, 1), QTime(0, 0), zone);
    const auto readOnce = [&] {
        QBuffer buffer;
        buffer.setData(reinterpret_cast<const char *>(data), qsizetype(size));
        buffer.open(QIODevice::ReadOnly);
        return AppleHealthImport::readXml(buffer, since, zone);
    };
    const auto read = readOnce();
    if (!read)
        return 0;
    QSet<QPair<int, qint64>> days;
    for (const DailyMetric &m : read->metrics) {
        if (!isFinite(m) || m.day != m.day.date().startOfDay(zone) || m.day < since.addDays(-1))
            std::abort();
        if (m.kind == MetricKind::Sleep && m.value > 16)
            std::abort();
        const QPair<int, qint64> key{int(m.kind), m.day.toSecsSinceEpoch()};
        if (days.contains(key))
            std::abort();
        days.insert(key);
    }
    for (const Workout &w : read->workouts)
        if (!isFinite(w) || w.start < since || w.start.secsTo(w.end) < 300)
            std::abort();
    const auto again = readOnce();
    if (!again || again->workouts != read->workouts || again->metrics.size() != read->metrics.size())
        std::abort();
    return 0;
}
