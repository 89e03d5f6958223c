// fuzz-sources: healthstore/liferecord.cpp healthstore/daytable.cpp app/privatestore.cpp app/jsoncodec.cpp app/log.cpp app/environment.cpp platform/procfs.cpp platform/trash.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=16384
//
// libFuzzer target for "life-record.json" as the life record reads it back: any bytes as the
// file. Reading never crashes; every day read is a real date and every value finite; a write
// over it keeps that so and reads back what it wrote.
#include "healthstore/liferecord.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace mivel;
using namespace mivel::health;

namespace {

void checkDays(const LifeRecordDays &read)
{
    if (read.since && !read.since->isValid())
        std::abort();
    for (auto it = read.values.cbegin(); it != read.values.cend(); ++it) {
        if (!it.key().isValid())
            std::abort();
        for (const auto &[feature, value] : it.value())
            if (!std::isfinite(value))
                std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("life-record.json"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qsizetype(size));
    }
    const QTimeZone zone("Europe/Berlin");
    LifeRecord record(path, zone);
    checkDays(record.days());
    const QDateTime now(QDate(2026, 3, 12), QTime(18, 0), zone);
    const QList<TravelLeg> legs = {{now.addDays(-3), now.addDays(-2), 2.0}};
    (void)record.recordTrips(legs, now);
    const LifeRecordDays after = record.days();
    checkDays(after);
    const auto arrival = after.values.constFind(now.addDays(-2).date());
    if (arrival != after.values.cend() && arrival->count(DayFeature::ZoneShift) && arrival->at(DayFeature::ZoneShift) < 2)
        std::abort();
    return 0;
}
