#pragma once

// The life record: the day facts the insights can't read back later from anywhere else (that a
// day was a travel day, the hours of time-zone change on arriving, the day's outdoor high and
// rain where the user was), one number per day feature
// per calendar day, in "life-record.json" in the data folder (owner-only, written atomically).
//
//   {"since": 1767225600, "days": {"2026-03-07": {"travelDay": 1, "zoneShift": 6}}}
//
// `since` is the start of the day of the first write that changed anything and never moves; a
// day at or after it without a recorded travelDay or zoneShift reads as 0 there (the record was
// kept), a day before it reads only what is recorded. Every write drops the days older than 400
// days before today; a write that changes nothing writes no file and tells nobody. Day keys that
// aren't dates ("2020-02-30") are skipped by readers and dropped at the next write; names that
// are no feature are skipped by readers and kept in their day, and so are values that aren't
// numbers (a day that isn't an object is dropped at the next write); one such value never sets
// the record aside. Values that aren't finite are never written. Any thread; the store's lock
// guards the value.

#include "app/privatestore.h"
#include "healthstore/liferecordweather.h"
#include "proactive/outcomes.h"

#include <QDate>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QTimeZone>

#include <map>
#include <optional>

namespace mivel::health {

inline constexpr auto kLifeRecordFile = "life-record.json";
inline constexpr int kLifeRecordDays = 400;

// The record as the day table reads it.
struct LifeRecordDays {
    std::optional<QDate> since;
    QMap<QDate, std::map<DayFeature, double>> values;
    bool operator==(const LifeRecordDays &) const = default;
};

// One journey as the record takes it: when it left, when it arrived, and the hours of
// time-zone change between its ends (none when not known: a train, an airport not in the table).
struct TravelLeg {
    QDateTime departs;
    std::optional<QDateTime> arrives;
    std::optional<double> zoneShift;
};

class LifeRecord
{
public:
    // `file`: none for a record in memory only. Days are calendar days of `zone`.
    explicit LifeRecord(std::optional<QString> file, QTimeZone zone = QTimeZone::systemTimeZone());

    [[nodiscard]] LifeRecordDays days() const;
    // The zone whose calendar days the record keeps.
    [[nodiscard]] const QTimeZone &zone() const { return m_zone; }
    // Sets each given feature of each given day (other features of the day kept); days older
    // than 400 days before `now`'s day are never stored, but one the file lacks still makes a
    // write (which drops the days that aged out). Whether the file was written; the error of a
    // save that failed (the values stay in memory).
    std::expected<bool, QString> record(const QMap<QDate, std::map<DayFeature, double>> &values, const QDateTime &now);
    // outdoorHigh and rainMM of each day before `now`'s day and within the 400 days (a later
    // entry of a day replaces an earlier one); other days, and days without either number,
    // write nothing.
    std::expected<bool, QString> recordWeather(const QList<WeatherDay> &days, const QDateTime &now);
    // travelDay 1 on each departure day and each arrival day up to `now`, zoneShift on the
    // arrival day (the largest of the day's arrivals); journeys that haven't left are skipped,
    // and so are days older than the record keeps, so the same old trips again write nothing.
    std::expected<bool, QString> recordTrips(const QList<TravelLeg> &legs, const QDateTime &now);
    // Told after each write that reached the file, on the writing thread.
    void setOnChange(std::function<void()> onChange) { m_store.setOnChange(std::move(onChange)); }

    struct Saved {
        std::optional<QDateTime> since;
        // Day key to the day's object; kept as JSON so that one wrongly typed value (a text
        // where a number belongs, a day that isn't an object) is skipped by readers and never
        // sets the whole record aside.
        std::map<QString, QJsonValue> days;
        static auto jsonFields()
        {
            return std::tuple{json::field("since", &Saved::since), json::field("days", &Saved::days)};
        }
    };

private:
    QTimeZone m_zone;
    PrivateStore<Saved> m_store;
};

// The feature of a name ("travelDay"); none for any other text.
[[nodiscard]] std::optional<DayFeature> featureOfName(const QString &name);

} // namespace mivel::health
