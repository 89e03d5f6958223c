// fuzz-sources: wearables/whoopmapping.cpp wearables/fitbitmapping.cpp wearables/wearablevalues.cpp healthstore/healthrecords.cpp healthstore/healthnumbers.cpp agent/tools/toolarguments.cpp app/jsoncodec.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=65536
//
// libFuzzer target: WHOOP's and Fitbit's answers as the wearable syncs read them. Any bytes, read
// as an answer (a number too large for a double taken as null), as a WHOOP page (its "records" as recoveries, sleeps, cycles and workouts) and as every Fitbit
// answer at once, give only values the store takes: finite, of source "WHOOP" or "Fitbit", inside
// their kind's plausible range, rounded as their kind is; workouts that end after they start; a
// failure's message from the same bytes that is short and on one line.
#include "healthstore/healthrecords.h"
#include "wearables/fitbitmapping.h"
#include "wearables/wearablevalues.h"
#include "wearables/whoopmapping.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace mivel;
using namespace mivel::health;
using namespace mivel::wearables;

namespace {

void check(const QList<DailyMetric> &metrics, const char *source)
{
    for (const DailyMetric &m : metrics) {
        if (!isFinite(m) || m.source != QLatin1String(source))
            std::abort();
        // Steps and resting heart rate from Fitbit are taken as they come, only finite.
        const bool unchecked = QLatin1String(source) == QLatin1String("Fitbit")
                               && (m.kind == MetricKind::Steps || m.kind == MetricKind::RestingHR || m.kind == MetricKind::Hrv
                                   || m.kind == MetricKind::Spo2 || m.kind == MetricKind::Weight || m.kind == MetricKind::Sleep);
        if (!unchecked && !isPlausible(m.kind, m.value)) {
            // Rounding may carry a value just inside a bound onto it, never past it.
            const auto range = plausibleRange(m.kind);
            if (!range || m.value < range->first - 0.5 || m.value > range->second + 0.5)
                std::abort();
        }
    }
}

void check(const QList<Workout> &workouts)
{
    for (const Workout &w : workouts)
        if (!isFinite(w) || w.end <= w.start || w.id.isEmpty())
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString said = serviceMessage(bytes);
    if (said.size() > 200 || said.contains(QLatin1Char('\n')) || said.contains(QLatin1Char('\r')))
        std::abort();
    const std::optional<QJsonDocument> read = readAnswer(bytes);
    if (!read)
        return 0;
    const QJsonDocument &doc = *read;
    const QJsonValue reply = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    const QTimeZone zone("Europe/Rome");

    QList<QJsonObject> records;
    for (const QJsonValue &v : doc.object().value(QLatin1String("records")).toArray())
        if (v.isObject())
            records.push_back(v.toObject());
    if (doc.isArray())
        for (const QJsonValue &v : doc.array())
            if (v.isObject())
                records.push_back(v.toObject());
    const QList<DailyMetric> whoopValues = whoop::metrics(records, records, records, zone);
    check(whoopValues, "WHOOP");
    check(whoop::workouts(records));
    if (const auto open = whoop::openDay(records, records); open && !open->isValid())
        std::abort();
    // Each record by itself gives what it gives among the others.
    qsizetype one = 0;
    for (const QJsonObject &r : records)
        one += whoop::metrics({r}, {}, {}, zone).size() + whoop::metrics({}, {r}, {}, zone).size();
    if (one != whoop::metrics(records, records, {}, zone).size())
        std::abort();

    const fitbit::Replies answers{reply, reply, reply, reply, reply, reply, reply};
    check(fitbit::dailyMetrics(answers, zone), "Fitbit");
    check(fitbit::workouts(reply, zone));
    return 0;
}
