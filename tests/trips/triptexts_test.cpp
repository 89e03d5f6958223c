// What the passes, the departure board and the trips page say about a trip at a moment, read in
// Rome's time zone with British English (24-hour times), whatever the machine's settings.

#include "trips/triptexts.h"

#include "tripstestsupport.h"
#include "support/zone.h"
#include "trips/qml/tripviewmodels.h"
#include "trips/tripvalue.h"

#include <QProcess>

#include <gtest/gtest.h>

// GIO names a member "signals", which Qt keeps as a word of its own
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

// GNOME's settings from this process's memory, set before anything reads them: the desktop's
// clock format never comes from the machine's user.
[[maybe_unused]] static const bool kMemorySettings = [] {
    qputenv("GSETTINGS_BACKEND", "memory");
    return true;
}();

namespace mivel::test {
namespace {

TripClock rome()
{
    return {QTimeZone(QByteArrayLiteral("Europe/Rome")), QLocale(QLocale::English, QLocale::UnitedKingdom)};
}

Trip leg(Trip::Kind kind, const QString &number, const char *departs, std::optional<const char *> arrives,
         Trip::Place from, Trip::Place to)
{
    Trip t;
    t.kind = kind;
    t.number = number;
    t.departs = utc(departs);
    if (arrives)
        t.arrives = utc(*arrives);
    t.from = std::move(from);
    t.to = std::move(to);
    return t;
}

TEST(MinutesText, WritesHoursAndMinutesCharacterForCharacter)
{
    const std::pair<std::int64_t, const char *> cases[] = {
        {1, "1 min"},    {45, "45 min"}, {59, "59 min"},     {60, "1 h"},     {61, "1 h 1"},
        {90, "1 h 30"},  {125, "2 h 5"}, {1439, "23 h 59"}, {1440, "24 h"},  {3000, "50 h"},
    };
    for (const auto &[minutes, text] : cases)
        EXPECT_EQ(minutesText(minutes), QString::fromLatin1(text)) << minutes;
}

TEST(DurationText, CountsWholeMinutesAndGivesNoneUnderOne)
{
    const struct {
        std::optional<const char *> arrives;
        std::optional<QString> text;
    } cases[] = {
        {"2027-03-01T12:05:00Z", QStringLiteral("2 h 5")},
        {"2027-03-01T10:00:59Z", std::nullopt},
        {"2027-03-01T09:30:00Z", std::nullopt},
        {std::nullopt, std::nullopt},
        {"2027-03-01T10:59:54Z", QStringLiteral("59 min")},
    };
    for (const auto &c : cases) {
        const Trip t = leg(Trip::Kind::Flight, "AZ 1", "2027-03-01T10:00:00Z", c.arrives, {"FCO", "Rome"}, {"LHR", "London"});
        EXPECT_EQ(durationText(t), c.text) << (c.arrives ? *c.arrives : "none");
    }
}

TEST(Countdown, FollowsTheRulesInOrder)
{
    using Tone = TripStub::Tone;
    // 10:00 in Rome on Monday 1 March 2027.
    const QDateTime now = utc("2027-03-01T09:00:00Z");
    const struct {
        const char *departs;
        std::optional<const char *> arrives;
        std::optional<const char *> leave;
        const char *text;
        Tone tone;
    } cases[] = {
        {"2027-03-01T09:00:00Z", std::nullopt, std::nullopt, "Leaves in 1 min", Tone::Soon},
        {"2027-03-01T09:59:59Z", std::nullopt, std::nullopt, "Leaves in 59 min", Tone::Soon},
        {"2027-03-01T10:00:00Z", std::nullopt, std::nullopt, "In 1 h 0 min", Tone::Plain},
        {"2027-03-02T08:59:00Z", std::nullopt, std::nullopt, "In 23 h 59 min", Tone::Plain},
        {"2027-03-02T09:00:00Z", std::nullopt, std::nullopt, "Tomorrow", Tone::Plain},
        // Just after midnight, the next calendar day: still counted in hours.
        {"2027-03-01T23:15:00Z", std::nullopt, std::nullopt, "In 14 h 15 min", Tone::Plain},
        {"2027-03-03T12:00:00Z", std::nullopt, std::nullopt, "In 2 days", Tone::Plain},
        {"2027-03-01T15:00:00Z", std::nullopt, "2027-03-01T09:00:30Z", "Leave in 1 min", Tone::Soon},
        {"2027-03-01T15:00:00Z", std::nullopt, "2027-03-01T10:00:00Z", "In 6 h 0 min", Tone::Plain},
        {"2027-03-01T15:00:00Z", std::nullopt, "2027-03-01T08:50:00Z", "In 6 h 0 min", Tone::Plain},
        {"2027-03-01T08:00:00Z", std::nullopt, std::nullopt, "On the way", Tone::Plain},
        // on London's clock, named from Rome
        {"2027-03-01T08:00:00Z", "2027-03-01T10:30:00Z", std::nullopt, "Arrives 10:30 GMT", Tone::Plain},
        {"2027-03-01T06:00:00Z", "2027-03-01T09:00:00Z", std::nullopt, "Arrived", Tone::There},
    };
    for (const auto &c : cases) {
        const Trip t = leg(Trip::Kind::Flight, "AZ 1", c.departs, c.arrives, {"FCO", "Rome"}, {"LHR", "London"});
        const std::optional<QDateTime> leave = c.leave ? std::optional(utc(*c.leave)) : std::nullopt;
        const Countdown got = countdown(t, now, leave, rome());
        EXPECT_EQ(got.text, QString::fromLatin1(c.text)) << c.departs;
        EXPECT_EQ(got.tone, c.tone) << c.departs;
    }
}

// One row per phase of the stub, each at the moment that selects it.
TEST(TripStub, TakesTheFirstPhaseThatHolds)
{
    using Tone = TripStub::Tone;
    using Kind = TripStub::Action::Kind;
    // Rome to London, leaving 14:00 Rome time (13:00 UTC) on Monday 1 March 2027; abroad, so
    // three hours at the airport: be at it by 11:00, the day of travel from 07:00.
    Trip flight = leg(Trip::Kind::Flight, "AZ 202", "2027-03-01T13:00:00Z", "2027-03-01T15:30:00Z", {"FCO", "Rome"},
                      {"LHR", "London"});
    flight.seat = QStringLiteral("14C");
    // The same flight on an airline the check-in table lacks: the usual day before.
    Trip unlisted = flight;
    unlisted.number = QStringLiteral("ZZ 202");
    Trip train = leg(Trip::Kind::Train, "FR 9612", "2027-03-01T13:00:00Z", std::nullopt, {"", "Milano"}, {"", "Roma"});
    Trip back = leg(Trip::Kind::Flight, "BA 548", "2027-03-06T17:00:00Z", std::nullopt, {"LHR", "London"}, {"FCO", "Rome"});

    struct Case {
        const char *name;
        const Trip *trip;
        const char *now;
        std::optional<const char *> leave;
        std::optional<int> drive;
        std::optional<QString> stay;
        bool withBack;
        const char *label;
        const char *big;
        const char *small;
        Tone tone;
        std::optional<Kind> action;
        bool next;
    };
    const Case cases[] = {
        {"well before, check-in not open", &flight, "2027-02-27T09:00:00Z", std::nullopt, std::nullopt, std::nullopt, false,
         "Check-in opens", "Sun 14:00", "Be at the airport by 11:00 on Monday", Tone::Plain, Kind::Remind, true},
        {"well before, an airline without a known opening", &unlisted, "2027-02-27T09:00:00Z", std::nullopt, std::nullopt,
         std::nullopt, false, "Check-in usually opens", "Sun 14:00", "Be at the airport by 11:00 on Monday", Tone::Plain,
         Kind::Remind, true},
        {"check-in open", &flight, "2027-02-28T15:00:00Z", std::nullopt, std::nullopt, std::nullopt, false, "Check-in",
         "Open now", "Be at the airport by 11:00 on Monday", Tone::Plain, std::nullopt, true},
        {"a leave time known before the four-hour window", &flight, "2027-03-01T05:59:00Z", "2027-03-01T06:30:00Z", 35,
         std::nullopt, false, "Check-in", "Open now", "Be at the airport by 11:00", Tone::Plain, std::nullopt, true},
        {"leave home, ten minutes late", &flight, "2027-03-01T06:40:00Z", "2027-03-01T06:30:00Z", 35, std::nullopt, false,
         "Leave home by", "07:30", "35 min to FCO by car", Tone::Soon, Kind::Directions, true},
        {"be at the airport, no terminal or gate", &flight, "2027-03-01T06:45:01Z", "2027-03-01T06:30:00Z", 35,
         std::nullopt, false, "Be at the airport by", "11:00", "Rome", Tone::Soon, Kind::Directions, true},
        {"leaves at, with the seat", &flight, "2027-03-01T12:30:00Z", std::nullopt, std::nullopt, std::nullopt, false,
         "Leaves at", "14:00", "Seat 14C", Tone::Soon, std::nullopt, true},
        {"under way", &flight, "2027-03-01T14:00:00Z", std::nullopt, std::nullopt, std::nullopt, false, "Left to fly",
         "1 h 30", "Lands 15:30 GMT · London is 1 h behind", Tone::Plain, std::nullopt, false},
        {"arrived, a stay without a name", &flight, "2027-03-01T16:00:00Z", std::nullopt, std::nullopt, QString(), true,
         "You're in", "London", "Back on BA 548 · Sat 17:00 GMT", Tone::There, std::nullopt, false},
        {"arrived, staying at a hotel", &flight, "2027-03-01T16:00:00Z", std::nullopt, std::nullopt,
         QStringLiteral("Hotel Strand"), false, "Staying at", "Hotel Strand", "", Tone::There, Kind::Directions, false},
        {"a train before the window", &train, "2027-02-28T09:00:00Z", std::nullopt, std::nullopt, std::nullopt, false,
         "Be at the station by", "Mon 13:30", "Milano", Tone::Plain, std::nullopt, true},
        {"a train under way without an arrival", &train, "2027-03-01T14:00:00Z", std::nullopt, std::nullopt, std::nullopt,
         false, "Left to go", "1 h", "Arrives 16:00", Tone::Plain, std::nullopt, false},
    };
    for (const Case &c : cases) {
        StubInputs in;
        in.now = utc(c.now);
        if (c.leave)
            in.leave = utc(*c.leave);
        in.driveMinutes = c.drive;
        in.stayName = c.stay;
        if (c.withBack)
            in.back = back;
        const TripStub stub = buildStub(*c.trip, in, rome());
        EXPECT_EQ(stub.label, QString::fromUtf8(c.label)) << c.name;
        EXPECT_EQ(stub.big, QString::fromUtf8(c.big)) << c.name;
        EXPECT_EQ(stub.small, QString::fromUtf8(c.small)) << c.name;
        EXPECT_EQ(stub.tone, c.tone) << c.name;
        EXPECT_EQ(stub.action.has_value(), c.action.has_value()) << c.name;
        if (stub.action && c.action)
            EXPECT_EQ(stub.action->kind, *c.action) << c.name;
        EXPECT_EQ(stub.next, c.next) << c.name;
    }
}

TEST(TripStub, ActionsCarryWhatTheirTapNeeds)
{
    const Trip flight = leg(Trip::Kind::Flight, "AZ 202", "2027-03-01T13:00:00Z", "2027-03-01T15:30:00Z", {"FCO", "Rome"},
                            {"LHR", "London"});
    StubInputs in;
    in.now = utc("2027-02-27T09:00:00Z");
    TripStub stub = buildStub(flight, in, rome());
    ASSERT_TRUE(stub.action);
    EXPECT_EQ(stub.action->at, utc("2027-02-28T13:00:00Z")); // a day before departure
    in.now = utc("2027-03-01T09:30:00Z"); // the day of travel, before 11:00
    stub = buildStub(flight, in, rome());
    ASSERT_TRUE(stub.action);
    EXPECT_EQ(stub.action->place, QStringLiteral("41.8003,12.2389"));
    in.now = utc("2027-03-01T16:00:00Z");
    in.stayName = QStringLiteral("Hotel Strand");
    stub = buildStub(flight, in, rome());
    ASSERT_TRUE(stub.action);
    EXPECT_EQ(stub.action->place, QStringLiteral("Hotel Strand, London"));
}

TEST(TimeDifference, NamesTheDestinationsClockOrNothing)
{
    const struct {
        const char *from;
        const char *to;
        const char *city;
        const char *departs;
        std::optional<QString> text;
    } cases[] = {
        {"LHR", "DEL", "Delhi", "2027-01-10T10:00:00Z", QStringLiteral("Delhi is 5 h 30 ahead")},
        {"LHR", "JFK", "New York", "2027-01-10T10:00:00Z", QStringLiteral("New York is 5 h behind")},
        {"LHR", "NRT", "Tokyo", "2027-01-10T10:00:00Z", QStringLiteral("Tokyo is 9 h ahead")},
        // America's clocks have moved on, Europe's not yet: four hours apart for those weeks.
        {"LHR", "JFK", "New York", "2027-03-20T10:00:00Z", QStringLiteral("New York is 4 h behind")},
        {"LHR", "LIS", "Lisbon", "2027-01-10T10:00:00Z", std::nullopt},
        {"LHR", "ZZZ", "Nowhere", "2027-01-10T10:00:00Z", std::nullopt},
        {"", "JFK", "New York", "2027-01-10T10:00:00Z", std::nullopt},
    };
    for (const auto &c : cases) {
        const Trip t = leg(Trip::Kind::Flight, "XY 1", c.departs, std::nullopt, {c.from, ""}, {c.to, c.city});
        EXPECT_EQ(timeDifference(t), c.text) << c.to << " " << c.departs;
    }
}

TEST(DirectionsTarget, IsTheAirportsPlaceOrItsCode)
{
    Trip t = leg(Trip::Kind::Flight, "BA 1", "2027-01-10T10:00:00Z", std::nullopt, {"lhr", ""}, {"JFK", ""});
    EXPECT_EQ(directionsTarget(t), QStringLiteral("51.47,-0.4543"));
    t.from.code = QStringLiteral("ZZZ");
    EXPECT_EQ(directionsTarget(t), QStringLiteral("ZZZ airport"));
    t.from.code.clear();
    EXPECT_EQ(directionsTarget(t), QStringLiteral(" airport"));
}

// The link's one query item reads back whole in Python's own URL parser, "&" and "+" included.
TEST(DirectionsLink, EncodesTheWholePlaceForTheMaps)
{
    const QString place = QString::fromUtf8("Hôtel A&B + Spa, Zürich=1#2");
    const QUrl link = directionsLink(QStringLiteral("maps.example.org"), place);
    ASSERT_TRUE(link.isValid());
    EXPECT_EQ(link.scheme(), "https");
    EXPECT_EQ(link.path(), "/");
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, urllib.parse as u; q = u.parse_qs(u.urlsplit(sys.argv[1]).query, strict_parsing=True); "
                                 "assert list(q) == ['daddr'], q; sys.stdout.buffer.write(q['daddr'][0].encode())"),
                  QString::fromLatin1(link.toEncoded())});
    ASSERT_TRUE(python.waitForFinished(20000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()), place);
    EXPECT_TRUE(directionsLink(QStringLiteral("evil.example/x?daddr=1#"), place).isEmpty());
    EXPECT_TRUE(directionsLink(QString(), place).isEmpty());
}

TEST(OpenableLink, OnlyHttpsWithAHost)
{
    const std::pair<const char *, bool> cases[] = {
        {"https://www.airline.example/check-in", true}, {"http://www.airline.example/", false},
        {"file:///etc/passwd", false},                  {"smb://host/share", false},
        {"javascript:alert(1)", false},                 {"https:///nohost", false},
        {"https://user:pw@host.example/", false},       {"mivel://dashboard", false},
    };
    for (const auto &[text, open] : cases)
        EXPECT_EQ(isOpenableLink(QUrl(QString::fromLatin1(text))), open) << text;
}

TEST(WayBack, TheEarliestFromWhereTheTripEndsWithinNinetyDays)
{
    const Trip out = leg(Trip::Kind::Flight, "TP 1", "2027-03-01T10:00:00Z", std::nullopt, {"FCO", "Rome"}, {"LIS", "Lisbon"});
    const Trip first = leg(Trip::Kind::Flight, "TP 2", "2027-03-08T10:00:00Z", std::nullopt, {"LIS", ""}, {"FCO", ""});
    const Trip twin = leg(Trip::Kind::Flight, "TP 3", "2027-03-08T10:00:00Z", std::nullopt, {"LIS", ""}, {"FCO", ""});
    const Trip later = leg(Trip::Kind::Flight, "TP 4", "2027-03-09T10:00:00Z", std::nullopt, {"LIS", ""}, {"FCO", ""});
    const Trip cityOnly = leg(Trip::Kind::Flight, "TP 5", "2027-03-02T10:00:00Z", std::nullopt, {"", "Lisbon"}, {"FCO", ""});
    const Trip ninetyDays = leg(Trip::Kind::Flight, "TP 6", "2027-05-30T10:00:00Z", std::nullopt, {"LIS", ""}, {"FCO", ""});
    const Trip before = leg(Trip::Kind::Flight, "TP 7", "2027-02-20T10:00:00Z", std::nullopt, {"LIS", ""}, {"FCO", ""});

    EXPECT_EQ(wayBack(out, {later, first, twin, cityOnly, before})->number, "TP 2");
    EXPECT_EQ(wayBack(out, {later, twin, first})->number, "TP 3");
    EXPECT_FALSE(wayBack(out, {ninetyDays, cityOnly, before}));
    EXPECT_FALSE(wayBack(out, {}));
}

TEST(PassTitle, CarrierAndNumberElseTheTripsTitle)
{
    Trip t = leg(Trip::Kind::Flight, "", "2027-03-01T10:00:00Z", std::nullopt, {"FCO", "Rome"}, {"NRT", "Tokyo"});
    EXPECT_EQ(passTitle(t), "Flight to Tokyo");
    t.number = QStringLiteral("AZ 784");
    EXPECT_EQ(passTitle(t), "AZ 784");
    t.carrier = QStringLiteral("ITA Airways");
    EXPECT_EQ(passTitle(t), QString::fromUtf8("ITA Airways · AZ 784"));
}

TEST(RouteMiddleText, TheShareDoneWhileUnderWayElseTheTravelTime)
{
    const Trip t = leg(Trip::Kind::Flight, "AZ 1", "2027-03-01T10:00:00Z", "2027-03-01T11:40:00Z", {"FCO", ""}, {"LHR", ""});
    const std::pair<const char *, std::optional<QString>> cases[] = {
        {"2027-03-01T09:00:00Z", QStringLiteral("1 h 40")},
        {"2027-03-01T10:00:00Z", QStringLiteral("1 h 40")},
        {"2027-03-01T10:42:42Z", QStringLiteral("42% of the way")},
        {"2027-03-01T11:39:54Z", QStringLiteral("99% of the way")},
        {"2027-03-01T11:40:00Z", QStringLiteral("1 h 40")},
    };
    for (const auto &[now, text] : cases)
        EXPECT_EQ(routeMiddleText(t, utc(now)), text) << now;
    Trip open = t;
    open.arrives.reset();
    EXPECT_FALSE(routeMiddleText(open, utc("2027-03-01T09:00:00Z")));
}

TEST(DepartureBoard, CountsDaysHoursAndMinutesAndStopsAtZero)
{
    const QDateTime departs = utc("2027-03-03T13:04:30Z");
    EXPECT_EQ(boardCount(departs, utc("2027-03-01T10:00:00Z")), (BoardCount{2, 3, 4}));
    EXPECT_EQ(boardCount(departs, departs.addSecs(-59)), (BoardCount{0, 0, 0}));
    EXPECT_EQ(boardCount(departs, departs.addSecs(3600)), (BoardCount{0, 0, 0}));
    Trip train = leg(Trip::Kind::Train, "ICE 501", "2027-03-03T13:04:30Z", std::nullopt, {"", "Köln"}, {"MUC", ""});
    EXPECT_EQ(boardHeading(train), QString::fromUtf8("MUC · ICE 501"));
}

TEST(NextDeparture, TheEarliestToComeAndTheFirstListedOfEqualTimes)
{
    const QDateTime now = utc("2027-03-01T10:00:00Z");
    const Trip gone = flight("AZ 1", "2027-03-01T09:00:00Z", "LHR");
    const Trip a = flight("AZ 2", "2027-03-04T09:00:00Z", "LHR");
    const Trip b = flight("AZ 3", "2027-03-04T09:00:00Z", "CDG");
    const Trip c = flight("AZ 4", "2027-03-05T09:00:00Z", "CDG");
    EXPECT_EQ(nextDeparture({c, gone, a, b}, now)->number, "AZ 2");
    EXPECT_EQ(nextDeparture({c, gone, b, a}, now)->number, "AZ 3");
    EXPECT_FALSE(nextDeparture({gone}, now));
    EXPECT_FALSE(nextDeparture({flight("AZ 5", "2027-03-01T10:00:00Z")}, now));
}

TEST(TripSummary, NamesTheThreeNextDeparturesByDay)
{
    // 22:00 in Rome.
    const QDateTime now = utc("2027-03-01T21:00:00Z");
    EXPECT_EQ(tripSummary(std::nullopt, now, rome()), "Looking for flights and trains");
    EXPECT_EQ(tripSummary(QList<Trip>{}, now, rome()), "Nothing booked");
    // a trip under way, or over, with none to come: said so, never "Nothing booked"
    EXPECT_EQ(tripSummary(QList<Trip>{flight("AZ 1", "2027-03-01T20:00:00Z", "LIS", "Lisbon")}, now, rome()),
              "On the way to Lisbon");
    EXPECT_EQ(tripSummary(QList<Trip>{flight("AZ 1", "2027-03-01T17:00:00Z", "LIS", "Lisbon")}, now, rome()),
              "Arrived in Lisbon");
    const QList<Trip> five{
        flight("AZ 5", "2027-03-20T09:00:00Z", "CDG", "Paris"),
        flight("AZ 2", "2027-03-01T23:05:00Z", "LIS", "Lisbon"), // five past midnight in Rome
        flight("AZ 1", "2027-03-01T22:30:00Z", "MAD", ""),       // half past eleven tonight
        flight("AZ 4", "2027-03-13T09:00:00Z", "JFK", "New York"),
        flight("AZ 3", "2027-03-04T09:00:00Z", "NRT", "Tokyo"),
    };
    EXPECT_EQ(tripSummary(five, now, rome()), QString::fromUtf8("MAD today · Lisbon tomorrow · Tokyo in 3 days"));
}

} // namespace
} // namespace mivel::test

namespace mivel::test {
namespace {

TripClock clockIn(const char *zone, QLocale locale, HourCycle hours = HourCycle::Locale)
{
    return {QTimeZone(QByteArray(zone)), std::move(locale), hours};
}

const QLocale kBritish(QLocale::English, QLocale::UnitedKingdom);
const QLocale kAmerican(QLocale::English, QLocale::UnitedStates);

TEST(PlaceTime, ATimeIsShownOnItsAirportsClockWithTheZoneNamedWhereItDiffers)
{
    const Trip::Place berlin{"BER", "Berlin"};
    const Trip::Place rome{"FCO", "Rome"};
    const Trip::Place unknown{"QQQ", ""};
    struct Case {
        const char *at;
        Trip::Place place;
        const char *userZone;
        const char *text;
    };
    const Case cases[] = {
        // 10:25 in Berlin, seen from London: Berlin's time, named
        {"2026-01-16T09:25:00Z", berlin, "Europe/London", "10:25 CET"},
        {"2026-07-17T08:25:00Z", berlin, "Europe/London", "10:25 CEST"},
        // Rome keeps Berlin's clock: nothing to name
        {"2026-01-16T09:25:00Z", berlin, "Europe/Rome", "10:25"},
        // the weeks America has changed its clocks and Europe not yet, and the night Europe does
        {"2026-03-16T09:25:00Z", berlin, "America/New_York", "10:25 CET"},
        {"2026-03-29T00:30:00Z", berlin, "Europe/Rome", "01:30"},
        {"2026-03-29T01:30:00Z", berlin, "Europe/Rome", "03:30"},
        {"2026-10-25T00:30:00Z", rome, "Europe/Berlin", "02:30"},
        {"2026-10-25T01:30:00Z", rome, "Europe/Berlin", "02:30"},
        {"2026-10-25T01:30:00Z", rome, "Europe/London", "02:30 CET"},
        // an airport the table doesn't know: the user's clock
        {"2026-01-16T09:25:00Z", unknown, "Europe/London", "09:25"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(placeTime(utc(c.at), c.place, clockIn(c.userZone, kBritish)), QString::fromUtf8(c.text))
            << c.at << " " << c.userZone;
}

TEST(PlaceTime, HoursFollowTheDesktopsClockFormatOverTheLocales)
{
    const QDateTime at = utc("2026-01-16T13:05:00Z");
    const Trip::Place rome{"FCO", "Rome"};
    // the locale's own hours without a desktop choice
    EXPECT_TRUE(placeTime(at, rome, clockIn("Europe/Rome", kAmerican)).contains(QStringLiteral("PM")));
    const QString american24 = placeTime(at, rome, clockIn("Europe/Rome", kAmerican, HourCycle::TwentyFour));
    EXPECT_EQ(american24, QStringLiteral("14:05"));
    const QString british12 = placeTime(at, rome, clockIn("Europe/Rome", kBritish, HourCycle::Twelve));
    EXPECT_TRUE(british12.startsWith(QStringLiteral("2:05"))) << british12.toStdString();
    EXPECT_TRUE(british12.contains(QStringLiteral("pm"), Qt::CaseInsensitive)) << british12.toStdString();
    // ICU writes a narrow no-break space before the day half.
    EXPECT_EQ(clockText(at, clockIn("Europe/Rome", QLocale::c(), HourCycle::Twelve)).replace(QChar(0x202F), u' '),
              QStringLiteral("2:05 PM"));
    // a weekday and time within the week: no "AM"/"PM" beside 24-hour times
    const QString when = placeWhen(at, utc("2026-01-14T08:00:00Z"), rome, clockIn("Europe/Rome", kAmerican, HourCycle::TwentyFour));
    EXPECT_EQ(when, QStringLiteral("Fri 14:05"));
}

TEST(ZoneName, AbbreviationElseTheOffsetFromUtc)
{
    const QDateTime at = utc("2026-01-16T09:25:00Z");
    EXPECT_EQ(zoneName(QTimeZone("Europe/Berlin"), at), QStringLiteral("CET"));
    EXPECT_EQ(zoneName(QTimeZone("Asia/Dubai"), at), QStringLiteral("UTC+4"));
    EXPECT_EQ(zoneName(QTimeZone("Asia/Kathmandu"), at), QStringLiteral("UTC+5:45"));
    EXPECT_EQ(zoneName(QTimeZone("America/Sao_Paulo"), at), QStringLiteral("UTC-3"));
}

TEST(TripClock, WithoutAZoneFollowsTheComputersZoneAsItChanges)
{
    const QByteArray before = qgetenv("TZ");
    const bool had = qEnvironmentVariableIsSet("TZ");
    const TripClock clock{std::nullopt, kBritish, HourCycle::TwentyFour};
    const QDateTime at = utc("2026-01-16T09:25:00Z");
    qputenv("TZ", "Europe/London");
    ::tzset();
    EXPECT_EQ(clockText(at, clock), QStringLiteral("09:25"));
    EXPECT_EQ(placeTime(at, {"BER", "Berlin"}, clock), QStringLiteral("10:25 CET"));
    qputenv("TZ", "Europe/Rome");
    ::tzset();
    EXPECT_EQ(clockText(at, clock), QStringLiteral("10:25"));
    EXPECT_EQ(placeTime(at, {"BER", "Berlin"}, clock), QStringLiteral("10:25"));
    if (had)
        qputenv("TZ", before);
    else
        qunsetenv("TZ");
    ::tzset();
}

TEST(TripStub, EveryTimeIsOnTheAirportOfItsEnd)
{
    // Berlin 10:25 to New York 13:05, seen from London
    const Trip trip = leg(Trip::Kind::Flight, "LH 400", "2026-01-16T09:25:00Z", "2026-01-16T18:05:00Z",
                          {"BER", "Berlin"}, {"JFK", "New York"});
    const TripClock london = clockIn("Europe/London", kBritish);
    StubInputs in;
    in.now = utc("2026-01-16T05:00:00Z"); // the day of travel, before be-at
    const TripStub before = buildStub(trip, in, london);
    EXPECT_EQ(before.label, QStringLiteral("Be at the airport by"));
    EXPECT_EQ(before.big, QStringLiteral("07:25 CET"));
    in.now = utc("2026-01-16T09:00:00Z");
    EXPECT_EQ(buildStub(trip, in, london).big, QStringLiteral("10:25 CET"));
    in.now = utc("2026-01-16T12:00:00Z"); // under way
    const TripStub flying = buildStub(trip, in, london);
    EXPECT_TRUE(flying.small.startsWith(QStringLiteral("Lands 13:05 EST"))) << flying.small.toStdString();
    EXPECT_EQ(countdown(trip, in.now, std::nullopt, london).text, QStringLiteral("Arrives 13:05 EST"));
}

} // namespace
} // namespace mivel::test

namespace mivel::test {
namespace {

TEST(DesktopClock, TheDesktopsClockFormatIsReadAtEveryUse)
{
    EXPECT_EQ(hourCycleOf("24h"), HourCycle::TwentyFour);
    EXPECT_EQ(hourCycleOf("12h"), HourCycle::Twelve);
    EXPECT_EQ(hourCycleOf("AM/PM"), HourCycle::Locale);
    EXPECT_EQ(hourCycleOf(nullptr), HourCycle::Locale);
    // GNOME's setting, in this process's memory back end (never the user's own settings)
    ASSERT_EQ(qgetenv("GSETTINGS_BACKEND"), QByteArray("memory"));
    GSettingsSchemaSource *source = g_settings_schema_source_get_default();
    GSettingsSchema *schema = source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE) : nullptr;
    if (!schema)
        GTEST_FAIL() << "no desktop interface schema installed (gsettings-desktop-schemas)";
    g_settings_schema_unref(schema);
    GSettings *settings = g_settings_new("org.gnome.desktop.interface");
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    g_settings_set_string(settings, "clock-format", "12h");
    EXPECT_EQ(desktopHourCycle(), HourCycle::Twelve);
    EXPECT_EQ(TripClock::desktop().hours, HourCycle::Twelve);
    // A shown time takes the desktop's hours over the locale's, and never its seconds (the C
    // locale's own short form is "14:05:30").
    EXPECT_EQ(clockText(QTime(14, 5, 30), QLocale::c()).replace(QChar(0x202F), u' '), QStringLiteral("2:05 PM"));
    EXPECT_TRUE(clockText(QTime(14, 5, 30), italian).startsWith(QStringLiteral("2:05")));
    g_settings_set_string(settings, "clock-format", "24h");
    EXPECT_EQ(desktopHourCycle(), HourCycle::TwentyFour);
    EXPECT_EQ(clockText(QTime(14, 5, 30), american), QStringLiteral("14:05"));
    EXPECT_EQ(clockText(QTime(1, 40, 39), QLocale::c()), QStringLiteral("01:40"));
    g_object_unref(settings);
}

class TripCardInRome : public InRome
{
};

TEST_F(TripCardInRome, TheStatusUnderWayWritesTheLandingInTheDesktopsClockFormat)
{
    GSettingsSchemaSource *source = g_settings_schema_source_get_default();
    GSettingsSchema *schema = source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE) : nullptr;
    if (!schema)
        GTEST_FAIL() << "no desktop interface schema installed (gsettings-desktop-schemas)";
    g_settings_schema_unref(schema);
    GSettings *settings = g_settings_new("org.gnome.desktop.interface");
    const QLocale before;
    // Lisbon on Monday at 22:05, New York on Tuesday at 00:30: under way at midnight in Lisbon.
    Trip trip;
    trip.number = QStringLiteral("TP 203");
    trip.from = {QStringLiteral("LIS"), QStringLiteral("Lisbon")};
    trip.to = {QStringLiteral("JFK"), QStringLiteral("New York")};
    trip.departs = utc("2026-01-05T22:05:00Z");
    trip.arrives = utc("2026-01-06T05:30:00Z");
    const struct {
        QLocale locale;
        const char *clockFormat;
        const char *status;
    } rows[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "24h", "Arrives 00:30 EST"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "12h", "Arrives 12:30 am EST"},
    };
    for (const auto &row : rows) {
        QLocale::setDefault(row.locale);
        g_settings_set_string(settings, "clock-format", row.clockFormat);
        TripCardModel card;
        card.setNow(utc("2026-01-06T00:00:00Z"));
        card.setValue(tripValue(trip));
        EXPECT_EQ(card.view().value(QStringLiteral("status")).toString().replace(QChar(0x202F), u' '),
                  QString::fromLatin1(row.status))
            << row.clockFormat;
    }
    QLocale::setDefault(before);
    g_settings_set_string(settings, "clock-format", "24h");
    g_object_unref(settings);
}

} // namespace
} // namespace mivel::test
