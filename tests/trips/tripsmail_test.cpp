#include "trips/stays.h"
#include "trips/tripsmail.h"
#include "trips/tripstore.h"
#include "trips/tripstestsupport.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace mivel;
using mivel::test::utc;

namespace {

const QTimeZone kUserZone("Asia/Tokyo");

MailSense::Leg leg(const char *number, const char *fromCode, const char *toCode, const char *departs,
                   const char *arrives = nullptr)
{
    MailSense::Leg l;
    l.mode = QStringLiteral("flight");
    l.number = QString::fromLatin1(number);
    l.fromCode = QString::fromLatin1(fromCode);
    l.toCode = QString::fromLatin1(toCode);
    l.departs = QString::fromLatin1(departs);
    if (arrives)
        l.arrives = QString::fromLatin1(arrives);
    return l;
}

MailSense::Reading booking(QList<MailSense::Leg> legs, const char *reference = "ABC123")
{
    MailSense::Reading r;
    r.kind = QStringLiteral("booking");
    r.summary = QStringLiteral("Your flight booking");
    r.legs = std::move(legs);
    r.reference = QString::fromLatin1(reference);
    r.from = QStringLiteral("lufthansa.com");
    return r;
}

MailItem mailFrom(const char *sender, const char *subject = "Fwd: Your booking ABC123")
{
    MailItem m;
    m.header.sender = QString::fromUtf8(sender);
    m.header.subject = QString::fromUtf8(subject);
    m.header.received = utc("2026-03-01T08:00:00Z");
    m.subject = m.header.subject;
    return m;
}

struct Fixture {
    TripStore trips{std::nullopt};
    Stays stays{std::nullopt};
    int emptied = 0;
    TripsFromMail into()
    {
        TripsFromMail i;
        i.trips = &trips;
        i.stays = &stays;
        i.emptyCache = [this] { ++emptied; };
        i.zone = kUserZone;
        return i;
    }
};

const QDateTime kNow = utc("2026-03-02T09:00:00Z");

bool add(const MailSense::Reading &reading, const MailItem &mail, const QDateTime &now, const TripsFromMail &into)
{
    return addFromMail(reading, mail, now, into, mailSourceLabel(mail.subject));
}

// Each end of a leg keeps its own airport's clock, across the weeks when Europe and America
// change to summer time on different Sundays, whatever the user's own zone.
TEST(TripsFromMail, LegTimesAreReadInTheirAirportsZones)
{
    struct Case {
        const char *name;
        const char *departs;
        const char *arrives;
        const char *departsUtc;
        const char *arrivesUtc;
    };
    const Case cases[] = {
        {"both on winter time", "2026-03-05T10:00", "2026-03-05T12:40", "2026-03-05T09:00:00Z", "2026-03-05T17:40:00Z"},
        {"America on summer time", "2026-03-20T10:00", "2026-03-20T12:40", "2026-03-20T09:00:00Z", "2026-03-20T16:40:00Z"},
        {"both on summer time", "2026-03-30T10:00", "2026-03-30T12:40", "2026-03-30T08:00:00Z", "2026-03-30T16:40:00Z"},
    };
    for (const Case &c : cases) {
        Fixture f;
        ASSERT_TRUE(add(booking({leg("LH 400", "FRA", "JFK", c.departs, c.arrives)}), mailFrom("x@lufthansa.com"),
                                kNow, f.into()))
            << c.name;
        const Trip t = f.trips.store.value().value(0);
        EXPECT_EQ(t.departs, utc(c.departsUtc)) << c.name;
        EXPECT_EQ(t.arrives, utc(c.arrivesUtc)) << c.name;
    }
    // An unknown airport: the user's zone.
    Fixture f;
    ASSERT_TRUE(add(booking({leg("LH 400", "XXA", "XXB", "2026-03-05T10:00")}), mailFrom("x@lufthansa.com"), kNow,
                            f.into()));
    EXPECT_EQ(f.trips.store.value().value(0).departs, utc("2026-03-05T01:00:00Z"));
}

TEST(TripsFromMail, ABookingReadTwiceIsOneTrip)
{
    Fixture f;
    const auto reading = booking({leg("LH 400", "FRA", "JFK", "2026-03-05T10:00")});
    EXPECT_TRUE(add(reading, mailFrom("x@lufthansa.com"), kNow, f.into()));
    EXPECT_FALSE(add(reading, mailFrom("x@lufthansa.com"), kNow, f.into()));
    // The same flight spelt without its space, in a second mail about it.
    auto again = booking({leg("LH400", "FRA", "JFK", "2026-03-05T10:00")});
    add(again, mailFrom("x@lufthansa.com", "Your trip"), kNow, f.into());
    EXPECT_EQ(f.trips.store.value().size(), 1);
    EXPECT_EQ(f.emptied, 2);
}

TEST(TripsFromMail, WhatIsRefusedAndWhatIsFilledIn)
{
    Fixture f;
    auto r = booking({leg("LH 400", "FRA", "FCO", "2026-03-05T10:00")});
    r.kind = QStringLiteral("order");
    EXPECT_FALSE(add(r, mailFrom("x@lufthansa.com"), kNow, f.into()));
    r.kind = QStringLiteral("booking");
    for (auto change : std::initializer_list<std::function<void(MailSense::Reading &)>>{
             [](MailSense::Reading &x) { x.certainty = QStringLiteral("no"); },
             [](MailSense::Reading &x) { x.owner = QStringLiteral("other"); },
             [](MailSense::Reading &x) { x.confirmed = false; }}) {
        auto refused = r;
        change(refused);
        EXPECT_FALSE(add(refused, mailFrom("x@lufthansa.com"), kNow, f.into()));
    }
    r.certainty = QStringLiteral("unsure");
    r.legs->prepend(leg("LH 399", "JFK", "FRA", "2026-03-01T05:00")); // departed a day before now
    auto lower = leg("AZ 1", "fco", "MXP", "2026-03-06T10:00");
    lower.mode = QStringLiteral("Train");
    r.legs->append(lower);
    ASSERT_TRUE(add(r, mailFrom("x@lufthansa.com"), kNow, f.into()));
    const QList<Trip> trips = f.trips.store.value();
    ASSERT_EQ(trips.size(), 2);
    EXPECT_EQ(trips[0].to.city, QStringLiteral("Rome"));
    EXPECT_EQ(trips[0].confirmation, QStringLiteral("ABC123"));
    EXPECT_DOUBLE_EQ(trips[0].score, 0.6);
    EXPECT_EQ(trips[0].source, QStringLiteral("Mail · Your booking ABC123"));
    EXPECT_EQ(trips[1].kind, Trip::Kind::Flight); // "Train" is not "train"
    EXPECT_EQ(trips[1].from.city, QString());     // "fco" is not a known code
    EXPECT_EQ(trips[1].to.city, QStringLiteral("Milan"));
}

// A cancellation removes the booking only when the sender check vouched for the header's own
// sender, and only for trips booked from that same domain.
TEST(TripsFromMail, CancellationNeedsTheBookingsVerifiedSender)
{
    struct Case {
        const char *name;
        const char *cancelSender;
        std::optional<QString> verified;
        bool removed;
    };
    const Case cases[] = {
        {"no sender check", "x@lufthansa.com", std::nullopt, false},
        {"verified other domain", "x@evil.example", QStringLiteral("evil.example"), false},
        {"claims a domain it isn't sent from", "x@evil.example", QStringLiteral("lufthansa.com"), false},
        {"the airline itself", "news@mail.lufthansa.com", QStringLiteral("lufthansa.com"), true},
    };
    for (const Case &c : cases) {
        Fixture f;
        ASSERT_TRUE(add(booking({leg("LH 400", "FRA", "JFK", "2026-03-05T10:00")}),
                                mailFrom("Lufthansa <booking@lufthansa.com>"), kNow, f.into()));
        MailSense::Reading cancel;
        cancel.kind = QStringLiteral("booking");
        cancel.cancelled = true;
        cancel.reference = QStringLiteral("ABC123");
        cancel.from = QStringLiteral("lufthansa.com"); // what the mail says of itself
        cancel.verifiedFrom = c.verified;
        EXPECT_EQ(add(cancel, mailFrom(c.cancelSender), kNow, f.into()), c.removed) << c.name;
        EXPECT_EQ(f.trips.store.value().isEmpty(), c.removed) << c.name;
    }
    // A booking whose text claims the airline but that came from elsewhere keeps its real sender.
    Fixture f;
    add(booking({leg("LH 400", "FRA", "JFK", "2026-03-05T10:00")}), mailFrom("x@evil.example"), kNow, f.into());
    EXPECT_EQ(f.trips.store.value().value(0).sender, QStringLiteral("evil.example"));
}

TEST(TripsFromMail, FlightNumbers)
{
    EXPECT_EQ(flightNumberIn(QStringLiteral("QQ 12 then LH1234")),
              (std::pair{QStringLiteral("LH 1234"), QStringLiteral("Lufthansa")}));
    EXPECT_EQ(flightNumberIn(QStringLiteral("lh 1234")), std::nullopt);
    EXPECT_EQ(flightNumberIn(QStringLiteral("6E 22")), (std::pair{QStringLiteral("6E 22"), QStringLiteral("IndiGo")}));
    EXPECT_EQ(airportCities().size(), 169);
    EXPECT_EQ(airlineNames().size(), 80);
}

TEST(Stays, AddReplacesAndDropsOld)
{
    const QTimeZone zone("Europe/Rome");
    const QDateTime now = utc("2026-03-14T10:00:00Z");
    const auto stay = [](const char *name, const char *in, const char *out) {
        MailSense::Stay s;
        if (name)
            s.name = QString::fromLatin1(name);
        if (in)
            s.checkIn = QString::fromLatin1(in);
        if (out)
            s.checkOut = QString::fromLatin1(out);
        return s;
    };
    QList<MailSense::Stay> list{stay("Hotel A", "2026-03-10", "2026-03-11"), stay("Hotel B", "2026-03-12", "2026-03-13"),
                                stay(nullptr, nullptr, nullptr), stay("Hotel C", "2026-03-20", "2026-03-22")};
    Stays::add(list, stay("Hotel C", "2026-03-20", "2026-03-23"), now, zone);
    Stays::add(list, stay("Hotel C", "2026-03-25", "2026-03-26"), now, zone);
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0].name, QStringLiteral("Hotel B"));
    EXPECT_EQ(list[1].name, std::nullopt);
    EXPECT_EQ(list[2].checkOut, QStringLiteral("2026-03-23"));
}

TEST(Stays, MatchesTheArrivalDayAndCity)
{
    const QTimeZone zone("Europe/Berlin");
    Stays stays(std::nullopt);
    const auto stay = [](const char *city, const char *in) {
        MailSense::Stay s;
        s.name = QString::fromUtf8(city);
        if (*city)
            s.city = QString::fromUtf8(city);
        s.checkIn = QString::fromLatin1(in);
        return s;
    };
    stays.store.setValue({stay("DUSSELDORF", "2026-03-13"), stay("DUSSELDORF", "2026-03-15"), stay("Sao Paulo", "2026-03-14"),
                          stay("", "2026-03-20")});
    Trip t;
    t.to = {QStringLiteral("DUS"), QStringLiteral("Düsseldorf")};
    t.departs = utc("2026-03-14T06:00:00Z");
    t.arrives = utc("2026-03-14T08:00:00Z");
    EXPECT_EQ(stays.stayFor(t, zone)->checkIn, QStringLiteral("2026-03-15"));
    t.to.city = QStringLiteral("São Paulo");
    EXPECT_EQ(stays.stayFor(t, zone)->checkIn, QStringLiteral("2026-03-14"));
    t.arrives = utc("2026-03-19T20:00:00Z");
    EXPECT_EQ(stays.stayFor(t, zone)->checkIn, QStringLiteral("2026-03-20")); // no city: any trip that day
    t.arrives = utc("2026-03-16T20:00:00Z");
    EXPECT_EQ(stays.stayFor(t, zone), std::nullopt);
    EXPECT_TRUE(Stays::sameCity(QStringLiteral("Xi\u2019an\u00A0"), QStringLiteral("xi'an")));
}

} // namespace

namespace {

// One flight listed once per passenger is one trip, and reading the mail again changes nothing.
TEST(TripsFromMail, OneFlightPerPassengerIsOneTrip)
{
    Fixture f;
    auto first = leg("LH 400", "FRA", "JFK", "2026-03-05T10:00");
    first.seat = QStringLiteral("12A");
    auto second = first;
    second.seat = QStringLiteral("12B");
    const auto reading = booking({first, second});
    EXPECT_TRUE(add(reading, mailFrom("x@lufthansa.com"), kNow, f.into()));
    EXPECT_FALSE(add(reading, mailFrom("x@lufthansa.com"), kNow, f.into()));
    ASSERT_EQ(f.trips.store.value().size(), 1);
    EXPECT_EQ(f.trips.store.value()[0].seat, QStringLiteral("12A"));
}

} // namespace

namespace {

// An arrival before the departure is a misreading; reading the mail again then changes nothing.
TEST(TripsFromMail, AnArrivalBeforeTheDepartureIsDropped)
{
    Fixture f;
    const auto reading = booking({leg("LH 400", "FRA", "JFK", "2027-03-05T10:00", "2026-02-05T12:40")});
    EXPECT_TRUE(add(reading, mailFrom("x@lufthansa.com"), kNow, f.into()));
    EXPECT_EQ(f.trips.store.value().value(0).arrives, std::nullopt);
    EXPECT_FALSE(add(reading, mailFrom("x@lufthansa.com"), kNow, f.into()));
}

} // namespace

TEST(TripsFromMail, TheCarrierLosesTheHeadersQuoteMarks)
{
    const std::pair<const char *, const char *> cases[] = {
        {"\"Lufthansa\"", "Lufthansa"},     {" \\\"Lufthansa\\\" ", "Lufthansa"}, {"'ITA Airways'", "ITA Airways"},
        {"\u201CEurowings\u201D", "Eurowings"}, {"\u00ABAir France\u00BB", "Air France"}, {"Lufthansa", "Lufthansa"},
        {"\"", "\""},                        {"Travellers' Rail", "Travellers' Rail"},
    };
    for (const auto &[given, kept] : cases) {
        Fixture f;
        MailSense::Leg l = leg("LH 400", "BER", "FCO", "2026-03-05T10:25");
        l.carrier = QString::fromUtf8(given);
        ASSERT_TRUE(add(booking({l}), mailFrom("x@lufthansa.com"), kNow, f.into())) << given;
        EXPECT_EQ(f.trips.store.value().value(0).carrier, QString::fromUtf8(kept)) << given;
    }
}

// With no zone given, a time at an unknown airport is read on the computer's zone of the moment.
TEST(TripsFromMail, WithoutAZoneTheComputersZoneOfTheMomentReadsUnknownAirports)
{
    const QByteArray before = qgetenv("TZ");
    const bool had = qEnvironmentVariableIsSet("TZ");
    Fixture f;
    TripsFromMail into = f.into();
    into.zone.reset();
    qputenv("TZ", "Europe/Rome");
    ::tzset();
    ASSERT_TRUE(add(booking({leg("LH 400", "XXA", "XXB", "2026-03-05T10:00")}), mailFrom("x@lufthansa.com"), kNow, into));
    EXPECT_EQ(f.trips.store.value().value(0).departs, utc("2026-03-05T09:00:00Z"));
    qputenv("TZ", "America/New_York");
    ::tzset();
    ASSERT_TRUE(add(booking({leg("LH 401", "XXA", "XXB", "2026-03-05T10:00")}, "DEF456"), mailFrom("x@lufthansa.com"), kNow, into));
    const QList<Trip> kept = f.trips.store.value();
    const auto later = std::find_if(kept.begin(), kept.end(), [](const Trip &t) { return t.number == QLatin1String("LH 401"); });
    ASSERT_NE(later, kept.end());
    EXPECT_EQ(later->departs, utc("2026-03-05T15:00:00Z"));
    if (had)
        qputenv("TZ", before);
    else
        qunsetenv("TZ");
    ::tzset();
}
