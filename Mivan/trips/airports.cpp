#include "trips/airports.h"

#include "trips/tripsmail.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace mivel {

namespace {

constexpr qint64 kNinetyDays = 7776000;

} // namespace

QHash<QString, AirportInfo> readAirports(const QByteArray &bytes)
{
    QHash<QString, AirportInfo> table;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return table;
    const QJsonValue rows = document.object().value(QStringLiteral("airports"));
    if (!rows.isArray())
        return table;
    const QJsonArray array = rows.toArray();
    for (const QJsonValue &value : array)
        if (!value.isArray())
            return {};
    const QHash<QString, QString> &cities = airportCities();
    for (const QJsonValue &value : array) {
        const QJsonArray row = value.toArray();
        if (row.size() < 7)
            continue;
        if (!row[0].isString() || !row[1].isString() || !row[2].isString() || !row[3].isString())
            continue;
        const QByteArray zoneId = row[3].toString().toUtf8();
        if (zoneId.isEmpty() || !QTimeZone::isTimeZoneIdAvailable(zoneId))
            continue;
        if (!row[4].isDouble() || !row[5].isDouble())
            continue;
        AirportInfo info;
        info.code = row[0].toString();
        info.city = cities.value(info.code, row[1].toString());
        info.country = row[2].toString();
        info.zone = QTimeZone(zoneId);
        info.lat = row[4].toDouble();
        info.lon = row[5].toDouble();
        info.large = row[6].isDouble() && std::trunc(row[6].toDouble()) == 1.0;
        table.insert(info.code, info);
    }
    return table;
}

const QHash<QString, AirportInfo> &airportTable()
{
    static const QHash<QString, AirportInfo> table = [] {
        QFile file(QStringLiteral(":/mivel/trips/airports.json"));
        if (!file.open(QIODevice::ReadOnly))
            return QHash<QString, AirportInfo>{};
        return readAirports(file.readAll());
    }();
    return table;
}

QTimeZone placeZone(const Trip::Place &place, const QTimeZone &fallback)
{
    if (const std::optional<AirportInfo> found = airport(place.code); found && found->zone.isValid())
        return found->zone;
    return fallback;
}

QDate departureDay(const Trip &trip, const QTimeZone &fallback)
{
    return trip.departs.toTimeZone(placeZone(trip.from, fallback)).date();
}

std::optional<AirportInfo> airport(const QString &code)
{
    if (code.isEmpty())
        return std::nullopt;
    const auto &table = airportTable();
    const auto found = table.constFind(code.toUpper());
    if (found == table.constEnd())
        return std::nullopt;
    return *found;
}

double kilometresBetween(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double kRadians = 0.017453292519943295;
    const double a = lat1 * kRadians;
    const double b = lat2 * kRadians;
    const double dLat = b - a;
    const double dLon = (lon2 - lon1) * kRadians;
    const double h = std::pow(std::sin(dLat / 2), 2) + std::cos(a) * std::cos(b) * std::pow(std::sin(dLon / 2), 2);
    return 12742.0 * std::asin(std::min(std::sqrt(h), 1.0));
}

QString nearestCity(double latitude, double longitude, double withinKilometres)
{
    QString city;
    double best = withinKilometres;
    for (const AirportInfo &info : airportTable()) {
        if (info.city.isEmpty())
            continue;
        const double km = kilometresBetween(latitude, longitude, info.lat, info.lon);
        // A tie goes to the city that sorts first, so the answer never follows the table's hashing.
        if (km < best || (km == best && !city.isEmpty() && info.city < city)) {
            best = km;
            city = info.city;
        }
    }
    return city;
}

namespace TripAutopilot {

std::optional<bool> isInternational(const Trip &trip)
{
    const auto a = airport(trip.from.code);
    const auto b = airport(trip.to.code);
    if (!a || !b)
        return std::nullopt;
    return a->country != b->country;
}

std::optional<double> zoneHours(const Trip &trip)
{
    if (trip.kind == Trip::Kind::Train || !trip.departs.isValid())
        return std::nullopt;
    const auto from = airport(trip.from.code);
    const auto to = airport(trip.to.code);
    if (!from || !to)
        return std::nullopt;
    // Both clocks at the moment of departure: zones whose summer times begin on other dates can
    // be three hours apart in one week and not in the next.
    return double(to->zone.offsetFromUtc(trip.departs) - from->zone.offsetFromUtc(trip.departs)) / 3600.0;
}

std::optional<double> tripZoneShift(const Trip &trip)
{
    const std::optional<double> hours = zoneHours(trip);
    if (!hours)
        return std::nullopt;
    return std::abs(*hours);
}

std::optional<double> flightDistance(const Trip &trip)
{
    const auto a = airport(trip.from.code);
    const auto b = airport(trip.to.code);
    if (!a || !b)
        return std::nullopt;
    return kilometresBetween(a->lat, a->lon, b->lat, b->lon);
}

int airportMinutes(const Trip &trip, std::optional<int> setting)
{
    if (trip.kind == Trip::Kind::Train)
        return 30;
    if (setting && *setting >= 1)
        return *setting;
    if (isInternational(trip).value_or(false))
        return 180;
    if (const auto distance = flightDistance(trip))
        return *distance > 4000.0 ? 180 : 120;
    if (trip.arrives)
        return trip.departs.secsTo(*trip.arrives) > 16200 ? 180 : 120;
    return 120;
}

namespace {

// The country of a place's airport; none when the airport isn't known.
std::optional<QString> countryOf(const Trip::Place &place)
{
    if (const auto info = airport(place.code))
        return info->country;
    return std::nullopt;
}

} // namespace

bool isReturnLeg(const Trip &trip, const QList<Trip> &all)
{
    const auto start = countryOf(trip.from);
    const auto end = countryOf(trip.to);
    if (!start || !end)
        return false;
    const QDateTime earliest = trip.departs.addSecs(-kNinetyDays);
    return std::any_of(all.begin(), all.end(), [&](const Trip &other) {
        if (!(other.departs < trip.departs && other.departs > earliest))
            return false;
        const auto otherStart = countryOf(other.from);
        const auto otherEnd = countryOf(other.to);
        return otherStart && otherEnd && *otherStart == *end && *otherEnd == *start;
    });
}

QDateTime tripEnd(const Trip &trip, const QList<Trip> &all)
{
    const auto destination = countryOf(trip.to);
    const auto origin = countryOf(trip.from);
    const QDateTime latest = trip.departs.addSecs(kNinetyDays);
    const Trip *best = nullptr;
    for (const Trip &other : all) {
        if (!(other.departs > trip.departs && other.departs < latest))
            continue;
        if (countryOf(other.from) != destination || countryOf(other.to) != origin)
            continue;
        if (!best || other.departs < best->departs)
            best = &other;
    }
    if (best)
        return best->end();
    return trip.end();
}

} // namespace TripAutopilot

} // namespace mivel
