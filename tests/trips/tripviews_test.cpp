// The trip views' logic: mail subjects without reply markers, duration texts, the card's status,
// facts, day lines and leave-by line, the travel-day steps and their marks, the progress line's
// geometry and the flight map's picture, all in Rome's time zone and an English locale.
#include "mail/subjects.h"
#include "app/clocktext.h"
#include "memory/insights/upcomingtrips.h"
#include "trips/airports.h"
#include "trips/tripautopilot.h"
#include "trips/flightmapgeometry.h"
#include "trips/qml/tripviewmodels.h"
#include "trips/tripcardtext.h"
#include "trips/tripsteps.h"
#include "trips/triptexts.h"
#include "trips/tripvalue.h"

#include "support/zone.h"

#include <QJsonDocument>
#include <QLocale>
#include <QMap>
#include <QPolygonF>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mivel;

namespace {

class TripViews : public test::InRome
{
protected:
    void SetUp() override
    {
        InRome::SetUp();
        m_locale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }
    void TearDown() override
    {
        QLocale::setDefault(m_locale);
        InRome::TearDown();
    }

private:
    QLocale m_locale;
};

// A local time in Rome ("2026-03-10 09:00").
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm"));
}

Trip flight(const char *departs, std::optional<const char *> arrives = std::nullopt)
{
    Trip t;
    t.kind = Trip::Kind::Flight;
    t.carrier = QStringLiteral("Lufthansa");
    t.number = QStringLiteral("LH 1234");
    t.from = {QStringLiteral("FCO"), QStringLiteral("Rome")};
    t.to = {QStringLiteral("MUC"), QStringLiteral("Munich")};
    t.departs = at(departs);
    if (arrives)
        t.arrives = at(*arrives);
    return t;
}

// A wall time on a zone's clock ("America/New_York", "2026-01-06 00:30").
QDateTime atIn(const char *zone, const char *text)
{
    QDateTime t = QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm"));
    t.setTimeZone(QTimeZone(zone));
    return t;
}

// Lisbon to New York, each time on its own airport's clock.
Trip lisbonNewYork(const char *departs, const char *arrives)
{
    Trip t;
    t.kind = Trip::Kind::Flight;
    t.carrier = QStringLiteral("TAP");
    t.number = QStringLiteral("TP 203");
    t.from = {QStringLiteral("LIS"), QStringLiteral("Lisbon")};
    t.to = {QStringLiteral("JFK"), QStringLiteral("New York")};
    t.departs = atIn("Europe/Lisbon", departs);
    t.arrives = atIn("America/New_York", arrives);
    return t;
}

QStringList titles(const QList<TripSteps::Step> &steps)
{
    QStringList list;
    for (const TripSteps::Step &step : steps)
        list << step.title;
    return list;
}

} // namespace

TEST(SubjectCleaning, DropsEveryLeadingMarkerAndNothingElse)
{
    const struct {
        const char *subject;
        const char *cleaned;
    } cases[] = {
        {"RE: Fwd: Your booking", "Your booking"},
        {"re:RE: re :Rechnung", "re :Rechnung"}, // a space before the colon is no marker
        {"AW: WG: Re: Rechnung", "Rechnung"},
        {"Fw:fw:FW: x", "x"},
        {"  Booking confirmed\t", "Booking confirmed"},
        {"regarding your trip", "regarding your trip"},
        {"i:pad order", "pad order"},
        {"Doorst: TR: RV: Enc: SV: VS: R: Reserva", "Reserva"},
        {"Re:\nBooking", "\nBooking"}, // only spaces and tabs are trimmed
        {"Your booking (Re: flight)", "Your booking (Re: flight)"},
        {"Fwd Re: Booking", "Fwd Re: Booking"},
        {"\u00A0Re:\u2003Booking", "Booking"}, // Unicode spaces count as spaces
    };
    for (const auto &c : cases)
        EXPECT_EQ(cleanSubject(QString::fromUtf8(c.subject)), QString::fromUtf8(c.cleaned)) << c.subject;
}

TEST(SubjectCleaning, ASubjectOfOnlyMarkersComesBackAsItWas)
{
    EXPECT_EQ(cleanSubject(QStringLiteral(" Re: FWD:  ")), QStringLiteral(" Re: FWD:  "));
    EXPECT_EQ(cleanSubject(QString()), QString());
}

TEST_F(TripViews, TheStatusCountsDownByMinutesHoursAndCalendarDays)
{
    const QDateTime now = at("2026-03-10 22:00");
    const struct {
        QDateTime departs;
        const char *status;
    } cases[] = {
        {now.addSecs(30), "Leaves in 1 min"},
        {now, "Leaves in 1 min"},
        {now.addSecs(59 * 60), "Leaves in 59 min"},
        {now.addSecs(60 * 60), "In 1 h 0 min"},
        {now.addSecs(1439 * 60), "In 23 h 59 min"},
        {at("2026-03-12 04:00"), "In 2 days"}, // 30 hours away, over two midnights
    };
    for (const auto &c : cases) {
        Trip trip = flight("2026-03-11 10:00");
        trip.departs = c.departs;
        EXPECT_EQ(countdown(trip, now, std::nullopt).text, QString::fromLatin1(c.status)) << c.status;
    }
    // 25 hours away on the next calendar day.
    EXPECT_EQ(countdown(flight("2026-03-11 10:00"), at("2026-03-10 09:00"), std::nullopt).text, QStringLiteral("Tomorrow"));
    // Across the night the clocks go forward: still one calendar day.
    EXPECT_EQ(countdown(flight("2026-03-30 08:00"), at("2026-03-29 00:30"), std::nullopt).text, QStringLiteral("Tomorrow"));
}

TEST_F(TripViews, TheStatusUnderWayAndAfterArrival)
{
    Trip trip = flight("2026-03-10 10:00");
    EXPECT_EQ(countdown(trip, at("2026-03-10 10:30"), std::nullopt).text, QStringLiteral("On the way"));
    trip.arrives = at("2026-03-10 12:05");
    EXPECT_EQ(countdown(trip, at("2026-03-10 10:30"), std::nullopt).text, QStringLiteral("Arrives 12:05"));
    EXPECT_EQ(countdown(trip, at("2026-03-10 12:05"), std::nullopt).text, QStringLiteral("Arrived"));
    EXPECT_EQ(countdown(trip, at("2026-03-11 12:05"), std::nullopt).text, QStringLiteral("Arrived"));
}

TEST(TripCardText, FactsKeepTheirOrderAndOnlyTheirValues)
{
    Trip trip;
    trip.gate = QStringLiteral("B12");
    EXPECT_EQ(tripFacts(trip, std::nullopt), (QList<TripFact>{{QStringLiteral("Gate"), QStringLiteral("B12")}}));
    trip.terminal = QStringLiteral("1");
    trip.seat = QStringLiteral("14A");
    trip.confirmation = QStringLiteral("X7Y8Z9");
    EXPECT_EQ(tripFacts(trip, QStringLiteral("Hotel Bavaria")),
              (QList<TripFact>{{QStringLiteral("Terminal"), QStringLiteral("1")},
                               {QStringLiteral("Gate"), QStringLiteral("B12")},
                               {QStringLiteral("Seat"), QStringLiteral("14A")},
                               {QStringLiteral("Booking"), QStringLiteral("X7Y8Z9")},
                               {QStringLiteral("Staying at"), QStringLiteral("Hotel Bavaria")}}));
    EXPECT_EQ(tripFacts(Trip{}, QString()), QList<TripFact>{});
}

TEST_F(TripViews, TimesShowHoursAndMinutesInEveryLocale)
{
    const QDateTime time = at("2026-03-10 09:05");
    const auto text = [&time](const QLocale &locale) {
        // ICU writes a narrow no-break space before "AM" in newer data, a plain space in older.
        return clockText(time, {QTimeZone::systemTimeZone(), locale}).replace(QChar(0x202f), QChar(' '));
    };
    EXPECT_EQ(text(QLocale::c()), QStringLiteral("09:05"));
    EXPECT_EQ(text(QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("09:05"));
    EXPECT_EQ(text(QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("9:05 AM"));
}

TEST(TripCardText, NameLinePlaceLabelAndSource)
{
    Trip trip;
    trip.to = {QString(), QStringLiteral("Milan")};
    trip.from = {QStringLiteral("FCO"), QString()};
    EXPECT_EQ(passTitle(trip), QStringLiteral("Flight to Milan"));
    trip.number = QStringLiteral("AZ 2010");
    EXPECT_EQ(passTitle(trip), QStringLiteral("AZ 2010"));
    trip.carrier = QStringLiteral("ITA");
    EXPECT_EQ(passTitle(trip), QStringLiteral("ITA \u00B7 AZ 2010"));

    EXPECT_EQ(tripPlaceLabel({QStringLiteral("FCO"), QStringLiteral("Rome")}), QStringLiteral("FCO"));
    EXPECT_EQ(tripPlaceLabel({QString(), QStringLiteral("Rome")}), QStringLiteral("Rome"));
    EXPECT_EQ(tripPlaceLabel({}), QStringLiteral("\u2014"));

    trip.source = QStringLiteral("Mail \u00B7 Ryanair \u00B7 Calendar");
    EXPECT_EQ(tripSourceHead(trip), QStringLiteral("Mail"));
    trip.source.clear();
    EXPECT_EQ(tripSourceHead(trip), QString());
}

TEST_F(TripViews, LeaveByLineNamesThePlaceAndTheDateWhenNotToday)
{
    Trip trip = flight("2026-03-10 10:00", "2026-03-10 12:05");
    EXPECT_EQ(tripLeaveByText(trip, 120, at("2026-03-10 06:00")), QStringLiteral("Be at the airport by 08:00"));
    const QString tomorrow = tripLeaveByText(trip, 120, at("2026-03-09 06:00"));
    EXPECT_TRUE(tomorrow.startsWith(QStringLiteral("Be at the airport by "))) << tomorrow.toStdString();
    EXPECT_TRUE(tomorrow.contains(QStringLiteral("10"))) << tomorrow.toStdString();
    EXPECT_TRUE(tomorrow.endsWith(QStringLiteral(" 08:00"))) << tomorrow.toStdString();
    EXPECT_NE(tomorrow, QStringLiteral("Be at the airport by 08:00"));
    trip.kind = Trip::Kind::Train;
    EXPECT_EQ(tripLeaveByText(trip, 30, at("2026-03-10 06:00")), QStringLiteral("Be at the station by 09:30"));
}

TEST_F(TripViews, TheCardsDayLinesFollowTodayAndTheDepartureDay)
{
    TripCardModel model;
    const auto days = [&](const Trip &trip, const char *now) {
        model.setNow(at(now));
        model.setValue(tripValue(trip));
        const QVariantMap view = model.view();
        return std::pair{!view.value(QStringLiteral("from")).toMap().value(QStringLiteral("day")).toString().isEmpty(),
                         !view.value(QStringLiteral("to")).toMap().value(QStringLiteral("day")).toString().isEmpty()};
    };
    EXPECT_EQ(days(flight("2026-03-11 10:00", "2026-03-11 12:05"), "2026-03-10 09:00"), std::pair(true, false));
    EXPECT_EQ(days(flight("2026-03-11 22:00", "2026-03-12 06:05"), "2026-03-10 09:00"), std::pair(true, true));
    EXPECT_EQ(days(flight("2026-03-10 10:00", "2026-03-10 12:05"), "2026-03-10 09:00"), std::pair(false, false));
    // Between zones each end's day is on its own airport's clock (the computer is in Rome): a
    // flight leaving Lisbon on Monday at 23:30 (Tuesday in Rome) leaves today, and lands in New
    // York on Tuesday at 02:00 (Tuesday in Rome, like its departure there) on another day.
    const struct {
        const char *departs;
        const char *arrives;
        bool fromDay;
        bool toDay;
    } zoned[] = {
        {"2026-01-05 23:30", "2026-01-06 02:00", false, true},
        {"2026-01-05 22:05", "2026-01-06 00:30", false, true},
        {"2026-01-05 20:05", "2026-01-05 22:30", false, false},
    };
    for (const auto &row : zoned)
        EXPECT_EQ(days(lisbonNewYork(row.departs, row.arrives), "2026-01-05 12:00"), std::pair(row.fromDay, row.toDay))
            << row.departs << " \u2192 " << row.arrives;
    model.setNow(at("2026-01-05 12:00"));
    model.setValue(tripValue(lisbonNewYork("2026-01-05 23:30", "2026-01-06 02:00")));
    EXPECT_EQ(model.view().value(QStringLiteral("to")).toMap().value(QStringLiteral("time")).toString(), QStringLiteral("02:00 EST"));
    EXPECT_EQ(model.view().value(QStringLiteral("to")).toMap().value(QStringLiteral("day")).toString(),
              placeDayText(atIn("America/New_York", "2026-01-06 02:00"), {QStringLiteral("JFK"), QString()}));
    // No arrival time: a blank time and no day line.
    model.setValue(tripValue(flight("2026-03-12 10:00")));
    EXPECT_EQ(model.view().value(QStringLiteral("to")).toMap().value(QStringLiteral("time")).toString(), QStringLiteral(" "));
    EXPECT_TRUE(model.view().value(QStringLiteral("to")).toMap().value(QStringLiteral("day")).toString().isEmpty());
    EXPECT_TRUE(model.view().value(QStringLiteral("duration")).toString().isEmpty());
}

TEST_F(TripViews, TheCardReadsTheStayAndTheAirportSetting)
{
    TripCardModel model;
    TripLookups lookups;
    Trip seen;
    lookups.stayName = [&](const Trip &trip) {
        seen = trip;
        return std::optional<QString>(QStringLiteral("Hotel Bavaria"));
    };
    lookups.airportMinutes = [] { return std::optional<int>(45); };
    model.setLookups(lookups);
    model.setNow(at("2026-03-10 06:00"));
    const Trip trip = flight("2026-03-10 10:00", "2026-03-10 12:05");
    model.setValue(tripValue(trip));
    EXPECT_EQ(seen.id(), trip.id());
    const QVariantList facts = model.view().value(QStringLiteral("facts")).toList();
    ASSERT_EQ(facts.size(), 1);
    EXPECT_EQ(facts[0].toMap().value(QStringLiteral("value")).toString(), QStringLiteral("Hotel Bavaria"));
    EXPECT_EQ(model.view().value(QStringLiteral("leaveBy")).toString(), QStringLiteral("Be at the airport by 09:15"));
}

TEST_F(TripViews, TheCardNotifiesOnlyWhenWhatItShowsChanges)
{
    TripCardModel model;
    model.setNow(at("2026-03-10 06:00"));
    model.setValue(tripValue(flight("2026-03-12 10:00")));
    int changes = 0;
    QObject::connect(&model, &TripViewModel::viewChanged, [&] { ++changes; });
    model.setNow(at("2026-03-10 06:00").addSecs(30)); // still "In 2 days"
    EXPECT_EQ(changes, 0);
    model.setNow(at("2026-03-11 06:00"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(model.view().value(QStringLiteral("status")).toString(), QStringLiteral("Tomorrow"));
}

TEST_F(TripViews, TheRouteBandsEndsShowTheDateOrTheCity)
{
    // Same day, not hero: departure code, time, date; arrival code, time, city.
    Trip trip = flight("2026-03-10 10:00", "2026-03-10 12:05");
    const RouteEndText from = routeDeparture(trip, false);
    const RouteEndText to = routeArrival(trip, false);
    EXPECT_EQ(from.label, QStringLiteral("FCO"));
    EXPECT_EQ(from.labelSize, 34);
    EXPECT_DOUBLE_EQ(from.letterSpacing, -0.8);
    EXPECT_EQ(from.time, QStringLiteral("10:00"));
    EXPECT_EQ(from.bottom, weekdayDayMonthText(trip.departs));
    EXPECT_TRUE(from.city.isEmpty());
    EXPECT_EQ(to.bottom, QStringLiteral("Munich"));
    // Landing the next day: the arrival's date instead of its city.
    trip.arrives = at("2026-03-11 01:05");
    EXPECT_EQ(routeArrival(trip, false).bottom, weekdayDayMonthText(*trip.arrives));
    // Hero: code, city, time and date at both ends.
    trip.arrives = at("2026-03-10 12:05");
    const RouteEndText heroTo = routeArrival(trip, true);
    EXPECT_EQ(heroTo.labelSize, 44);
    EXPECT_EQ(heroTo.city, QStringLiteral("Munich"));
    EXPECT_EQ(heroTo.bottom, weekdayDayMonthText(*trip.arrives));
    // No arrival time: a blank time; outside hero the city, in hero nothing below.
    trip.arrives.reset();
    EXPECT_EQ(routeArrival(trip, false).time, QStringLiteral(" "));
    EXPECT_EQ(routeArrival(trip, false).bottom, QStringLiteral("Munich"));
    EXPECT_EQ(routeArrival(trip, true).bottom, QString());
    // A city without a code: the smaller label, no city line.
    trip.from = {QString(), QStringLiteral("Rome")};
    const RouteEndText city = routeDeparture(trip, true);
    EXPECT_EQ(city.label, QStringLiteral("Rome"));
    EXPECT_EQ(city.labelSize, 30);
    EXPECT_DOUBLE_EQ(city.letterSpacing, -0.4);
    EXPECT_TRUE(city.city.isEmpty());
    EXPECT_EQ(routeDeparture(trip, false).labelSize, 24);
    RouteRowModel band;
    band.setValue(tripValue(trip));
    EXPECT_EQ(band.view().value(QStringLiteral("middleTop")).toInt(), 6);
}

TEST_F(TripViews, AFlightsStepsInOrderWithTheirDetails)
{
    Trip trip = flight("2026-03-10 10:00", "2026-03-10 12:05");
    trip.terminal = QStringLiteral("1");
    const QList<TripSteps::Step> steps = TripSteps::steps(trip, at("2026-03-10 07:20"), QStringLiteral("Hotel Bavaria"), 120);
    const QList<TripSteps::Step> expected{
        {at("2026-03-09 11:00"), QStringLiteral("Check-in opens"), QString(), QStringLiteral("checkmark.seal"), trip.from},
        {at("2026-03-10 07:20"), QStringLiteral("Leave home"), QStringLiteral("by car"), QStringLiteral("car"), trip.from},
        {at("2026-03-10 08:00"), QStringLiteral("At the airport"), QStringLiteral("FCO \u00B7 Terminal 1"), QStringLiteral("building.2"), trip.from},
        {at("2026-03-10 09:30"), QStringLiteral("Boarding"), QStringLiteral("usually 30 min before"), QStringLiteral("person.badge.clock"), trip.from},
        {at("2026-03-10 10:00"), QStringLiteral("Take off"), QStringLiteral("Lufthansa LH 1234"), QStringLiteral("airplane.departure"), trip.from},
        {at("2026-03-10 12:05"), QStringLiteral("Land"), QStringLiteral("Munich"), QStringLiteral("airplane.arrival"), trip.to},
        {at("2026-03-10 13:20"), QStringLiteral("Check in at Hotel Bavaria"), QStringLiteral("about"), QStringLiteral("bed.double"), trip.to},
    };
    EXPECT_EQ(steps, expected);
}

TEST_F(TripViews, StepsOfTrainsNumberlessFlightsAndUnknownAirlines)
{
    Trip train = flight("2026-03-10 10:00", "2026-03-10 13:00");
    train.kind = Trip::Kind::Train;
    train.carrier = QStringLiteral("Trenitalia");
    train.number = QStringLiteral("9512");
    const QList<TripSteps::Step> trainSteps = TripSteps::steps(train, std::nullopt, std::nullopt, 30);
    EXPECT_EQ(titles(trainSteps), (QStringList{QStringLiteral("At the station"), QStringLiteral("Leaves"), QStringLiteral("Arrive")}));
    EXPECT_EQ(trainSteps[1].symbol, QStringLiteral("tram"));
    EXPECT_EQ(trainSteps[2].symbol, QStringLiteral("flag"));

    Trip numberless = flight("2026-03-10 10:00");
    numberless.number.clear();
    numberless.carrier.clear();
    numberless.from = {};
    const QList<TripSteps::Step> bare = TripSteps::steps(numberless, std::nullopt, QStringLiteral("Hotel"), 120);
    EXPECT_EQ(titles(bare), (QStringList{QStringLiteral("At the airport"), QStringLiteral("Boarding"), QStringLiteral("Take off")}));
    EXPECT_EQ(bare[0].detail, QString());
    EXPECT_EQ(bare[2].detail, QString());

    Trip unknown = flight("2026-03-10 10:00");
    unknown.number = QStringLiteral("ZZ 100");
    const QList<TripSteps::Step> guessed = TripSteps::steps(unknown, std::nullopt, std::nullopt, 120);
    ASSERT_EQ(guessed.first().title, QStringLiteral("Check-in opens"));
    EXPECT_EQ(guessed.first().detail, QStringLiteral("usually"));
    EXPECT_EQ(guessed.first().at, at("2026-03-09 10:00"));

    Trip written = flight("2026-03-10 10:00");
    written.number = QStringLiteral("lh1234"); // no space between designator and digits
    EXPECT_EQ(TripSteps::steps(written, std::nullopt, std::nullopt, 120).first().detail, QString());
}

TEST_F(TripViews, StepsAreOrderedByTimeAlone)
{
    Trip trip = flight("2026-03-10 10:00", "2026-03-10 12:05");
    trip.gate = QStringLiteral("B12");
    // Fewer airport minutes than boarding's 30: boarding comes first.
    QStringList order = titles(TripSteps::steps(trip, std::nullopt, std::nullopt, 20));
    EXPECT_LT(order.indexOf(QStringLiteral("Boarding")), order.indexOf(QStringLiteral("At the airport")));
    // A leave time equal to the airport time keeps its build order; a later one sorts after.
    order = titles(TripSteps::steps(trip, at("2026-03-10 08:00"), std::nullopt, 120));
    EXPECT_EQ(order.indexOf(QStringLiteral("Leave home")) + 1, order.indexOf(QStringLiteral("At the airport")));
    order = titles(TripSteps::steps(trip, at("2026-03-10 08:30"), std::nullopt, 120));
    EXPECT_GT(order.indexOf(QStringLiteral("Leave home")), order.indexOf(QStringLiteral("At the airport")));
    // No arrival: neither the landing nor the hotel; a stay name of spaces is a name.
    trip.arrives.reset();
    EXPECT_FALSE(titles(TripSteps::steps(trip, std::nullopt, QStringLiteral("Hotel"), 120)).contains(QStringLiteral("Land")));
    trip.arrives = at("2026-03-10 12:05");
    EXPECT_TRUE(titles(TripSteps::steps(trip, std::nullopt, QStringLiteral("  "), 120)).contains(QStringLiteral("Check in at   ")));
    EXPECT_EQ(TripSteps::steps(trip, std::nullopt, QString(), 120).size(), 5);
}

TEST_F(TripViews, TheJourneyMarksDoneNextAndLater)
{
    TripJourneyModel model;
    const Trip trip = flight("2026-03-10 10:00", "2026-03-10 12:05");
    model.setValue(tripValue(trip));
    const auto marks = [&](const QDateTime &now) {
        model.setNow(now);
        QStringList list;
        for (const QVariant &row : model.view().value(QStringLiteral("rows")).toList())
            list << row.toMap().value(QStringLiteral("mark")).toString();
        return list;
    };
    EXPECT_EQ(marks(at("2026-03-09 06:00")),
              (QStringList{QStringLiteral("next"), QStringLiteral("later"), QStringLiteral("later"), QStringLiteral("later"), QStringLiteral("later")}));
    // A step exactly now is done; only a later one is next.
    EXPECT_EQ(marks(at("2026-03-10 09:30")),
              (QStringList{QStringLiteral("done"), QStringLiteral("done"), QStringLiteral("done"), QStringLiteral("next"), QStringLiteral("later")}));
    EXPECT_EQ(marks(at("2026-03-10 18:00")), QStringList(5, QStringLiteral("done")));

    // The check-in the day before shows its weekday; the departure day's steps don't.
    model.setNow(at("2026-03-09 06:00"));
    const QVariantList rows = model.view().value(QStringLiteral("rows")).toList();
    EXPECT_EQ(rows[0].toMap().value(QStringLiteral("weekday")).toString(), QStringLiteral("Mon"));
    EXPECT_EQ(rows[1].toMap().value(QStringLiteral("weekday")).toString(), QString());
}

TEST_F(TripViews, TheJourneysLandingIsOnTheDestinationsClockWithItsWeekday)
{
    // The computer is in Rome; the flight leaves Lisbon on Monday 5 January.
    const struct {
        const char *departs;
        const char *arrives;
        const char *takeOff;
        const char *land;
        const char *landWeekday;
        const char *hotel;
        const char *hotelWeekday;
    } rows[] = {
        // landing after midnight in New York: Tuesday on its clock
        {"2026-01-05 22:05", "2026-01-06 00:30", "22:05 WET", "00:30 EST", "Tue", "01:45 EST", "Tue"},
        // landing before midnight in New York, though Tuesday in Lisbon and in Rome
        {"2026-01-05 20:05", "2026-01-05 22:30", "20:05 WET", "22:30 EST", "", "23:45 EST", ""},
        // landing on Monday, checking in at the hotel after midnight
        {"2026-01-05 16:30", "2026-01-05 23:00", "16:30 WET", "23:00 EST", "", "00:15 EST", "Tue"},
    };
    for (const auto &row : rows) {
        TripJourneyModel model;
        TripLookups lookups;
        lookups.stayName = [](const Trip &) { return std::optional<QString>(QStringLiteral("The Jane")); };
        model.setLookups(lookups);
        model.setNow(at("2026-01-01 09:00"));
        model.setValue(tripValue(lisbonNewYork(row.departs, row.arrives)));
        QMap<QString, QVariantMap> byTitle;
        for (const QVariant &r : model.view().value(QStringLiteral("rows")).toList())
            byTitle.insert(r.toMap().value(QStringLiteral("title")).toString(), r.toMap());
        const auto shown = [&](const QString &title) {
            return std::pair{byTitle.value(title).value(QStringLiteral("time")).toString(),
                             byTitle.value(title).value(QStringLiteral("weekday")).toString()};
        };
        SCOPED_TRACE(row.departs);
        EXPECT_EQ(shown(QStringLiteral("Take off")), std::pair(QString::fromLatin1(row.takeOff), QString()));
        EXPECT_EQ(shown(QStringLiteral("Land")),
                  std::pair(QString::fromLatin1(row.land), QString::fromLatin1(row.landWeekday)));
        EXPECT_EQ(shown(QStringLiteral("Check in at The Jane")),
                  std::pair(QString::fromLatin1(row.hotel), QString::fromLatin1(row.hotelWeekday)));
        EXPECT_EQ(model.view().value(QStringLiteral("date")).toString(),
                  placeDayText(atIn("Europe/Lisbon", "2026-01-05 12:00"), {QStringLiteral("LIS"), QString()}));
    }
}

TEST_F(TripViews, TheJourneyShowsTheLeaveTimeItIsGivenAndThePillsThatHaveValues)
{
    TripJourneyModel model;
    Trip trip = flight("2026-03-10 10:00", "2026-03-10 12:05");
    trip.seat = QStringLiteral("14A");
    model.setValue(tripValue(trip));
    const QVariantList pills = model.view().value(QStringLiteral("pills")).toList();
    ASSERT_EQ(pills.size(), 1);
    EXPECT_EQ(pills[0].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Seat"));
    EXPECT_EQ(model.view().value(QStringLiteral("rows")).toList().size(), 5);
    // Rome to Munich crosses a border: at the airport three hours before, at 07:00.
    model.setLeave(at("2026-03-10 06:30"));
    const QVariantMap leave = model.view().value(QStringLiteral("rows")).toList()[1].toMap();
    EXPECT_EQ(leave.value(QStringLiteral("title")).toString(), QStringLiteral("Leave home"));
    EXPECT_EQ(leave.value(QStringLiteral("time")).toString(), QStringLiteral("06:30"));
    EXPECT_EQ(model.view().value(QStringLiteral("rows")).toList()[2].toMap().value(QStringLiteral("time")).toString(),
              QStringLiteral("07:00"));
}

TEST(TripJourney, CardWidth)
{
    EXPECT_DOUBLE_EQ(TripJourneyModel::cardWidth(1500), 388);
    EXPECT_DOUBLE_EQ(TripJourneyModel::cardWidth(1236), 380);
    EXPECT_DOUBLE_EQ(TripJourneyModel::cardWidth(600), 380);
}

TEST(TripLine, WhereTheMarksStand)
{
    const struct {
        double progress;
        double symbol, aheadFrom, doneTo;
        bool solid;
    } cases[] = {
        {0, 22, 35, 9, false},
        {-1, 22, 35, 9, false},
        {0.5, 150, 163, 137, true},
        {1, 272, 285, 259, true},
        {2, 272, 285, 259, true},
    };
    for (const auto &c : cases) {
        const TripLineGeometry g = tripLineGeometry(300, c.progress);
        EXPECT_DOUBLE_EQ(g.symbolX, c.symbol) << c.progress;
        EXPECT_DOUBLE_EQ(g.aheadFrom, c.aheadFrom) << c.progress;
        EXPECT_DOUBLE_EQ(g.aheadTo, 291) << c.progress;
        EXPECT_DOUBLE_EQ(g.doneFrom, 8) << c.progress;
        EXPECT_DOUBLE_EQ(g.doneTo, c.doneTo) << c.progress;
        EXPECT_EQ(g.doneSolid, c.solid) << c.progress;
    }
    // Near the end the way ahead is a short stretch under the ring.
    EXPECT_DOUBLE_EQ(tripLineGeometry(300, 0.99).aheadFrom, 296);
}

TEST(TripLine, SpokenLabel)
{
    EXPECT_EQ(tripLineLabel(0.999), QStringLiteral("99% of the way"));
    EXPECT_EQ(tripLineLabel(0.004), QStringLiteral("0% of the way"));
    EXPECT_EQ(tripLineLabel(1), QStringLiteral("Arrived"));
    EXPECT_EQ(tripLineLabel(0), QStringLiteral("Not left yet"));
}

TEST(FlightMap, ThePlaneTheDashAndTheDots)
{
    EXPECT_DOUBLE_EQ(flightmap::planeT(0), 0.02);
    EXPECT_DOUBLE_EQ(flightmap::planeT(0.01), 0.02);
    EXPECT_DOUBLE_EQ(flightmap::planeT(std::numeric_limits<double>::quiet_NaN()), 0.02);
    EXPECT_DOUBLE_EQ(flightmap::planeT(0.4), 0.4);
    EXPECT_DOUBLE_EQ(flightmap::planeT(3), 1);
    EXPECT_EQ(flightmap::arcPoint(100, 100, 1), QPointF(82, 62));
    EXPECT_EQ(flightmap::arcPoint(100, 100, 0), QPointF(18, 68));
    EXPECT_EQ(flightmap::arcPoint(100, 100, 0.5), QPointF(0.25 * 18 + 0.5 * 50 + 0.25 * 82, 0.25 * 68 + 0.5 * 8 + 0.25 * 62));
    EXPECT_TRUE(flightmap::dotPositions(12).isEmpty());
    EXPECT_EQ(flightmap::dotPositions(13), QList<double>{12});
    EXPECT_EQ(flightmap::dotPositions(48.5), (QList<double>{12, 30, 48}));
}

TEST(FlightMap, DistanceIsTruncatedAndGrouped)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(flightmap::distanceText(999.99, english), QStringLiteral("999 km"));
    EXPECT_EQ(flightmap::distanceText(12000.4, english), QStringLiteral("12,000 km"));
    EXPECT_EQ(flightmap::distanceText(5570.9, english), QStringLiteral("5,570 km"));
}

TEST(FlightMap, TheCameraFramesBothAirports)
{
    // Two points a few kilometres apart: the fixed insets.
    const QRectF near = flightmap::cameraRect(QPointF(1000000, 2000000), QPointF(1050000, 2010000));
    EXPECT_EQ(near, QRectF(1000000 - 70000, 2000000 - 120000, 50000 + 140000, 10000 + 240000));
    EXPECT_EQ(flightmap::cameraRect(QPointF(5, 5), QPointF(5, 5)).size(), QSizeF(140000, 240000));
    const QRectF far = flightmap::cameraRect(QPointF(0, 0), QPointF(1000000, 500000));
    EXPECT_EQ(far, QRectF(-350000, -300000, 1700000, 1100000));
    // The projection: Greenwich on the equator is the middle of the world, north is up.
    EXPECT_EQ(flightmap::mapPoint(0, 0), QPointF(flightmap::kWorld / 2, flightmap::kWorld / 2));
    EXPECT_LT(flightmap::mapPoint(45, 0).y(), flightmap::kWorld / 2);
}

TEST(FlightMap, TheGreatCircleEndsAtBothAirportsAndCrossesTheDateLineUnbroken)
{
    const QList<QPointF> line = flightmap::greatCircle(35.55, 139.78, 37.62, -122.38, 32); // Tokyo to San Francisco
    ASSERT_EQ(line.size(), 33);
    EXPECT_NEAR(line.first().x(), 35.55, 1e-9);
    EXPECT_NEAR(line.first().y(), 139.78, 1e-9);
    EXPECT_NEAR(line.last().x(), 37.62, 1e-9);
    EXPECT_NEAR(line.last().y(), -122.38 + 360, 1e-9);
    for (qsizetype i = 1; i < line.size(); ++i)
        EXPECT_LT(std::abs(line[i].y() - line[i - 1].y()), 20) << i;
    // It bends north of both ends, as a great circle over the Pacific does.
    EXPECT_GT(line[16].x(), 45);
}

TEST(FlightMap, ThePictureFollowsTheAirportTable)
{
    ASSERT_TRUE(airport(QStringLiteral("FCO")) && airport(QStringLiteral("MUC")));
    FlightMapModel model;
    Trip trip;
    trip.from = {QStringLiteral("fco"), QStringLiteral("Rome")};
    trip.to = {QStringLiteral("MUC"), QStringLiteral("Munich")};
    trip.departs = QDateTime::currentDateTimeUtc().addSecs(3600);
    model.setValue(tripValue(trip));
    EXPECT_TRUE(model.view().value(QStringLiteral("showsMap")).toBool());
    EXPECT_TRUE(model.view().value(QStringLiteral("dashed")).toBool());
    EXPECT_EQ(model.view().value(QStringLiteral("route")).toString(), QStringLiteral("Rome \u2192 Munich"));
    EXPECT_TRUE(model.view().value(QStringLiteral("distance")).toString().endsWith(QStringLiteral(" km")));
    const QVariantMap marks = model.mapMarks(600, 360);
    const QPointF from = marks.value(QStringLiteral("from")).toPointF();
    const QPointF to = marks.value(QStringLiteral("to")).toPointF();
    // Munich lies north of Rome, and both lie inside the picture.
    EXPECT_LT(to.y(), from.y());
    for (const QPointF &p : {from, to}) {
        EXPECT_GT(p.x(), 0);
        EXPECT_LT(p.x(), 600);
        EXPECT_GT(p.y(), 0);
        EXPECT_LT(p.y(), 360);
    }

    model.setFlat(true);
    EXPECT_FALSE(model.view().value(QStringLiteral("showsMap")).toBool());
    EXPECT_FALSE(model.view().value(QStringLiteral("distance")).toString().isEmpty());
    EXPECT_TRUE(model.mapMarks(600, 360).isEmpty());

    model.setFlat(false);
    trip.to = {QStringLiteral("QQQ"), QStringLiteral("Nowhere")};
    trip.from = {QString(), QStringLiteral("Rome")};
    model.setValue(tripValue(trip));
    EXPECT_FALSE(model.view().value(QStringLiteral("showsMap")).toBool());
    EXPECT_EQ(model.view().value(QStringLiteral("fromLabel")).toString(), QStringLiteral("Rome"));
    EXPECT_EQ(model.view().value(QStringLiteral("toLabel")).toString(), QStringLiteral("QQQ"));
    EXPECT_EQ(model.view().value(QStringLiteral("distance")).toString(), QString());
}

namespace {

// Whether a point of the view falls in one of the map's outlines of that kind.
bool within(const QVariantMap &marks, const char *kind, QPointF point)
{
    for (const QVariant &outline : marks.value(QLatin1String(kind)).toList()) {
        QPolygonF ring;
        for (const QVariant &p : outline.toList())
            ring << p.toPointF();
        if (ring.containsPoint(point, Qt::OddEvenFill))
            return true;
    }
    return false;
}

// Whether a point of the view is drawn as land: in a land outline and not in an inland sea.
bool onLand(const QVariantMap &marks, QPointF point)
{
    return within(marks, "land", point) && !within(marks, "lakes", point);
}

} // namespace

TEST(FlightMap, TheAirportsStandOnLandAndTheRouteCrossesTheSea)
{
    struct Case {
        const char *from;
        const char *to;
    };
    // Over the Atlantic, and over the Pacific where the view runs past the date line.
    for (const Case &c : {Case{"LHR", "JFK"}, Case{"HND", "SFO"}, Case{"SFO", "HND"}}) {
        FlightMapModel model;
        Trip trip;
        trip.from = {QString::fromLatin1(c.from), QString()};
        trip.to = {QString::fromLatin1(c.to), QString()};
        trip.departs = QDateTime::currentDateTimeUtc().addSecs(3600);
        model.setValue(tripValue(trip));
        const QVariantMap marks = model.mapMarks(600, 360);
        ASSERT_FALSE(marks.value(QStringLiteral("land")).toList().isEmpty()) << c.from;
        const QPointF from = marks.value(QStringLiteral("from")).toPointF();
        const QPointF to = marks.value(QStringLiteral("to")).toPointF();
        // Both airports in the picture: framed the short way, over the ocean between them.
        for (const QPointF &p : {from, to})
            EXPECT_TRUE(QRectF(0, 0, 600, 360).contains(p)) << c.from << " to " << c.to << ": " << p.x() << ", " << p.y();
        EXPECT_TRUE(onLand(marks, from)) << c.from;
        EXPECT_TRUE(onLand(marks, to)) << c.to;
        const QVariantList line = marks.value(QStringLiteral("line")).toList();
        EXPECT_FALSE(onLand(marks, line.at(line.size() / 2).toPointF())) << c.from << " to " << c.to;
    }
}

// An inland sea reads as water: from Baku the route to Tashkent first crosses the Caspian, then
// runs on over land.
TEST(FlightMap, TheCaspianIsWaterUnderTheRoute)
{
    FlightMapModel model;
    Trip trip;
    trip.from = {QStringLiteral("GYD"), QString()};
    trip.to = {QStringLiteral("TAS"), QString()};
    trip.departs = QDateTime::currentDateTimeUtc().addSecs(3600);
    model.setValue(tripValue(trip));
    const QVariantMap marks = model.mapMarks(600, 360);
    EXPECT_TRUE(onLand(marks, marks.value(QStringLiteral("from")).toPointF()));
    EXPECT_TRUE(onLand(marks, marks.value(QStringLiteral("to")).toPointF()));
    const QVariantList line = marks.value(QStringLiteral("line")).toList();
    ASSERT_GE(line.size(), 32);
    EXPECT_FALSE(onLand(marks, line.at(line.size() / 16).toPointF()));
    EXPECT_TRUE(onLand(marks, line.at(line.size() / 2).toPointF()));
}

TEST(TripValue, TheChatsTripCardReadsBackTheWholeTrip)
{
    TripFinding finding;
    finding.kind = TripFinding::Kind::Flight;
    finding.number = QStringLiteral("LH 1234");
    finding.carrier = QStringLiteral("Lufthansa");
    finding.from = {QStringLiteral("FCO"), QStringLiteral("Rome")};
    finding.to = {QStringLiteral("MUC"), QString()};
    finding.departs = QDateTime(QDate(2026, 3, 10), QTime(9, 0), Qt::UTC);
    finding.arrives = finding.departs.addSecs(5400);
    finding.confirmation = QStringLiteral("X7Y8Z9");
    finding.seat = QStringLiteral("14A");
    finding.gate = QStringLiteral("B12");
    finding.terminal = QStringLiteral("1");
    finding.source = QStringLiteral("Mail \u00B7 Lufthansa");
    const Card card = UpcomingTrips::card(finding);
    const auto *area = std::get_if<Card::Area>(&card.value);
    ASSERT_TRUE(area);
    // The payload as a saved chat brings it back: through JSON text.
    const QVariant value = QJsonDocument::fromJson(QJsonDocument(area->payload).toJson()).object().toVariantMap();
    const std::optional<Trip> trip = tripFromValue(value);
    ASSERT_TRUE(trip);
    EXPECT_EQ(trip->number, finding.number);
    EXPECT_EQ(trip->carrier, finding.carrier);
    EXPECT_EQ(trip->from, (Trip::Place{QStringLiteral("FCO"), QStringLiteral("Rome")}));
    EXPECT_EQ(trip->to, (Trip::Place{QStringLiteral("MUC"), QString()}));
    EXPECT_EQ(trip->departs, finding.departs);
    EXPECT_EQ(trip->arrives, finding.arrives);
    EXPECT_EQ(trip->confirmation, finding.confirmation);
    EXPECT_EQ(trip->seat, finding.seat);
    EXPECT_EQ(trip->gate, finding.gate);
    EXPECT_EQ(trip->terminal, finding.terminal);
    EXPECT_EQ(trip->source, finding.source);
}

TEST(TripValue, AValueThatIsNotATripIsNone)
{
    const char *bad[] = {
        R"([])",
        R"({"kind": "bus", "departs": 1})",
        R"({"kind": "flight"})",
        R"({"kind": "flight", "departs": "1773133200"})",
        R"({"kind": "flight", "departs": 1e300})",
        R"({"kind": 7, "departs": 1})",
    };
    for (const char *text : bad) {
        const QJsonDocument doc = QJsonDocument::fromJson(text);
        EXPECT_FALSE(tripFromValue(doc.toVariant())) << text;
    }
    // Fields of the wrong type read as missing.
    const std::optional<Trip> odd = tripFromValue(
        QJsonDocument::fromJson(R"({"kind": "train", "departs": 1773133200, "arrives": "soon", "seat": 12, "from": "FCO"})").toVariant());
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->kind, Trip::Kind::Train);
    EXPECT_FALSE(odd->arrives);
    EXPECT_EQ(odd->seat, QString());
    EXPECT_EQ(odd->from, Trip::Place{});
}
