#include "trips/tripautopilot.h"

#include "app/log.h"
#include "app/skeletondate.h"

#include "trips/airports.h"
#include "trips/triptexts.h"

#include "money/moneytext.h"
#include "trips/tripsmail.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

#include <algorithm>

namespace mivel::TripAutopilot {

// ---- check-in --------------------------------------------------------------------------

const QHash<QString, CheckInAirline> &checkInAirlines()
{
    static const QHash<QString, CheckInAirline> table = [] {
        struct Row {
            const char *code;
            int hours;
            const char *page;
        };
        static constexpr Row rows[] = {
            {"FR", 24, "https://www.ryanair.com/check-in"},
            {"U2", 720, "https://www.easyjet.com/en/check-in"},
            {"W6", 720, "https://wizzair.com"},
            {"AZ", 24, "https://www.ita-airways.com/en_us/check-in.html"},
            {"LH", 23, "https://www.lufthansa.com/check-in"},
            {"AF", 30, "https://wwws.airfrance.com/check-in"},
            {"KL", 30, "https://www.klm.com/check-in"},
            {"BA", 24, "https://www.britishairways.com/travel/olcilandingpageauthreq/public/en_gb"},
            {"IB", 24, "https://www.iberia.com/check-in/"},
            {"VY", 168, "https://www.vueling.com/en/manage-your-booking/check-in"},
            {"EK", 48, "https://www.emirates.com/manage-booking/online-check-in/"},
            {"QR", 48, "https://www.qatarairways.com/en/manage-booking/online-check-in.html"},
            {"TK", 24, "https://www.turkishairlines.com/en-int/flights/manage-booking/online-check-in/"},
            {"MS", 24, "https://www.egyptair.com"},
            {"EY", 30, "https://www.etihad.com/en/manage/check-in"},
            {"LX", 23, "https://www.swiss.com/check-in"},
            {"OS", 23, "https://www.austrian.com/check-in"},
            {"SN", 30, "https://www.brusselsairlines.com/check-in"},
            {"TP", 36, "https://www.flytap.com/en-us/check-in"},
            {"SK", 22, "https://www.flysas.com/check-in"},
            {"AY", 36, "https://www.finnair.com/check-in"},
            {"DL", 24, "https://www.delta.com/check-in"},
            {"AA", 24, "https://www.aa.com/check-in"},
            {"UA", 24, "https://www.united.com/check-in"},
            {"AC", 24, "https://www.aircanada.com/check-in"},
            {"NH", 48, "https://www.ana.co.jp/en/us/check-in/"},
            {"JL", 24, "https://www.jal.co.jp/en/inter/checkin/"},
            {"SQ", 48, "https://www.singaporeair.com/en_UK/us/travel-info/check-in/"},
            {"CX", 48, "https://www.cathaypacific.com/cx/en_US/manage-booking/check-in.html"},
            {"QF", 24, "https://www.qantas.com/check-in"},
        };
        QHash<QString, CheckInAirline> built;
        for (const Row &row : rows)
            built.insert(QLatin1String(row.code), CheckInAirline{row.hours, QLatin1String(row.page)});
        return built;
    }();
    return table;
}

std::optional<QString> airlineCode(const Trip &trip)
{
    if (trip.kind == Trip::Kind::Train)
        return std::nullopt;
    const QStringList pieces = trip.number.split(u' ', Qt::SkipEmptyParts);
    if (!pieces.isEmpty() && pieces.first().size() == 2)
        return pieces.first().toUpper();
    return trip.number.left(2).toUpper();
}

std::optional<QDateTime> checkInOpens(const Trip &trip)
{
    if (trip.kind == Trip::Kind::Train || trip.number.isEmpty())
        return std::nullopt;
    const auto found = checkInAirlines().constFind(airlineCode(trip).value_or(QString()));
    const qint64 hours = found != checkInAirlines().constEnd() ? found->hours : 24;
    return trip.departs.addSecs(-hours * 3600);
}

std::optional<QUrl> checkInPage(const Trip &trip)
{
    const auto code = airlineCode(trip);
    if (!code)
        return std::nullopt;
    const auto found = checkInAirlines().constFind(*code);
    if (found == checkInAirlines().constEnd())
        return std::nullopt;
    const QUrl url(found->page, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

// ---- passport --------------------------------------------------------------------------

std::optional<PassportCheck> passportCheck(const Trip &trip, const QList<Trip> &all,
                                           const QList<TravelDocument> &documents)
{
    const std::optional<bool> international = isInternational(trip);
    const bool mayGoAbroad = international ? *international : trip.kind == Trip::Kind::Flight;
    if (!mayGoAbroad)
        return std::nullopt;
    if (isReturnLeg(trip, all))
        return std::nullopt;
    std::optional<QDateTime> latest;
    for (const TravelDocument &document : documents)
        if (document.passport && document.expires && document.expires->isValid())
            if (!latest || *document.expires > *latest)
                latest = document.expires;
    if (!latest) {
        if (international.value_or(false))
            return PassportCheck{PassportCheck::Kind::Missing, {}};
        return std::nullopt;
    }
    const QDateTime end = tripEnd(trip, all);
    // Six calendar months on the local clock (31 August gives the end of February).
    const QDateTime local = end.toLocalTime();
    QDateTime limit = local.addMonths(6);
    if (!limit.isValid())
        limit = end;
    if (*latest < limit)
        return PassportCheck{PassportCheck::Kind::ExpiresSoon, *latest};
    return PassportCheck{PassportCheck::Kind::Fine, {}};
}

// ---- packing ---------------------------------------------------------------------------

int Packing::checkedCount() const
{
    return int(std::count_if(items.cbegin(), items.cend(), [](const PackingItem &i) { return i.checked.value_or(false); }));
}

std::optional<Packing> storedPacking(const PackingLists &lists, const Trip &trip)
{
    for (const QString &key : trip.ids())
        if (const auto found = lists.find(key); found != lists.end())
            return found->second;
    return std::nullopt;
}

namespace {

// The first line with `itemId` of the trip's list; none without one.
PackingItem *packingLine(PackingLists &lists, const QString &tripId, const QString &itemId)
{
    const auto found = lists.find(tripId);
    if (found == lists.end())
        return nullptr;
    for (PackingItem &item : found->second.items)
        if (item.id == itemId)
            return &item;
    return nullptr;
}

} // namespace

void togglePacked(PackingLists &lists, const QString &tripId, const QString &itemId)
{
    if (PackingItem *item = packingLine(lists, tripId, itemId))
        item->checked = !item->checked.value_or(false);
}

std::unique_ptr<PackingStore> openPackingStore(const QString &folder, QString &note)
{
    const QString file = QDir(folder).filePath(QStringLiteral("packing.json"));
    const bool existed = QFileInfo::exists(file);
    auto store = std::make_unique<PackingStore>(file, PackingLists{});
    note.clear();
    if (store->blocked()) {
        note = QStringLiteral("Mivel couldn't read your packing lists in packing.json, nor move that file aside, so "
                              "ticks aren't saved until it is mended or removed.");
        logLine(QStringLiteral("couldn't read packing.json, nor set it aside; no packing list is saved"));
    } else if (existed && !QFileInfo::exists(file)) {
        const QString kept = newestSetAsideName(file);
        note = QStringLiteral("Mivel couldn't read your earlier packing lists, so their ticks aren't shown. The file "
                              "is kept as %1 in Mivel's data folder.")
                   .arg(kept.isEmpty() ? QStringLiteral("a copy beside packing.json") : kept);
        logLine(QStringLiteral("couldn't read packing.json; kept it as %1 and started with no lists")
                    .arg(kept.isEmpty() ? QStringLiteral("a set-aside copy") : kept));
    }
    return store;
}

Ticked tickPacked(PackingStore &store, const QString &tripId, const QString &itemId)
{
    std::optional<std::optional<bool>> before; // the line's tick before, when there is the line
    store.modify([&](PackingLists &lists) {
        if (const PackingItem *item = packingLine(lists, tripId, itemId))
            before = item->checked;
        togglePacked(lists, tripId, itemId);
    });
    Ticked ticked;
    if (const PackingStore::SaveResult saved = store.save(); !saved) {
        // Not saved, so not shown as ticked: the line goes back to what the file holds.
        store.modify([&](PackingLists &lists) {
            if (PackingItem *item = packingLine(lists, tripId, itemId); item && before)
                item->checked = *before;
        });
        ticked.problem = QStringLiteral("Mivel couldn't save that tick, so the list is as it was (%1).").arg(saved.error());
    }
    ticked.packing = store.read([&](const PackingLists &lists) -> std::optional<Packing> {
        const auto found = lists.find(tripId);
        if (found == lists.end())
            return std::nullopt;
        return found->second;
    });
    return ticked;
}

Ticked tickPacked(PackingStore &store, const Trip &trip, const QString &itemId)
{
    const QString id = trip.id();
    if (const std::optional<QString> former = trip.formerId())
        store.modify([&](PackingLists &lists) {
            const auto old = lists.find(*former);
            if (old == lists.end() || lists.count(id))
                return;
            lists.emplace(id, old->second);
            lists.erase(old);
        });
    return tickPacked(store, id, itemId);
}

bool isRecentPacking(const Packing &packing, const QDateTime &now)
{
    return packing.made > now.addSecs(-10368000);
}

std::optional<QString> plugTypes(const QString &country)
{
    static const QHash<QString, QString> table = [] {
        struct Row {
            const char *country;
            const char *types;
        };
        static constexpr Row rows[] = {
            {"AE", "G"},       {"AR", "C/I"},   {"AT", "C/F"},   {"AU", "I"},     {"BE", "C/E"},     {"BG", "C/F"},
            {"BR", "C/N"},     {"CA", "A/B"},   {"CH", "J"},     {"CL", "C/L"},   {"CN", "A/C/I"},   {"CO", "A/B"},
            {"CY", "G"},       {"CZ", "C/E"},   {"DE", "C/F"},   {"DK", "C/E/F/K"}, {"EE", "C/F"},   {"EG", "C/F"},
            {"ES", "C/F"},     {"FI", "C/F"},   {"FR", "C/E"},   {"GB", "G"},     {"GR", "C/F"},     {"HK", "G"},
            {"HR", "C/F"},     {"HU", "C/F"},   {"ID", "C/F"},   {"IE", "G"},     {"IL", "C/H"},     {"IN", "C/D/M"},
            {"IS", "C/F"},     {"IT", "C/F/L"}, {"JO", "B/C/D/F/G/J"}, {"JP", "A/B"}, {"KE", "G"},    {"KR", "C/F"},
            {"LT", "C/F"},     {"LU", "C/F"},   {"LV", "C/F"},   {"MA", "C/E"},   {"MT", "G"},       {"MX", "A/B"},
            {"MY", "G"},       {"NL", "C/F"},   {"NO", "C/F"},   {"NZ", "I"},     {"PE", "A/C"},     {"PH", "A/B/C"},
            {"PK", "C/D"},     {"PL", "C/E"},   {"PT", "C/F"},   {"QA", "D/G"},   {"RO", "C/F"},     {"RS", "C/F"},
            {"RU", "C/F"},     {"SA", "G"},     {"SE", "C/F"},   {"SG", "G"},     {"SI", "C/F"},     {"SK", "C/E"},
            {"TH", "A/B/C/O"}, {"TN", "C/E"},   {"TR", "C/F"},   {"TW", "A/B"},   {"UA", "C/F"},     {"US", "A/B"},
            {"VN", "A/C"},     {"ZA", "C/D/M/N"},
        };
        QHash<QString, QString> built;
        for (const Row &row : rows)
            built.insert(QLatin1String(row.country), QLatin1String(row.types));
        return built;
    }();
    const auto found = table.constFind(country);
    if (found == table.constEnd())
        return std::nullopt;
    return *found;
}

namespace {

QString regionCurrencyOf(const QString &region, const std::optional<QString> &currency)
{
    return regionCurrency(region, currency);
}

bool isLongFlight(const Trip &trip)
{
    if (trip.kind != Trip::Kind::Flight)
        return false;
    if (const auto distance = flightDistance(trip))
        return *distance > 4000;
    return trip.arrives && trip.departs.secsTo(*trip.arrives) > 16200;
}

} // namespace

QStringList defaultPacking(const Trip &trip, int nights, const std::optional<Forecast> &forecast, const Home &home)
{
    QStringList lines;
    const bool abroad = isInternational(trip).value_or(false);
    lines << (abroad ? QStringLiteral("Passport") : QStringLiteral("ID card or passport"));
    lines << QStringLiteral("Phone and charger") << QStringLiteral("Wallet and cards") << QStringLiteral("Toiletries")
          << QStringLiteral("Medicines you take") << QStringLiteral("Headphones");
    const int days = std::max(1, nights + 1);
    lines << QStringLiteral("Clothes for %1 day%2").arg(days).arg(days >= 2 ? QStringLiteral("s") : QString());
    lines << QStringLiteral("%1 sets of underwear and socks").arg(days + 1);
    if (trip.kind == Trip::Kind::Flight)
        lines << QStringLiteral("Boarding pass in Wallet") << QStringLiteral("Liquids under 100 ml in a clear bag");
    if (isLongFlight(trip))
        lines << kLongFlightItems;
    if (forecast) {
        if (forecast->high >= 25)
            lines << kHotWeatherItems;
        if (forecast->low <= 8)
            lines << kColdWeatherItems;
        if (forecast->low <= 0)
            lines << QStringLiteral("Gloves and a hat");
        if (forecast->rain >= 50)
            lines << QStringLiteral("Umbrella or a rain jacket");
    }
    if (abroad) {
        if (const auto destination = airport(trip.to.code)) {
            if (const auto plugs = plugTypes(destination->country)) {
                const auto homePlugs = plugTypes(home.region);
                if (!homePlugs || *homePlugs != *plugs)
                    lines << QStringLiteral("Plug adapter (type %1)").arg(*plugs);
            }
            const QString cash = regionCurrencyOf(destination->country, std::nullopt);
            if (cash != regionCurrencyOf(home.region, home.currency))
                lines << QStringLiteral("Some %1 cash").arg(cash);
        }
    }
    if (nights >= 5)
        lines << QStringLiteral("Laundry bag");
    lines.removeDuplicates();
    return lines;
}

int packingNights(const Trip &trip, const QDateTime &end)
{
    const QDate from = trip.departs.toLocalTime().date();
    const QDate to = end.toLocalTime().date();
    if (!from.isValid() || !to.isValid())
        return 0;
    return int(std::max<qint64>(0, from.daysTo(to)));
}

namespace {

bool weatherDue(const Trip &trip, const QDateTime &now, const PackingSources &sources)
{
    if (!sources.weatherOn || !sources.weatherOn())
        return false;
    if (now.secsTo(trip.departs) >= 604800)
        return false;
    return airport(trip.to.code).has_value();
}

QSet<QString> tickedTitles(const std::optional<Packing> &packing)
{
    QSet<QString> titles;
    if (packing)
        for (const PackingItem &item : packing->items)
            if (item.checked.value_or(false))
                titles.insert(item.title);
    return titles;
}

} // namespace

QCoro::Task<Packing> preparePacking(Trip trip, QList<Trip> trips, QDateTime now, PackingSources sources)
{
    const QString id = trip.id();
    const QDateTime end = tripEnd(trip, trips);
    const int nights = packingNights(trip, end);
    const bool due = weatherDue(trip, now, sources);
    std::optional<Packing> stored;
    if (sources.store)
        stored = sources.store->read([&](const PackingLists &lists) { return storedPacking(lists, trip); });
    if (stored && (!stored->nights || *stored->nights == nights) && (!due || stored->weather))
        co_return *stored;

    std::optional<Forecast> forecast;
    bool fetched = false;
    if (due && sources.fetch) {
        const auto destination = airport(trip.to.code);
        const auto failed = sources.failedFetches ? sources.failedFetches->value(id) : QDateTime();
        const bool waiting = failed.isValid() && failed.secsTo(now) < kForecastRetrySeconds && failed <= now;
        // A list that fits but lacks its weather line waits out the back-off instead of asking
        // the service (and writing the file) on every look while the network is away.
        if (destination && !waiting) {
            const QDateTime lastDay = std::max(trip.departs, end);
            const QString host = sources.forecastHost.isEmpty() ? QString::fromLatin1(kForecastHost) : sources.forecastHost;
            const std::optional<QByteArray> body = co_await sources.fetch(forecastURL(host, destination->lat, destination->lon));
            fetched = true;
            if (body)
                forecast = readForecast(*body, trip.departs, lastDay, destination->zone);
            if (sources.failedFetches) {
                if (forecast)
                    sources.failedFetches->remove(id);
                else
                    sources.failedFetches->insert(id, now);
            }
        }
        if (!fetched && stored && (!stored->nights || *stored->nights == nights))
            co_return *stored;
    }

    const QStringList titles = defaultPacking(trip, nights, forecast, sources.home ? sources.home() : Home{});
    auto build = [&](const std::optional<Packing> &current) {
        const QSet<QString> ticked = tickedTitles(current);
        Packing packing;
        for (qsizetype i = 0; i < titles.size(); ++i) {
            PackingItem item{QStringLiteral("p%1").arg(i), titles.at(i), std::nullopt};
            if (ticked.contains(titles.at(i)))
                item.checked = true;
            packing.items << item;
        }
        packing.weather = forecast ? std::optional<QString>(forecast->summary) : (current ? current->weather : std::nullopt);
        packing.made = current ? current->made : now;
        packing.nights = nights;
        return packing;
    };
    if (!sources.store)
        co_return build(stored);
    // The ticks are read again as the list is written, so a line ticked while the forecast
    // was on its way stays ticked.
    const Packing built = sources.store->modify([&](PackingLists &lists) {
        const auto found = lists.find(id);
        const std::optional<Packing> current = found == lists.end() ? stored : std::optional<Packing>(found->second);
        Packing packing = build(current);
        lists[id] = packing;
        std::erase_if(lists, [&](const auto &entry) { return !isRecentPacking(entry.second, now); });
        return packing;
    });
    (void)sources.store->save();
    co_return built;
}

// ---- reminders -------------------------------------------------------------------------

QString abbreviatedDate(const QDateTime &when)
{
    return formattedDay(when.toLocalTime().date(), DayForm::DayMonthYear);
}

QString placePhrase(const Trip &trip)
{
    const auto city = airportCities().constFind(trip.to.code);
    if (city != airportCities().constEnd())
        return *city;
    return QStringLiteral("my trip on ") + abbreviatedDate(trip.departs);
}

QDateTime packingReminderStart(const QDateTime &departs, const QTimeZone &zone)
{
    // the calendar day before the departure's (a day is not always 24 hours long)
    const QDate day = departs.toTimeZone(zone).date().addDays(-1);
    if (!day.isValid())
        return departs;
    QDateTime start(day, QTime(18, 0), zone);
    if (start.isValid() && start.date() == day && start.time() == QTime(18, 0))
        return start.toUTC();
    // The clocks skip 18:00 that day: the first minute after it that exists.
    for (int minutes = 1; minutes <= 24 * 60; ++minutes) {
        const QTime at = QTime(18, 0).addSecs(minutes * 60);
        if (at < QTime(18, 0))
            break;
        const QDateTime candidate(day, at, zone);
        if (candidate.isValid() && candidate.time() == at && candidate.date() == day)
            return candidate.toUTC();
    }
    return departs;
}

namespace {

QString destinationOf(const Trip &trip)
{
    return trip.to.city.isEmpty() ? trip.to.code : trip.to.city;
}

// The departure's weekday and time on its airport's clock, in the desktop's clock format.
QString weekdayTime(const Trip &trip)
{
    const QLocale locale;
    const QDateTime there = trip.departs.toTimeZone(placeZone(trip.from, QTimeZone::systemTimeZone()));
    return formattedDay(there.date(), DayForm::Weekday, locale) + u' ' + placeTime(trip.departs, trip.from, TripClock::desktop());
}

} // namespace

QList<Reminder> dueReminders(const QList<Trip> &trips, const QDateTime &now, const ReminderSources &sources)
{
    QList<Reminder> due;
    if (!sources.tripsOn)
        return due;
    const QLocale locale;
    for (const Trip &trip : trips) {
        if (trip.confidence != Confidence::High || trip.departs <= now)
            continue;
        const QString id = trip.id();
        const QString destination = destinationOf(trip);
        const QStringList ids = trip.ids();
        const bool remindedByUser = sources.reminded
            && std::any_of(ids.cbegin(), ids.cend(), [&](const QString &tripId) { return sources.reminded(tripId); });
        if (const auto opens = checkInOpens(trip);
            opens && !remindedByUser && now >= *opens && now < trip.departs.addSecs(-7200)) {
            Reminder r;
            r.key = QStringLiteral("checkin|") + id;
            r.title = QStringLiteral("Check-in is open: ") + trip.number + QStringLiteral(" to ") + destination;
            r.body = QStringLiteral("Leaves ") + weekdayTime(trip) + QStringLiteral(". Check in now to pick your seat.");
            r.urgent = true;
            r.ask = Reminder::Ask::CheckIn;
            const auto flight = flightNumberIn(trip.number);
            r.phrase = flight ? QStringLiteral("my flight ") + flight->first : QStringLiteral("my next flight");
            r.validUntil = trip.departs.addSecs(-7200);
            due << r;
        }
        if (now.secsTo(trip.departs) < 5184000) {
            if (const auto check = passportCheck(trip, trips, sources.documents);
                check && check->kind != PassportCheck::Kind::Fine) {
                Reminder r;
                r.key = QStringLiteral("passport|") + id;
                r.title = QStringLiteral("Check your passport for ") + (destination.isEmpty() ? QStringLiteral("your trip") : destination);
                if (check->kind == PassportCheck::Kind::Missing) {
                    r.body = QStringLiteral("Mivel has no passport date kept for you. Many countries need six months left "
                                            "after you return — add it in Life › Documents.");
                } else {
                    const QString expiry = abbreviatedDate(check->expiry);
                    if (!isInternational(trip))
                        r.body = QStringLiteral("Your passport runs out ") + expiry
                                 + QStringLiteral(". If this trip goes abroad, many countries need six months left after you return.");
                    else
                        r.body = QStringLiteral("Your passport runs out ") + expiry
                                 + QStringLiteral(". Many countries need six months left after you return — check ") + destination
                                 + QStringLiteral("'s rules.");
                }
                r.ask = Reminder::Ask::Passport;
                r.phrase = placePhrase(trip);
                due << r;
            }
        }
        if (sources.entry) {
            if (const auto need = sources.entry(trip, trips)) {
                Reminder r;
                r.key = QStringLiteral("visa|") + need->questionKey + u'|' + id;
                r.title = need->title;
                r.body = need->note.isEmpty()
                             ? QStringLiteral("Your ") + need->passportName + QStringLiteral(" passport needs it for this trip.")
                             : need->note;
                if (need->source && !need->source->host().isEmpty())
                    r.body += QStringLiteral(" The official page: ") + need->source->host(QUrl::FullyEncoded) + u'.';
                r.ask = need->visa ? Reminder::Ask::Visa : Reminder::Ask::Authorisation;
                r.phrase = need->countryName;
                due << r;
            }
        }
        const QDateTime packStart = packingReminderStart(trip.departs, sources.zone.value_or(QTimeZone::systemTimeZone()));
        if (now >= packStart && now < trip.departs.addSecs(-10800)) {
            Reminder r;
            r.key = QStringLiteral("pack|") + id;
            r.title = QStringLiteral("Time to pack for ") + (destination.isEmpty() ? QStringLiteral("your trip") : destination);
            const QDate today = now.toLocalTime().date();
            const qint64 days = today.daysTo(trip.departs.toLocalTime().date());
            const QString when = days == 0 ? QStringLiteral("today") : days == 1 ? QStringLiteral("tomorrow")
                                                                                  : QStringLiteral("in %1 days").arg(days);
            r.body = QStringLiteral("Leaving ") + when + QStringLiteral(" at ")
                     + placeTime(trip.departs, trip.from, TripClock::desktop())
                     + QStringLiteral(". Your list is on the trip in Mivel.");
            r.ask = Reminder::Ask::Packing;
            r.phrase = placePhrase(trip);
            r.validUntil = trip.departs.addSecs(-10800);
            due << r;
        }
    }
    return due;
}

} // namespace mivel::TripAutopilot
