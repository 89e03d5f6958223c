#include "trips/tripsmail.h"

#include "mail/mailbookings.h"
#include "mail/senderdomain.h"
#include "trips/airports.h"
#include "trips/stays.h"
#include "trips/tripstore.h"

#include <QRegularExpression>

namespace mivel {

namespace {

constexpr qint64 kDepartedTooLong = 43200;

const char *const kAirportCities[][2] = {
    {"FCO", "Rome"}, {"CIA", "Rome"}, {"MXP", "Milan"}, {"LIN", "Milan"}, {"BGY", "Bergamo"}, {"VCE", "Venice"},
    {"NAP", "Naples"}, {"BLQ", "Bologna"}, {"FLR", "Florence"}, {"PSA", "Pisa"}, {"TRN", "Turin"},
    {"CTA", "Catania"}, {"PMO", "Palermo"}, {"BRI", "Bari"}, {"CAG", "Cagliari"}, {"OLB", "Olbia"},
    {"GOA", "Genoa"}, {"VRN", "Verona"}, {"TSF", "Treviso"}, {"BDS", "Brindisi"}, {"CAI", "Cairo"},
    {"HRG", "Hurghada"}, {"SSH", "Sharm el-Sheikh"}, {"LXR", "Luxor"}, {"ASW", "Aswan"}, {"HBE", "Alexandria"},
    {"SPX", "Sphinx"}, {"LHR", "London"}, {"LGW", "London"}, {"STN", "London"}, {"LTN", "London"},
    {"LCY", "London"}, {"MAN", "Manchester"}, {"EDI", "Edinburgh"}, {"DUB", "Dublin"}, {"CDG", "Paris"},
    {"ORY", "Paris"}, {"NCE", "Nice"}, {"LYS", "Lyon"}, {"MRS", "Marseille"}, {"AMS", "Amsterdam"},
    {"BRU", "Brussels"}, {"CRL", "Brussels"}, {"FRA", "Frankfurt"}, {"MUC", "Munich"}, {"BER", "Berlin"},
    {"HAM", "Hamburg"}, {"DUS", "Düsseldorf"}, {"CGN", "Cologne"}, {"ZRH", "Zurich"}, {"GVA", "Geneva"},
    {"VIE", "Vienna"}, {"PRG", "Prague"}, {"BUD", "Budapest"}, {"WAW", "Warsaw"}, {"KRK", "Kraków"},
    {"CPH", "Copenhagen"}, {"ARN", "Stockholm"}, {"OSL", "Oslo"}, {"HEL", "Helsinki"}, {"MAD", "Madrid"},
    {"BCN", "Barcelona"}, {"AGP", "Málaga"}, {"PMI", "Palma"}, {"VLC", "Valencia"}, {"SVQ", "Seville"},
    {"LIS", "Lisbon"}, {"OPO", "Porto"}, {"ATH", "Athens"}, {"SKG", "Thessaloniki"}, {"JTR", "Santorini"},
    {"JMK", "Mykonos"}, {"IST", "Istanbul"}, {"SAW", "Istanbul"}, {"AYT", "Antalya"}, {"MLA", "Malta"},
    {"TIA", "Tirana"}, {"OTP", "Bucharest"}, {"SOF", "Sofia"}, {"BEG", "Belgrade"}, {"ZAG", "Zagreb"},
    {"SPU", "Split"}, {"DBV", "Dubrovnik"}, {"LJU", "Ljubljana"}, {"DXB", "Dubai"}, {"DWC", "Dubai"},
    {"AUH", "Abu Dhabi"}, {"DOH", "Doha"}, {"RUH", "Riyadh"}, {"JED", "Jeddah"}, {"AMM", "Amman"},
    {"BEY", "Beirut"}, {"TLV", "Tel Aviv"}, {"KWI", "Kuwait"}, {"BAH", "Bahrain"}, {"MCT", "Muscat"},
    {"CMN", "Casablanca"}, {"RAK", "Marrakesh"}, {"TUN", "Tunis"}, {"ALG", "Algiers"}, {"ADD", "Addis Ababa"},
    {"NBO", "Nairobi"}, {"JNB", "Johannesburg"}, {"CPT", "Cape Town"}, {"LOS", "Lagos"}, {"JFK", "New York"},
    {"EWR", "New York"}, {"LGA", "New York"}, {"BOS", "Boston"}, {"IAD", "Washington"}, {"DCA", "Washington"},
    {"ORD", "Chicago"}, {"ATL", "Atlanta"}, {"MIA", "Miami"}, {"MCO", "Orlando"}, {"DFW", "Dallas"},
    {"IAH", "Houston"}, {"DEN", "Denver"}, {"LAX", "Los Angeles"}, {"SFO", "San Francisco"}, {"SEA", "Seattle"},
    {"LAS", "Las Vegas"}, {"YYZ", "Toronto"}, {"YUL", "Montreal"}, {"YVR", "Vancouver"}, {"MEX", "Mexico City"},
    {"CUN", "Cancún"}, {"GRU", "São Paulo"}, {"GIG", "Rio de Janeiro"}, {"EZE", "Buenos Aires"},
    {"BOG", "Bogotá"}, {"LIM", "Lima"}, {"SCL", "Santiago"}, {"NRT", "Tokyo"}, {"HND", "Tokyo"},
    {"KIX", "Osaka"}, {"ITM", "Osaka"}, {"NGO", "Nagoya"}, {"CTS", "Sapporo"}, {"FUK", "Fukuoka"},
    {"OKA", "Okinawa"}, {"ICN", "Seoul"}, {"GMP", "Seoul"}, {"PEK", "Beijing"}, {"PKX", "Beijing"},
    {"PVG", "Shanghai"}, {"SHA", "Shanghai"}, {"CAN", "Guangzhou"}, {"HKG", "Hong Kong"}, {"TPE", "Taipei"},
    {"SIN", "Singapore"}, {"KUL", "Kuala Lumpur"}, {"BKK", "Bangkok"}, {"DMK", "Bangkok"}, {"HKT", "Phuket"},
    {"SGN", "Ho Chi Minh City"}, {"HAN", "Hanoi"}, {"MNL", "Manila"}, {"CGK", "Jakarta"}, {"DPS", "Bali"},
    {"DEL", "Delhi"}, {"BOM", "Mumbai"}, {"BLR", "Bengaluru"}, {"MLE", "Malé"}, {"CMB", "Colombo"},
    {"SYD", "Sydney"}, {"MEL", "Melbourne"}, {"BNE", "Brisbane"}, {"AKL", "Auckland"},
};

const char *const kAirlines[][2] = {
    {"AZ", "ITA Airways"}, {"FR", "Ryanair"}, {"U2", "easyJet"}, {"W6", "Wizz Air"}, {"W4", "Wizz Air Malta"},
    {"MS", "EgyptAir"}, {"EK", "Emirates"}, {"QR", "Qatar Airways"}, {"TK", "Turkish Airlines"},
    {"LH", "Lufthansa"}, {"AF", "Air France"}, {"KL", "KLM"}, {"BA", "British Airways"}, {"IB", "Iberia"},
    {"VY", "Vueling"}, {"UX", "Air Europa"}, {"TP", "TAP Air Portugal"}, {"LX", "SWISS"}, {"OS", "Austrian"},
    {"SN", "Brussels Airlines"}, {"EY", "Etihad"}, {"SV", "Saudia"}, {"RJ", "Royal Jordanian"}, {"A3", "Aegean"},
    {"DL", "Delta"}, {"UA", "United"}, {"AA", "American Airlines"}, {"B6", "JetBlue"}, {"AC", "Air Canada"},
    {"NH", "ANA"}, {"JL", "Japan Airlines"}, {"SQ", "Singapore Airlines"}, {"CX", "Cathay Pacific"},
    {"KE", "Korean Air"}, {"OZ", "Asiana"}, {"QF", "Qantas"}, {"EI", "Aer Lingus"}, {"SK", "SAS"},
    {"AY", "Finnair"}, {"LO", "LOT"}, {"PC", "Pegasus"}, {"XQ", "SunExpress"}, {"NO", "Neos"}, {"LS", "Jet2"},
    {"HV", "Transavia"}, {"TO", "Transavia France"}, {"V7", "Volotea"}, {"G9", "Air Arabia"}, {"FZ", "flydubai"},
    {"NP", "Nile Air"}, {"J9", "Jazeera Airways"}, {"WY", "Oman Air"}, {"GF", "Gulf Air"}, {"AT", "Royal Air Maroc"},
    {"TU", "Tunisair"}, {"ET", "Ethiopian"}, {"KQ", "Kenya Airways"}, {"MH", "Malaysia Airlines"},
    {"TG", "Thai Airways"}, {"VN", "Vietnam Airlines"}, {"CA", "Air China"}, {"MU", "China Eastern"},
    {"CZ", "China Southern"}, {"AI", "Air India"}, {"6E", "IndiGo"}, {"EW", "Eurowings"}, {"DY", "Norwegian"},
    {"D8", "Norwegian"}, {"BT", "airBaltic"}, {"OU", "Croatia Airlines"}, {"JU", "Air Serbia"}, {"RO", "TAROM"},
    {"FB", "Bulgaria Air"}, {"WS", "WestJet"}, {"AM", "Aeroméxico"}, {"LA", "LATAM"}, {"AV", "Avianca"},
    {"CM", "Copa"}, {"NZ", "Air New Zealand"}, {"VS", "Virgin Atlantic"},
};

template<size_t N>
QHash<QString, QString> tableOf(const char *const (&rows)[N][2])
{
    QHash<QString, QString> table;
    table.reserve(qsizetype(N));
    for (const auto &row : rows)
        table.insert(QString::fromUtf8(row[0]), QString::fromUtf8(row[1]));
    return table;
}

QString orEmpty(const std::optional<QString> &text)
{
    return text.value_or(QString());
}

bool isQuoteMark(QChar c)
{
    static const QString marks = QStringLiteral("\"'\u201C\u201D\u201E\u2018\u2019\u201A\u00AB\u00BB\u2039\u203A`\\");
    return marks.contains(c);
}

} // namespace

QString withoutQuoteMarks(const QString &name)
{
    QString text = name.trimmed();
    // a display name as a mail header writes it ("\"Lufthansa\"" or \"Lufthansa\"): the quotes
    // around it are the header's, not the name's
    while (text.size() >= 2 && isQuoteMark(text.front()) && isQuoteMark(text.back())) {
        text = text.mid(1, text.size() - 2).trimmed();
    }
    return text;
}

namespace {

// The leg's local time read in the zone of the airport it names, else in `zone`.
std::optional<QDateTime> legTime(const std::optional<QString> &text, const std::optional<QString> &code,
                                 const QTimeZone &zone)
{
    if (code)
        if (const auto info = airport(*code))
            return parseDayTime(text, info->zone);
    return parseDayTime(text, zone);
}

} // namespace

const QHash<QString, QString> &airportCities()
{
    static const QHash<QString, QString> table = tableOf(kAirportCities);
    return table;
}

const QHash<QString, QString> &airlineNames()
{
    static const QHash<QString, QString> table = tableOf(kAirlines);
    return table;
}

std::optional<std::pair<QString, QString>> flightNumberIn(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(\b([A-Z][A-Z0-9]|[0-9][A-Z])\s?(\d{1,4})\b)"));
    const QHash<QString, QString> &airlines = airlineNames();
    auto matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const auto found = airlines.constFind(match.captured(1));
        if (found != airlines.constEnd())
            return std::pair{match.captured(1) + u' ' + match.captured(2), *found};
    }
    return std::nullopt;
}

std::optional<Trip> tripOfLeg(const MailSense::Leg &leg, const MailSense::Reading &reading, const MailItem &mail,
                              const QString &label, const QTimeZone &zone)
{
    const auto departs = legTime(leg.departs, leg.fromCode, zone);
    if (!departs)
        return std::nullopt;
    const QHash<QString, QString> &cities = airportCities();
    Trip trip;
    trip.kind = leg.mode == QLatin1String("train") ? Trip::Kind::Train : Trip::Kind::Flight;
    trip.number = orEmpty(leg.number);
    trip.carrier = withoutQuoteMarks(orEmpty(leg.carrier));
    trip.from.code = orEmpty(leg.fromCode);
    trip.from.city = leg.from && !leg.from->isEmpty() ? *leg.from : cities.value(trip.from.code);
    trip.to.code = orEmpty(leg.toCode);
    trip.to.city = leg.to && !leg.to->isEmpty() ? *leg.to : cities.value(trip.to.code);
    // Read on each end's own clock, kept as the instant it names.
    trip.departs = departs->toUTC();
    // An arrival before the departure is a misreading: no arrival.
    if (const auto arrives = legTime(leg.arrives, leg.toCode, zone); arrives && *arrives >= *departs)
        trip.arrives = arrives->toUTC();
    trip.confirmation = leg.confirmation && !leg.confirmation->isEmpty() ? *leg.confirmation : orEmpty(reading.reference);
    trip.seat = orEmpty(leg.seat);
    trip.source = label;
    trip.confidence = Confidence::High;
    trip.score = reading.certainty == QLatin1String("unsure") ? 0.6 : 0.8;
    trip.evidence = Evidence{label, reading.quote.value_or(trip.title()), reading.summary, QString(), trip.departs};
    // The header's own sender (the address a sender check vouches for), never the mail's text.
    const QString sender = senderDomain(mail.header.sender);
    if (!sender.isEmpty())
        trip.sender = sender;
    else if (reading.from && !reading.from->isEmpty())
        trip.sender = reading.from;
    if (mail.header.received.isValid())
        trip.seen = mail.header.received;
    return trip;
}

bool addFromMail(const MailSense::Reading &reading, const MailItem &mail, const QDateTime &now,
                 const TripsFromMail &into, const QString &label, QString *unsaved)
{
    const auto noteSaved = [unsaved](const auto &saved) {
        if (!saved && unsaved && unsaved->isEmpty())
            *unsaved = saved.error();
    };
    if (reading.kind != QLatin1String("booking") || !into.trips)
        return false;
    if (reading.certainty == QLatin1String("no") || reading.owner == QLatin1String("other")
        || (reading.confirmed && !*reading.confirmed))
        return false;
    const QString &source = label;
    TripStore &trips = *into.trips;

    if (reading.cancelled.value_or(false)) {
        // Only a sender the sender check vouched for, and only the header's own sender's domain.
        MailItem checked = mail;
        checked.sense = reading;
        const std::optional<QString> verified = trustedSenderDomain(checked);
        if (!reading.reference || reading.reference->isEmpty() || !verified)
            return false;
        const QString reference = *reading.reference;
        const bool removed = trips.store.modify([&](QList<Trip> &list) {
            QSet<QString> ids;
            for (const Trip &t : std::as_const(list))
                if (t.confirmation == reference && t.source.startsWith(QLatin1String("Mail")) && t.sender
                    && !t.sender->isEmpty() && senderDomain(*t.sender) == *verified)
                    ids.insert(t.id());
            return list.removeIf([&](const Trip &t) { return ids.contains(t.id()); }) > 0;
        });
        if (!removed)
            return false;
        noteSaved(trips.store.save());
        if (into.emptyCache)
            into.emptyCache();
        return true;
    }

    bool changed = false;
    if (reading.stay && into.stays && parseDay(reading.stay->checkIn, into.userZone())) {
        into.stays->store.modify([&](QList<MailSense::Stay> &stays) { Stays::add(stays, *reading.stay, now, into.userZone()); });
        noteSaved(into.stays->store.save());
        changed = true;
    }
    QList<MailSense::Leg> legs;
    if (reading.legs)
        legs = *reading.legs;
    else if (reading.trip)
        legs << *reading.trip;
    const QDateTime earliest = now.addSecs(-kDepartedTooLong);
    // Legs of one leg (one flight listed per passenger) become one trip, the first completed by
    // the others, so reading the mail again finds what it stored.
    QList<Trip> made;
    for (const MailSense::Leg &leg : std::as_const(legs)) {
        const auto trip = tripOfLeg(leg, reading, mail, source, into.userZone());
        if (!trip || !(trip->departs > earliest))
            continue;
        const auto same = std::find_if(made.begin(), made.end(), [&](const Trip &t) { return t.sameId(*trip); });
        if (same != made.end())
            *same = same->merged(*trip);
        else
            made << *trip;
    }
    for (const Trip &trip : std::as_const(made)) {
        QStringList movedFrom;
        const bool stored = trips.store.modify([&](QList<Trip> &list) { return TripStore::add(list, trip, now, &movedFrom); });
        if (stored) {
            noteSaved(trips.store.save());
            changed = true;
            if (into.moved)
                for (const QString &from : std::as_const(movedFrom))
                    into.moved(from, trip);
        }
    }
    if (changed && into.emptyCache)
        into.emptyCache();
    return changed;
}

QList<Trip> calendarTrips(const QList<CalendarBooking> &bookings, const QDateTime &now, const QTimeZone &zone)
{
    // addFromMail of each booking into a store of its own, without a stay store: the calendar's
    // label never matches a cancellation, so only the legs count, handed over all at once.
    const QString label = QString::fromLatin1(CalendarTripSink::kSource);
    const QDateTime earliest = now.addSecs(-kDepartedTooLong);
    QList<Trip> incoming;
    for (const CalendarBooking &booking : bookings) {
        const MailSense::Reading &reading = booking.reading;
        if (reading.kind != QLatin1String("booking") || reading.certainty == QLatin1String("no")
            || reading.owner == QLatin1String("other") || (reading.confirmed && !*reading.confirmed)
            || reading.cancelled.value_or(false))
            continue;
        QList<MailSense::Leg> legs;
        if (reading.legs)
            legs = *reading.legs;
        else if (reading.trip)
            legs << *reading.trip;
        for (const MailSense::Leg &leg : std::as_const(legs))
            if (auto trip = tripOfLeg(leg, reading, booking.event.mail, label, zone); trip && trip->departs > earliest)
                incoming << *trip;
    }
    QList<Trip> trips;
    TripStore::addAll(trips, incoming, now);
    for (Trip &t : trips) {
        t.source = label;
        t.score = CalendarTripSink::kScore;
    }
    return trips;
}

} // namespace mivel
