#pragma once

// The trip autopilot: what prepares an upcoming trip. Online check-in (the 30 airlines' lead
// times and pages), the passport check against the end of the journey plus six months, the
// packing list of each trip ("packing.json", keyed by Trip::id) and its builder with the
// destination's forecast, and the four trip reminders put on the notice queue (check-in,
// passport, entry rules, packing). The airport geography is in trips/airports.h.

#include "app/privatestore.h"
#include "trips/airports.h"
#include "trips/trip.h"
#include "trips/tripweather.h"

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>

namespace mivel {

class SettingsStore;

// A household document as the trip checks read it: whether it is a passport, when it runs out
// and its issuing country (two letters).
struct TravelDocument {
    bool passport = false;
    std::optional<QDateTime> expires;
    std::optional<QString> country;
    bool operator==(const TravelDocument &) const = default;
};
// The user's documents, sorted by expiry (soonest first, undated last); any thread.
using TravelDocuments = std::function<QList<TravelDocument>()>;

namespace TripAutopilot {

// ---- check-in --------------------------------------------------------------------------

struct CheckInAirline {
    int hours = 24; // how long before departure online check-in opens
    QString page;   // the airline's check-in page (https)
};
// The 30 airlines by upper-case designator ("LH").
[[nodiscard]] const QHash<QString, CheckInAirline> &checkInAirlines();
// The designator of a flight: the first space-separated piece when it has two characters, else
// the number's first two characters; upper case; none for a train.
[[nodiscard]] std::optional<QString> airlineCode(const Trip &trip);
// When online check-in opens: the airline's lead time (24 hours for one not in the table)
// before departure; none for a train or a flight without a number.
[[nodiscard]] std::optional<QDateTime> checkInOpens(const Trip &trip);
// The airline's check-in page; none for a train or an airline not in the table.
[[nodiscard]] std::optional<QUrl> checkInPage(const Trip &trip);

// ---- passport --------------------------------------------------------------------------

struct PassportCheck {
    enum class Kind { ExpiresSoon, Fine, Missing };
    Kind kind = Kind::Fine;
    QDateTime expiry; // ExpiresSoon only
    bool operator==(const PassportCheck &) const = default;
};
// Whether the passports in `documents` last six months past the end of the journey that starts
// with `trip`. None when no check applies: a domestic leg, a train not known to cross a border,
// the way home of an earlier trip, or a flight between unknown airports without a passport kept.
[[nodiscard]] std::optional<PassportCheck> passportCheck(const Trip &trip, const QList<Trip> &all,
                                                         const QList<TravelDocument> &documents);

// ---- packing ---------------------------------------------------------------------------

struct PackingItem {
    QString id;
    QString title;
    std::optional<bool> checked; // absent: never ticked
    bool operator==(const PackingItem &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("id", &PackingItem::id), json::field("title", &PackingItem::title),
                          json::field("checked", &PackingItem::checked)};
    }
};

struct Packing {
    QList<PackingItem> items;
    std::optional<QString> weather; // "12–19°C, maybe some rain"
    QDateTime made;                 // when the first list of the trip was made
    std::optional<int> nights;
    bool operator==(const Packing &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("items", &Packing::items), json::field("weather", &Packing::weather),
                          json::field("made", &Packing::made), json::field("nights", &Packing::nights)};
    }
    // Lines ticked true.
    [[nodiscard]] int checkedCount() const;
};

// "packing.json": trip id to its list.
using PackingLists = std::map<QString, Packing>;
using PackingStore = PrivateStore<PackingLists>;

// The packing lists kept in `folder`'s "packing.json". One list that doesn't decode makes the
// whole file unreadable: the store then starts with no lists, the file is kept beside it, and
// `note` tells the user so (empty while the file read well or wasn't there).
[[nodiscard]] std::unique_ptr<PackingStore> openPackingStore(const QString &folder, QString &note);

// The trip's list in `lists` (under its id, else under its former id); none without one.
[[nodiscard]] std::optional<Packing> storedPacking(const PackingLists &lists, const Trip &trip);
// Flips the first line with `itemId` of the trip's list (absent or false → true, true → false).
void togglePacked(PackingLists &lists, const QString &tripId, const QString &itemId);
// What a tick left: the trip's list as it now is (none without one) and, when the tick couldn't
// be saved, why in the user's words; the line then stays as the file has it.
struct Ticked {
    std::optional<Packing> packing;
    std::optional<QString> problem;
};
// Ticks a line in the store and saves; a tick that can't be saved is taken back.
Ticked tickPacked(PackingStore &store, const QString &tripId, const QString &itemId);
// The same for a trip whose list may still be kept under its former id: the list moves to its id.
Ticked tickPacked(PackingStore &store, const Trip &trip, const QString &itemId);
// Kept for 120 days after it was made.
[[nodiscard]] bool isRecentPacking(const Packing &packing, const QDateTime &now);

inline const QStringList kHotWeatherItems{QStringLiteral("Sunglasses"), QStringLiteral("Sunscreen"),
                                          QStringLiteral("Light clothes")};
inline const QStringList kColdWeatherItems{QStringLiteral("Warm jacket"), QStringLiteral("A jumper")};
inline const QStringList kLongFlightItems{QStringLiteral("Neck pillow"),
                                          QStringLiteral("A change of clothes in your carry-on")};

// The user's home region and currency as the packing lines compare them.
struct Home {
    QString region;                 // "DE"; may be empty
    std::optional<QString> currency; // the usual spending currency, when known
};

// The plug types of a country ("C/F"); none for one not in the table (68 countries).
[[nodiscard]] std::optional<QString> plugTypes(const QString &country);

// The lines of a new list, in order.
[[nodiscard]] QStringList defaultPacking(const Trip &trip, int nights, const std::optional<Forecast> &forecast,
                                         const Home &home);

// Whole calendar days from the departure's day to the end's day (local zone), at least 0.
[[nodiscard]] int packingNights(const Trip &trip, const QDateTime &end);

// Fetches the forecast query's body; none on any failure. Tests hand in their own.
using ForecastFetch = std::function<QCoro::Task<std::optional<QByteArray>>(QUrl url)>;

// What the builder reads besides the trip.
struct PackingSources {
    PackingStore *store = nullptr;
    std::function<bool()> weatherOn;   // "life.weather"
    std::function<Home()> home;
    ForecastFetch fetch;               // none: no forecast
    QString forecastHost;              // "https://api.open-meteo.com"
    // Forecast fetches that failed, by trip id: not asked again within the back-off.
    std::shared_ptr<QHash<QString, QDateTime>> failedFetches = std::make_shared<QHash<QString, QDateTime>>();
};
// How long a trip whose forecast could not be read waits before it is asked again.
inline constexpr qint64 kForecastRetrySeconds = 1800;

// The trip's packing list: the stored one while it fits (same nights, and a weather line once
// the weather is due), else a new one built from the rules with the destination's forecast,
// keeping the lines ticked in the store at the moment it is written. Stores it and drops lists
// older than 120 days. Never fails. Runs on the thread of `sources.fetch`.
[[nodiscard]] QCoro::Task<Packing> preparePacking(Trip trip, QList<Trip> trips, QDateTime now, PackingSources sources);

// ---- reminders -------------------------------------------------------------------------

// One reminder for the notice queue (kind travel, not at any hour).
struct Reminder {
    enum class Ask { CheckIn, Passport, Authorisation, Visa, Packing };
    QString key;   // "checkin|<id>", "passport|<id>", "visa|<question>|<id>", "pack|<id>"
    QString title;
    QString body;
    bool urgent = false;
    Ask ask = Ask::CheckIn; // which request for the assistant goes with it
    // The trip inside that request: "my flight LH 1234" (or "my next flight") for check-in, the
    // place phrase for the passport and packing, the destination country's name for entry rules.
    QString phrase;
    std::optional<QDateTime> validUntil;
    bool operator==(const Reminder &) const = default;
};

// The local day of `when` as an abbreviated date: "14 Mar 2026".
[[nodiscard]] QString abbreviatedDate(const QDateTime &when);

// The trip inside a sentence: its destination city from the airport-city table, else
// "my trip on " and the departure's short date.
[[nodiscard]] QString placePhrase(const Trip &trip);

// An entry answer the reminders read (filled by the visa check).
struct EntryNeed {
    QString questionKey;
    QString title;         // the answer's headline
    QString note;
    QString passportName;  // the passport country's name
    QString countryName;   // the destination's name
    bool visa = false;     // a visa; false: a travel authorisation
    std::optional<QUrl> source;
};

struct ReminderSources {
    bool tripsOn = true;
    QList<TravelDocument> documents;
    // The stored entry answer of a trip that needs a visa or an authorisation; none otherwise.
    std::function<std::optional<EntryNeed>(const Trip &trip, const QList<Trip> &all)> entry;
    // Whether the user set their own check-in reminder for a trip id (the pass's "Remind me",
    // told by the notifier at the minute check-in opens): that trip gets no second check-in notice.
    std::function<bool(const QString &tripId)> reminded;
    // The zone whose evening the packing reminder starts in; none: the computer's.
    std::optional<QTimeZone> zone;
};

// The reminders due at `now` for the trips (high confidence, not departed), in order.
[[nodiscard]] QList<Reminder> dueReminders(const QList<Trip> &trips, const QDateTime &now,
                                           const ReminderSources &sources);
// The moment the packing reminder starts: 18:00 on the calendar day before the departure's (in
// `zone`), or the first valid minute after it when the clocks skip 18:00 that day.
[[nodiscard]] QDateTime packingReminderStart(const QDateTime &departs, const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace TripAutopilot

} // namespace mivel
