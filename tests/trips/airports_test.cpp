#include "app/regions.h"
#include "trips/airports.h"
#include "trips/tripstestsupport.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace mivel;
using mivel::test::utc;

namespace {

Trip leg(const char *from, const char *to, const char *departs, const char *arrives = nullptr)
{
    Trip t;
    t.from.code = QString::fromLatin1(from);
    t.to.code = QString::fromLatin1(to);
    t.departs = utc(departs);
    if (arrives)
        t.arrives = utc(arrives);
    return t;
}

// Every row of the shipped table names a zone the system's tzdata knows, an ISO country, a
// plausible position and a unique code: a row that fails here would be skipped at run time.
TEST(AirportTable, EveryShippedRowLoads)
{
    QFile file(QStringLiteral(":/mivel/trips/airports.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray rows = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("airports")).toArray();
    ASSERT_GE(rows.size(), 300);
    const QRegularExpression code(QStringLiteral("^[A-Z]{3}$"));
    const QRegularExpression country(QStringLiteral("^[A-Z]{2}$"));
    QSet<QString> seen;
    for (const QJsonValue &value : rows) {
        const QJsonArray row = value.toArray();
        const QString name = row[0].toString();
        EXPECT_TRUE(code.match(name).hasMatch()) << name.toStdString();
        EXPECT_FALSE(seen.contains(name)) << "twice: " << name.toStdString();
        seen.insert(name);
        EXPECT_TRUE(country.match(row[2].toString()).hasMatch()) << name.toStdString();
        const QTimeZone zone(row[3].toString().toUtf8());
        EXPECT_TRUE(zone.isValid()) << name.toStdString() << " " << row[3].toString().toStdString();
        EXPECT_LE(std::abs(row[4].toDouble()), 90.0) << name.toStdString();
        EXPECT_LE(std::abs(row[5].toDouble()), 180.0) << name.toStdString();
    }
    EXPECT_EQ(airportTable().size(), seen.size());
    // Every country is one the region names know (ICU's names in the user's language).
    for (const AirportInfo &info : airportTable())
        EXPECT_NE(regionName(info.country, QStringLiteral("en"), QLocale(QStringLiteral("en_GB"))), info.country)
            << info.code.toStdString() << " " << info.country.toStdString();
    // Spot checks a wrong zone would fail: Casablanca and Tokyo have no daylight saving in May.
    EXPECT_EQ(airport(QStringLiteral("NRT"))->zone.offsetFromUtc(utc("2026-05-01T00:00:00Z")), 9 * 3600);
    EXPECT_EQ(airport(QStringLiteral("JFK"))->zone.offsetFromUtc(utc("2026-07-01T00:00:00Z")), -4 * 3600);
    EXPECT_EQ(airport(QStringLiteral("fco"))->country, QStringLiteral("IT"));
}

TEST(AirportTable, SkipsBadRowsAndKeepsTheRest)
{
    const QByteArray bytes = R"({"airports": [
        ["AAA", "Six", "IT", "Europe/Rome", 1, 2],
        ["BBB", "Zone", "IT", "Mars/Olympus", 1, 2, 1],
        ["CCC", "Lat", "IT", "Europe/Rome", "1", 2, 1],
        ["FCO", "First", "IT", "Europe/Rome", 41.8, 12.2, 1],
        ["FCO", "Second", "IT", "Europe/Rome", 41.8, 12.2, 2],
        ["DDD", "Text one", "IT", "Europe/Rome", 1, 2, "1"],
        ["fra", "Lower", "DE", "Europe/Berlin", 50, 8, 1],
        ["EEE", "Big", "IT", "Europe/Rome", 1, 2, 1, "extra"]
    ]})";
    const auto table = readAirports(bytes);
    EXPECT_FALSE(table.contains(QStringLiteral("AAA")));
    EXPECT_FALSE(table.contains(QStringLiteral("BBB")));
    EXPECT_FALSE(table.contains(QStringLiteral("CCC")));
    ASSERT_TRUE(table.contains(QStringLiteral("FCO")));
    EXPECT_EQ(table[QStringLiteral("FCO")].city, QStringLiteral("Rome")); // the airport-city table wins
    EXPECT_FALSE(table[QStringLiteral("FCO")].large);                     // the second row, flag 2
    EXPECT_FALSE(table[QStringLiteral("DDD")].large);
    EXPECT_TRUE(table[QStringLiteral("EEE")].large);
    EXPECT_TRUE(table.contains(QStringLiteral("fra")));
    EXPECT_TRUE(readAirports("[]").isEmpty());
    EXPECT_TRUE(readAirports(R"({"airports": [1, 2]})").isEmpty());
    EXPECT_TRUE(readAirports("not json").isEmpty());
}

TEST(TripGeography, InternationalAndDistance)
{
    EXPECT_EQ(TripAutopilot::isInternational(leg("fra", "JFK", "2026-05-01T10:00:00Z")), true);
    EXPECT_EQ(TripAutopilot::isInternational(leg("JFK", "LAX", "2026-05-01T10:00:00Z")), false);
    EXPECT_EQ(TripAutopilot::isInternational(leg("JFK", "XXX", "2026-05-01T10:00:00Z")), std::nullopt);
    EXPECT_EQ(TripAutopilot::flightDistance(leg("FCO", "FCO", "2026-05-01T10:00:00Z")), 0.0);
    // Frankfurt to New York is about 6,200 km.
    EXPECT_NEAR(*TripAutopilot::flightDistance(leg("FRA", "JFK", "2026-05-01T10:00:00Z")), 6200, 60);
}

TEST(TripGeography, AirportMinutes)
{
    struct Case {
        const char *name;
        Trip trip;
        std::optional<int> setting;
        int minutes;
    };
    Trip train = leg("FRA", "JFK", "2026-05-01T10:00:00Z");
    train.kind = Trip::Kind::Train;
    const Case cases[] = {
        {"train", train, 45, 30},
        {"setting", leg("FRA", "JFK", "2026-05-01T10:00:00Z"), 45, 45},
        {"zero setting", leg("FRA", "MUC", "2026-05-01T10:00:00Z"), 0, 120},
        {"abroad", leg("FRA", "JFK", "2026-05-01T10:00:00Z"), std::nullopt, 180},
        {"long domestic", leg("JFK", "LAX", "2026-05-01T10:00:00Z"), std::nullopt, 120},
        {"coast to Honolulu", leg("JFK", "HNL", "2026-05-01T10:00:00Z"), std::nullopt, 180},
        {"unknown 4.5 h", leg("XXA", "XXB", "2026-05-01T10:00:00Z", "2026-05-01T14:30:00Z"), std::nullopt, 120},
        {"unknown 4.5 h + 1 s", leg("XXA", "XXB", "2026-05-01T10:00:00Z", "2026-05-01T14:30:01Z"), std::nullopt, 180},
        {"unknown no arrival", leg("XXA", "XXB", "2026-05-01T10:00:00Z"), std::nullopt, 120},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TripAutopilot::airportMinutes(c.trip, c.setting), c.minutes) << c.name;
}

TEST(TripGeography, ReturnLegAndTripEnd)
{
    const Trip out = leg("FRA", "JFK", "2026-05-01T10:00:00Z", "2026-05-01T18:00:00Z");
    const Trip back = leg("JFK", "FRA", "2026-05-14T22:00:00Z", "2026-05-15T11:00:00Z");
    const Trip earlyBack = leg("JFK", "FRA", "2026-05-10T22:00:00Z", "2026-05-11T11:00:00Z");
    const Trip tooLate = leg("JFK", "FRA", "2026-07-31T10:00:00Z", "2026-07-31T23:00:00Z");
    EXPECT_EQ(TripAutopilot::tripEnd(out, {out, back}), back.arrives);
    EXPECT_TRUE(TripAutopilot::isReturnLeg(back, {out, back}));
    EXPECT_FALSE(TripAutopilot::isReturnLeg(out, {out, back}));
    EXPECT_EQ(TripAutopilot::tripEnd(out, {out, back, earlyBack}), earlyBack.arrives);
    EXPECT_EQ(TripAutopilot::tripEnd(out, {out, tooLate}), out.arrives);
    // Unknown airports only meet unknown airports.
    const Trip blind = leg("XXA", "XXB", "2026-05-01T10:00:00Z");
    const Trip blindBack = leg("XXB", "XXA", "2026-05-03T10:00:00Z");
    EXPECT_EQ(TripAutopilot::tripEnd(blind, {blind, blindBack, back}), blindBack.departs);
    EXPECT_FALSE(TripAutopilot::isReturnLeg(blindBack, {blind, blindBack}));
}

// The hours of zone change, on both clocks at the departure: three weeks in March when New York
// has moved to summer time and Frankfurt hasn't are five hours, not six; half hours stay.
TEST(TripGeography, ZoneShiftAtTheDeparture)
{
    struct Case {
        const char *from;
        const char *to;
        const char *departs;
        std::optional<double> hours;
    };
    const Case cases[] = {
        {"FRA", "JFK", "2026-03-10T10:00:00Z", -5.0},
        {"FRA", "JFK", "2026-05-01T10:00:00Z", -6.0},
        {"JFK", "FRA", "2026-05-01T22:00:00Z", 6.0},
        {"FRA", "DEL", "2026-01-15T10:00:00Z", 4.5},
        {"FRA", "XXX", "2026-05-01T10:00:00Z", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.to + " " + c.departs);
        const Trip trip = leg(c.from, c.to, c.departs);
        EXPECT_EQ(TripAutopilot::zoneHours(trip), c.hours);
        EXPECT_EQ(TripAutopilot::tripZoneShift(trip), c.hours ? std::optional<double>(std::abs(*c.hours)) : std::nullopt);
    }
    Trip train = leg("FRA", "JFK", "2026-05-01T10:00:00Z");
    train.kind = Trip::Kind::Train;
    EXPECT_FALSE(TripAutopilot::tripZoneShift(train));
}

} // namespace
