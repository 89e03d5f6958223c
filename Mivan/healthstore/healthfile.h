#pragma once

// What "health.json" holds, and its codec.
//
// The file is one JSON object: the arrays "markers", "metrics", "workouts", "readings",
// "nights", "logs" and "supplements" (always written, [] when empty), "appleDays" (always
// written), and "phoneThrough" and "whoopOpen" when set; dates are seconds since 1970.
//
// Reading is per element: an element that doesn't decode (a kind this build doesn't know, a
// missing key, a wrong type, a number that isn't finite) is kept as it was read and written back
// after the others, so one bad record never empties the store nor is lost. Keys this build
// doesn't know are kept too. A file that isn't an object, or whose record key holds something
// other than a list, doesn't decode (the store sets it aside). "phoneThrough" and "whoopOpen"
// of the wrong type read as absent, and "appleDays" with any bad mark as empty (they are only
// progress marks).

#include "healthstore/healthrecords.h"

#include <QJsonArray>
#include <QJsonObject>

#include <map>

namespace mivel::health {

// A day of an import and the time up to which its totals were counted.
struct DayThrough {
    QDateTime day;
    QDateTime through;

    bool operator==(const DayThrough &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("day", &DayThrough::day), json::field("through", &DayThrough::through)};
    }
};

struct HealthData {
    QList<LabMarker> markers;
    QList<DailyMetric> metrics;
    QList<Workout> workouts;
    QList<HealthReading> readings;
    QList<SleepNight> nights;
    QList<HealthLog> logs;
    QList<Supplement> supplements;
    // The latest time up to which the phone's health data had been taken; only moves forward.
    std::optional<QDateTime> phoneThrough;
    // Days of the phone's import still running when taken, and up to when they were counted.
    QList<DayThrough> appleDays;
    // The one WHOOP day still open, and up to when it was counted.
    std::optional<DayThrough> whoopOpen;

    // Elements that didn't decode, by the key of their list, as they were read.
    std::map<QString, QJsonArray> unreadable;
    // Keys of the file this build doesn't know, as they were read.
    QJsonObject others;

    bool operator==(const HealthData &) const = default;

    // The number of elements kept unread.
    [[nodiscard]] qsizetype unreadableCount() const;
};

} // namespace mivel::health

namespace mivel::json {
template<>
struct Codec<mivel::health::HealthData> {
    static Result<QJsonValue> encode(const mivel::health::HealthData &data, const Options &o);
    // The same JSON written straight to text: three years of daily values and readings are a
    // quarter of a million records, rewritten on every change.
    static Result<QByteArray> encodeText(const mivel::health::HealthData &data, const Options &o);
    static Result<mivel::health::HealthData> decode(const QJsonValue &value, const Options &o);
};
} // namespace mivel::json
