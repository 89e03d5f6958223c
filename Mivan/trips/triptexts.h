#pragma once

// What the trip pass, the departure board and the trips page say about a trip at a moment:
// short durations, the countdown and its tone, the pass's stub (what to know or do next), the
// destination's clock difference, the way back, the next departure and the page's summary.
// Pure functions of their inputs, the airport table and the given zone and locale: nothing here
// reads a file or a setting, so the passes can rebuild them on every tick.

#include "app/clocktext.h"
#include "trips/trip.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace mivel {

// m < 60: "m min"; whole hours: "h h"; else "h h m" (no unit after the minutes), plain and not
// localized. Callers pass a positive count.
[[nodiscard]] QString minutesText(std::int64_t minutes);
// The travel time: minutesText of the whole minutes from departure to arrival; none without an
// arrival, when either time is not a valid one, or for an arrival less than a minute after the
// departure or before it.
[[nodiscard]] std::optional<QString> durationText(const Trip &trip);

// Where the user stands with a trip at a moment, as the pass's stub shows it.
struct TripStub {
    enum class Tone { Plain, Soon, There };
    struct Action {
        enum class Kind { Remind, CheckIn, Directions };
        Kind kind = Kind::Directions;
        QDateTime at;  // Remind: when online check-in opens
        QUrl link;     // CheckIn: the airline's page
        QString place; // Directions: what the maps search is for
        bool operator==(const Action &) const = default;
    };

    QString label;
    QString big;
    QString small;
    Tone tone = Tone::Plain;
    std::optional<Action> action;
    bool next = false; // a step before departure ("Next"), not under way or over ("Now")

    bool operator==(const TripStub &) const = default;
};

// The moment and what is known besides the trip.
struct StubInputs {
    QDateTime now;
    std::optional<QDateTime> leave;       // when to leave home
    std::optional<int> driveMinutes;      // the drive to the departure airport
    std::optional<QString> stayName;      // the hotel booked on arrival
    std::optional<Trip> back;             // the way back
    std::optional<int> airportMinutesSetting; // "life.airportMinutes"
};

// Days are counted on the user's clock's zone; times are written on it (clockText).
using TripClock = UserClock;

// The time of day of `at` on the clock of the place (its airport's zone; the user's for an
// unknown place), the zone named after it when its offset then differs from the user's zone's
// ("10:25 CET").
[[nodiscard]] QString placeTime(const QDateTime &at, const Trip::Place &place, const TripClock &clock = {});
// The name of a zone at a moment: its abbreviation ("CET", "EDT"), or "UTC+3", "UTC-3:30"
// where the zone data has none.
[[nodiscard]] QString zoneName(const QTimeZone &zone, const QDateTime &at);

[[nodiscard]] TripStub buildStub(const Trip &trip, const StubInputs &in, const TripClock &clock = {});

struct Countdown {
    QString text;
    TripStub::Tone tone = TripStub::Tone::Plain;
    bool operator==(const Countdown &) const = default;
};
// "Arrived", "On the way", "Arrives 14:05", "Leave in 12 min", "Leaves in 5 min", "In 3 h 0 min",
// "Tomorrow", "In 4 days".
[[nodiscard]] Countdown countdown(const Trip &trip, const QDateTime &now, const std::optional<QDateTime> &leave,
                                  const TripClock &clock = {});

// When a date is, said shortly: its time on the same day, else weekday and time within six
// days, else weekday, day, month and time.
[[nodiscard]] QString shortWhen(const QDateTime &date, const QDateTime &now, const TripClock &clock = {});
// The same on the place's clock (its days and its time, the zone named as placeTime does).
[[nodiscard]] QString placeWhen(const QDateTime &date, const QDateTime &now, const Trip::Place &place,
                                const TripClock &clock = {});

// "Tokyo is 8 h ahead", "New York is 5 h behind"; none when either airport is unknown or the
// clocks are less than a minute apart.
[[nodiscard]] std::optional<QString> timeDifference(const Trip &trip);

// The maps destination of the departure: the airport's "lat,lon" when it is known, else the
// code followed by " airport".
[[nodiscard]] QString directionsTarget(const Trip &trip);

// The maps application's directions to `place` on `host` ("https://<host>/?daddr=<place>", the
// place percent-encoded whole, "&" and "+" included); empty for a host that is not a plain name.
[[nodiscard]] QUrl directionsLink(const QString &host, const QString &place);
// Whether a link from data may be opened: https with a host, nothing else.
[[nodiscard]] bool isOpenableLink(const QUrl &link);

// The way back among `trips`: the earliest departing after the trip and within 90 days from
// where it ends (code, else city; exact text), the first listed of equal departures.
[[nodiscard]] std::optional<Trip> wayBack(const Trip &trip, const QList<Trip> &trips);

// The pass's title: carrier and number joined by " · ", else the trip's title.
[[nodiscard]] QString passTitle(const Trip &trip);
// The text in the middle of the route: "42% of the way" while under way, else the travel time.
[[nodiscard]] std::optional<QString> routeMiddleText(const Trip &trip, const QDateTime &now);

// The departure board's tiles: whole days, hours and minutes to departure (none past it).
struct BoardCount {
    std::int64_t days = 0;
    std::int64_t hours = 0;
    std::int64_t minutes = 0;
    bool operator==(const BoardCount &) const = default;
};
[[nodiscard]] BoardCount boardCount(const QDateTime &departs, const QDateTime &now);
// "Lisbon · TP 1351": the destination (city, else code) and the number.
[[nodiscard]] QString boardHeading(const Trip &trip);

// The trip that leaves next: the earliest departing after `now`, the first listed of equal ones.
[[nodiscard]] std::optional<Trip> nextDeparture(const QList<Trip> &trips, const QDateTime &now);
// The trips page's subtitle: "Lisbon tomorrow · Paris in 12 days" for the three next
// departures; "Looking for flights and trains" before the trips are known; with none to come,
// "On the way to Rome" or "Arrived in Rome" for the latest trip, else "Nothing booked".
[[nodiscard]] QString tripSummary(const std::optional<QList<Trip>> &trips, const QDateTime &now,
                                  const TripClock &clock = {});

} // namespace mivel
