#pragma once

// The airport table and the geography of a trip: the airports the app ships (the resource
// ":/mivel/trips/airports.json"), looked up by upper-cased code, and what is built on them: whether
// a flight crosses a border, how far it goes, how early to be at the airport, which later leg
// brings the user home and when the journey ends.
//
// The resource: {"airports": [[code, city, ISO country, IANA zone, lat, lon, large], ...]};
// large is the number 1 for a large airport. Rows that are short, mistyped or name a zone the
// system's time-zone data doesn't know are skipped; a later row of a code replaces an earlier.

#include "trips/trip.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace mivel {

struct AirportInfo {
    QString code;
    QString city;
    QString country; // ISO 3166-1 alpha-2 ("IT")
    QTimeZone zone;
    double lat = 0;
    double lon = 0;
    bool large = false;
    bool operator==(const AirportInfo &) const = default;
};

// The table read from `bytes` (the resource's layout); empty for anything that isn't it.
[[nodiscard]] QHash<QString, AirportInfo> readAirports(const QByteArray &bytes);
// The app's table, read from its resource once, on first use, from any thread.
[[nodiscard]] const QHash<QString, AirportInfo> &airportTable();
// The airport of a trip place's code (upper-cased); none for an empty or unknown code.
[[nodiscard]] std::optional<AirportInfo> airport(const QString &code);

// The zone of a trip place's airport; `fallback` (the user's zone) for an unknown one.
[[nodiscard]] QTimeZone placeZone(const Trip::Place &place, const QTimeZone &fallback);
// The departure's calendar day on its start airport's clock (`fallback` for an unknown airport).
[[nodiscard]] QDate departureDay(const Trip &trip, const QTimeZone &fallback);

// Great-circle kilometres between two points (haversine, Earth 12,742 km across).
[[nodiscard]] double kilometresBetween(double lat1, double lon1, double lat2, double lon2);
// The city of the airport nearest the point, if one lies within `withinKilometres`; empty when
// none does.
[[nodiscard]] QString nearestCity(double latitude, double longitude, double withinKilometres);

namespace TripAutopilot {

// Whether the trip's two airports lie in different countries; none when either is unknown.
[[nodiscard]] std::optional<bool> isInternational(const Trip &trip);
// The destination airport's offset from UTC minus the origin's at the departure, in hours (east
// positive); none for a train or when either airport is unknown.
[[nodiscard]] std::optional<double> zoneHours(const Trip &trip);
// The hours of time-zone change a flight brings: the size of `zoneHours`.
[[nodiscard]] std::optional<double> tripZoneShift(const Trip &trip);
// Great-circle kilometres between the two airports (`kilometresBetween`); none when either is
// unknown.
[[nodiscard]] std::optional<double> flightDistance(const Trip &trip);
// Minutes to be at the station or airport before departure: 30 for a train; `setting` (the
// life setting "life.airportMinutes", LifeSettings::airportMinutes) when it is 1 or more; 180 abroad; by distance (over 4,000 km
// 180, else 120); by duration (over 4.5 hours 180, else 120); else 120.
[[nodiscard]] int airportMinutes(const Trip &trip, std::optional<int> setting);
// Whether the trip is the way home of a trip in `all` that departed less than 90 days before it.
[[nodiscard]] bool isReturnLeg(const Trip &trip, const QList<Trip> &all);
// When the journey starting with `trip` is over: the arrival of the earliest way back within 90
// days, else its departure; else the trip's own arrival, else its departure.
[[nodiscard]] QDateTime tripEnd(const Trip &trip, const QList<Trip> &all);

} // namespace TripAutopilot

} // namespace mivel
