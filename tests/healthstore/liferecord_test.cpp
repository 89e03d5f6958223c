// The life record: its file as written (owner-only, the day keys, "since"), the writes that
// change nothing, the 400 days kept, what readers skip, the trips' travel days and zone shifts,
// and the day table's reading of it.
#include "healthstore/liferecord.h"

#include "healthstore/daytable.h"
#include "healthstore/healthstore.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

using namespace mivel;
using namespace mivel::health;

namespace {

const QTimeZone kBerlin("Europe/Berlin");

QDateTime at(int year, int month, int day, int hour = 12)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), kBerlin);
}

QJsonObject fileObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

TEST(LifeRecord, TheFirstWriteSetsSinceAndTheSameValuesAgainWriteNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(kLifeRecordFile));
    LifeRecord record(path, kBerlin);
    int told = 0;
    record.setOnChange([&] { ++told; });
    const QDateTime now = at(2026, 3, 12);
    // Only an old day: "since" is still today's start.
    const QMap<QDate, std::map<DayFeature, double>> values{{QDate(2026, 1, 5), {{DayFeature::TravelDay, 1}}}};
    ASSERT_EQ(record.record(values, now), true);
    EXPECT_EQ(told, 1);
    const QJsonObject saved = fileObject(path);
    EXPECT_EQ(saved.value("since").toDouble(), double(QDate(2026, 3, 12).startOfDay(kBerlin).toSecsSinceEpoch()));
    EXPECT_EQ(saved.value("days").toObject().value("2026-01-05").toObject().value("travelDay").toDouble(), 1);
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFileDevice::Permissions());

    const QDateTime modified = QFileInfo(path).lastModified();
    EXPECT_EQ(record.record(values, now.addDays(3)), false);
    EXPECT_EQ(told, 1) << "nothing changed: no write, nobody told";
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);
    EXPECT_EQ(record.days().since, QDate(2026, 3, 12)) << "since never moves";

    // A value that isn't finite is never written (JSON can't hold it), and alone writes nothing.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(record.record({{QDate(2026, 3, 11), {{DayFeature::OutdoorHigh, nan}}}}, now), false);
    EXPECT_FALSE(record.days().values.contains(QDate(2026, 3, 11)));
}

TEST(LifeRecord, OnlyFourHundredDaysAreKeptAndDaysThatArentDatesGo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(kLifeRecordFile));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"since": 1700000000.5, "days": {"2020-02-30": {"travelDay": 1}, "hello": {"rainMM": 2},
                       "2026-03-01": {"outdoorHigh": 9.5, "pollen": 3}, "2024-12-01": {"rainMM": 4}}})");
    }
    LifeRecord record(path, kBerlin);
    const LifeRecordDays read = record.days();
    EXPECT_EQ(read.values.size(), 2) << "keys that aren't dates are skipped";
    EXPECT_EQ(read.values.value(QDate(2026, 3, 1)), (std::map<DayFeature, double>{{DayFeature::OutdoorHigh, 9.5}}));

    const QDateTime now = at(2026, 3, 12);
    ASSERT_EQ(record.record({{QDate(2026, 3, 1), {{DayFeature::RainMM, 1.25}}},
                             {QDate(2025, 2, 4), {{DayFeature::TravelDay, 1}}}},
                            now),
              true);
    const QJsonObject days = fileObject(path).value("days").toObject();
    EXPECT_EQ(days.keys(), (QStringList{"2026-03-01"})) << "the 401st day back, the old day and the bad keys go";
    const QJsonObject kept = days.value("2026-03-01").toObject();
    EXPECT_EQ(kept.value("outdoorHigh").toDouble(), 9.5);
    EXPECT_EQ(kept.value("rainMM").toDouble(), 1.25);
    EXPECT_EQ(kept.value("pollen").toDouble(), 3) << "a name that is no feature stays in its day";
}

// A day older than the record keeps is never stored, so handing it in again and again (as every
// sweep does with the trips of the whole window) writes nothing and tells nobody.
TEST(LifeRecord, ADayTooOldToKeepWritesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(kLifeRecordFile));
    LifeRecord record(path, kBerlin);
    int told = 0;
    record.setOnChange([&] { ++told; });
    const QDateTime now = at(2026, 3, 12, 18);
    ASSERT_EQ(record.record({{QDate(2026, 3, 10), {{DayFeature::RainMM, 2}}}}, now), true);
    const QList<TravelLeg> old = {{now.addDays(-401), now.addDays(-401).addSecs(7200), 3.0}};
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(record.recordTrips(old, now), false) << i;
    EXPECT_EQ(told, 1);
    EXPECT_EQ(fileObject(path).value("days").toObject().keys(), QStringList{"2026-03-10"});
}

// Handed to the record itself, a day too old to keep that the file lacks still makes a write,
// which drops the days that aged out meanwhile; the old day itself isn't kept.
TEST(LifeRecord, AnOldDayTheFileLacksStillWritesAndPrunes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(kLifeRecordFile));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"since": 1735686000, "days": {"2025-01-01": {"travelDay": 1}, "2026-03-01": {"rainMM": 2}}})");
    }
    LifeRecord record(path, kBerlin);
    const QDateTime now = at(2026, 3, 12);
    const QMap<QDate, std::map<DayFeature, double>> old{{QDate(2024, 12, 1), {{DayFeature::TravelDay, 1}}}};
    ASSERT_EQ(record.record(old, now), true);
    const QJsonObject saved = fileObject(path);
    EXPECT_EQ(saved.value("since").toDouble(), 1735686000.0) << "since never moves";
    EXPECT_EQ(saved.value("days").toObject().keys(), QStringList{"2026-03-01"}) << "the old day isn't kept; the aged one goes";
}

TEST(LifeRecord, TripsMarkTheirDaysAndTheLargestShiftOfAnArrivalDay)
{
    LifeRecord record(std::nullopt, kBerlin);
    const QDateTime now = at(2026, 3, 12, 18);
    const QList<TravelLeg> legs = {
        {at(2026, 3, 1, 9), at(2026, 3, 1, 15), 2.0},       // same day: one travel day
        {at(2026, 3, 4, 22), at(2026, 3, 5, 8), 5.0},      // arrives the next day
        {at(2026, 3, 5, 6), at(2026, 3, 5, 7), 2.0},       // lands the same day, smaller shift
        {at(2026, 3, 7, 10), at(2026, 3, 7, 14), std::nullopt}, // a train
        {at(2026, 3, 12, 16), at(2026, 3, 12, 23), 9.0},   // in the air now
        {at(2026, 3, 20, 9), at(2026, 3, 20, 12), 1.0},    // hasn't left
    };
    ASSERT_EQ(record.recordTrips(legs, now), true);
    const LifeRecordDays read = record.days();
    using M = std::map<DayFeature, double>;
    EXPECT_EQ(read.values.value(QDate(2026, 3, 1)), (M{{DayFeature::TravelDay, 1}, {DayFeature::ZoneShift, 2}}));
    EXPECT_EQ(read.values.value(QDate(2026, 3, 4)), (M{{DayFeature::TravelDay, 1}}));
    EXPECT_EQ(read.values.value(QDate(2026, 3, 5)), (M{{DayFeature::TravelDay, 1}, {DayFeature::ZoneShift, 5}}));
    EXPECT_EQ(read.values.value(QDate(2026, 3, 7)), (M{{DayFeature::TravelDay, 1}}));
    EXPECT_EQ(read.values.value(QDate(2026, 3, 12)), (M{{DayFeature::TravelDay, 1}})) << "landed after now: departure only";
    EXPECT_FALSE(read.values.contains(QDate(2026, 3, 20)));
}

// The day table: travelDay and zoneShift are 0 on days since the record began that have none,
// absent before it; the weather only as recorded.
TEST(LifeRecord, TheDayTableReadsTravelAsZeroOnlySinceTheRecordBegan)
{
    HealthStore store(std::nullopt, nullptr, kBerlin);
    const QDateTime now = at(2026, 3, 12);
    LifeRecordDays record;
    record.since = QDate(2026, 3, 10);
    record.values[QDate(2026, 3, 9)] = {{DayFeature::TravelDay, 1}, {DayFeature::OutdoorHigh, 14}};
    record.values[QDate(2026, 3, 11)] = {{DayFeature::ZoneShift, 3}};
    DayExtras extras;
    extras.record = [&] { return record; };
    const QList<LifeDay> table = buildDayTable(store, now, 5, extras);
    ASSERT_EQ(table.size(), 5);
    EXPECT_FALSE(table[0].values.contains(DayFeature::TravelDay)) << "before the record began, nothing recorded";
    EXPECT_EQ(table[1].values.at(DayFeature::TravelDay), 1);
    EXPECT_EQ(table[1].values.at(DayFeature::OutdoorHigh), 14);
    EXPECT_FALSE(table[1].values.contains(DayFeature::ZoneShift));
    EXPECT_EQ(table[2].values.at(DayFeature::TravelDay), 0);
    EXPECT_EQ(table[2].values.at(DayFeature::ZoneShift), 0);
    EXPECT_FALSE(table[2].values.contains(DayFeature::OutdoorHigh));
    EXPECT_EQ(table[3].values.at(DayFeature::ZoneShift), 3);
    EXPECT_EQ(table[3].values.at(DayFeature::TravelDay), 0);
}

// The weather: only days before today, a later entry of a day replacing an earlier, a day with
// neither number writing nothing; the values come back from the file in a new record.
TEST(LifeRecord, WeatherOfPastDaysOnlyAndBackFromTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(kLifeRecordFile));
    const QDateTime now = at(2026, 3, 12, 0);
    {
        LifeRecord record(path, kBerlin);
        const QList<WeatherDay> days = {
            {QDate(2026, 3, 9), 11.5, 0.0},
            {QDate(2026, 3, 10), 9.0, std::nullopt},
            {QDate(2026, 3, 10), 8.25, 3.5},           // the same day again: this one counts
            {QDate(2026, 3, 11), std::nullopt, std::nullopt}, // nothing known: nothing written
            {QDate(2026, 3, 12), 15.0, 1.0},           // today: not yet a whole day
            {QDate(2026, 3, 13), 16.0, 0.0},           // a forecast
        };
        ASSERT_EQ(record.recordWeather(days, now), true);
        EXPECT_EQ(record.recordWeather(days, now), false) << "the same weather again writes nothing";
        EXPECT_EQ(record.recordWeather({{QDate(2026, 3, 12), 15.0, 1.0}}, now), false);
    }
    LifeRecord again(path, kBerlin);
    const LifeRecordDays read = again.days();
    using M = std::map<DayFeature, double>;
    EXPECT_EQ(read.values.value(QDate(2026, 3, 9)), (M{{DayFeature::OutdoorHigh, 11.5}, {DayFeature::RainMM, 0}}));
    EXPECT_EQ(read.values.value(QDate(2026, 3, 10)), (M{{DayFeature::OutdoorHigh, 8.25}, {DayFeature::RainMM, 3.5}}));
    EXPECT_EQ(read.values.keys(), (QList<QDate>{QDate(2026, 3, 9), QDate(2026, 3, 10)}));
    const QJsonObject days = fileObject(path).value("days").toObject();
    EXPECT_EQ(days.value("2026-03-10").toObject().value("rainMM").toDouble(), 3.5);
}

// One wrongly typed value (a text for a number, a day that isn't an object) never sets the
// record and its 400 days aside: readers skip it, the next write keeps the rest.
TEST(LifeRecord, AWronglyTypedValueLosesNoHistory)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(kLifeRecordFile));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"since": 1767225600, "days": {"2026-03-01": {"travelDay": "yes", "rainMM": 2, "outdoorHigh": null},
                       "2026-03-02": 5, "2026-03-03": {"zoneShift": true, "outdoorHigh": 7}}})");
    }
    LifeRecord record(path, kBerlin);
    using M = std::map<DayFeature, double>;
    const LifeRecordDays read = record.days();
    EXPECT_TRUE(read.since.has_value());
    EXPECT_EQ(read.values.value(QDate(2026, 3, 1)), (M{{DayFeature::RainMM, 2}}));
    EXPECT_EQ(read.values.value(QDate(2026, 3, 3)), (M{{DayFeature::OutdoorHigh, 7}}));

    // "yes" is no number: writing 1 over it is a change.
    ASSERT_EQ(record.record({{QDate(2026, 3, 1), {{DayFeature::TravelDay, 1}}}}, at(2026, 3, 12)), true);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QString::fromLatin1(kLifeRecordFile)})
        << "nothing was set aside";
    const QJsonObject days = fileObject(path).value("days").toObject();
    EXPECT_EQ(days.value("2026-03-01").toObject().value("travelDay").toDouble(), 1);
    EXPECT_EQ(days.value("2026-03-01").toObject().value("rainMM").toDouble(), 2);
    EXPECT_FALSE(days.contains("2026-03-02")) << "a day that isn't an object goes at the next write";
    EXPECT_EQ(days.value("2026-03-03").toObject().value("outdoorHigh").toDouble(), 7);
}
