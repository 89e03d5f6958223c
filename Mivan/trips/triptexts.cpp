#include "trips/triptexts.h"

#include "trips/airports.h"
#include "trips/tripautopilot.h"

#include "app/skeletondate.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace mivel {
namespace {

constexpr std::int64_t kFourHours = 14400;
constexpr std::int64_t kLeaveGrace = 900;
constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kSixDays = 518400;
constexpr std::int64_t kNinetyDays = 7776000;

// Whole minutes of an interval, truncated toward zero.
std::int64_t wholeMinutes(const QDateTime &from, const QDateTime &to)
{
    return from.msecsTo(to) / 60000;
}


QDate dayOf(const QDateTime &at, const TripClock &clock)
{
    return at.toTimeZone(clock.userZone()).date();
}

// The clock on a place's zone: its days and times are the place's.
TripClock placeClock(const Trip::Place &place, const TripClock &clock)
{
    TripClock there = clock;
    there.zone = placeZone(place, clock.userZone());
    return there;
}

// The zone's name after a time of another zone's place, none when the place keeps the user's time.
QString zoneSuffix(const QDateTime &at, const Trip::Place &place, const TripClock &clock)
{
    const QTimeZone user = clock.userZone();
    const QTimeZone there = placeZone(place, user);
    if (there.offsetFromUtc(at) == user.offsetFromUtc(at))
        return {};
    return u' ' + zoneName(there, at);
}

QString joined(const QStringList &parts, const QString &separator)
{
    QStringList kept;
    for (const QString &part : parts)
        if (!part.isEmpty())
            kept << part;
    return kept.join(separator);
}

QString stationWord(const Trip &trip)
{
    return trip.kind == Trip::Kind::Train ? QStringLiteral("station") : QStringLiteral("airport");
}

QString destinationName(const Trip &trip)
{
    return trip.to.city.isEmpty() ? trip.to.code : trip.to.city;
}

QString wayBackLine(const std::optional<Trip> &back, const QDateTime &now, const TripClock &clock)
{
    if (!back)
        return {};
    const QString name = back->number.isEmpty() ? back->title() : back->number;
    return QStringLiteral("Back on ") + name + QStringLiteral(" · ") + placeWhen(back->departs, now, back->from, clock);
}

QString terminalGateLine(const Trip &trip)
{
    return joined({trip.terminal.isEmpty() ? QString() : QStringLiteral("Terminal ") + trip.terminal,
                   trip.gate.isEmpty() ? QString() : QStringLiteral("Gate ") + trip.gate},
                  QStringLiteral(" · "));
}

// Where the maps should lead on the day of travel.
QString departurePlace(const Trip &trip)
{
    if (trip.kind == Trip::Kind::Train)
        return trip.from.city.isEmpty() ? trip.from.code : trip.from.city;
    return directionsTarget(trip);
}

TripStub::Action directionsTo(const QString &place)
{
    TripStub::Action action;
    action.kind = TripStub::Action::Kind::Directions;
    action.place = place;
    return action;
}

// The shortest text that reads back as the same number, a whole number keeping ".0"; never a
// locale's decimal comma.
QString numberText(double value)
{
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    QString text = QString::fromLatin1(buffer.data(), int(result.ptr - buffer.data()));
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

QString zoneName(const QTimeZone &zone, const QDateTime &at)
{
    const QString abbreviation = zone.abbreviation(at);
    // tzdata writes "+03" for zones without a letter abbreviation
    if (!abbreviation.isEmpty() && abbreviation.front().isLetter())
        return abbreviation;
    const int offset = zone.offsetFromUtc(at);
    const int minutes = (offset < 0 ? -offset : offset) / 60;
    QString text = QStringLiteral("UTC") + (offset < 0 ? u'-' : u'+') + QString::number(minutes / 60);
    if (minutes % 60)
        text += u':' + QStringLiteral("%1").arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return text;
}

QString placeTime(const QDateTime &at, const Trip::Place &place, const TripClock &clock)
{
    return clockText(at, placeClock(place, clock)) + zoneSuffix(at, place, clock);
}

QString placeWhen(const QDateTime &date, const QDateTime &now, const Trip::Place &place, const TripClock &clock)
{
    return shortWhen(date, now, placeClock(place, clock)) + zoneSuffix(date, place, clock);
}

QString minutesText(std::int64_t minutes)
{
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral(" min");
    if (minutes % 60 == 0)
        return QString::number(minutes / 60) + QStringLiteral(" h");
    return QString::number(minutes / 60) + QStringLiteral(" h ") + QString::number(minutes % 60);
}

std::optional<QString> durationText(const Trip &trip)
{
    if (!trip.arrives || !trip.departs.isValid() || !trip.arrives->isValid())
        return std::nullopt;
    const std::int64_t minutes = trip.departs.secsTo(*trip.arrives) / 60;
    if (minutes <= 0)
        return std::nullopt;
    return minutesText(minutes);
}

TripStub buildStub(const Trip &trip, const StubInputs &in, const TripClock &clock)
{
    const QDateTime &now = in.now;
    const double p = trip.progress(now);
    const bool train = trip.kind == Trip::Kind::Train;
    TripStub stub;

    if (p >= 1) {
        stub.small = wayBackLine(in.back, now, clock);
        stub.tone = TripStub::Tone::There;
        if (in.stayName && !in.stayName->isEmpty()) {
            stub.label = QStringLiteral("Staying at");
            stub.big = *in.stayName;
            stub.action = directionsTo(joined({*in.stayName, trip.to.city}, QStringLiteral(", ")));
        } else {
            stub.label = QStringLiteral("You're in");
            stub.big = destinationName(trip);
        }
        return stub;
    }
    if (p > 0) {
        const QDateTime arrival = trip.arrives.value_or(trip.departs.addSecs(train ? 7200 : 10800));
        stub.label = train ? QStringLiteral("Left to go") : QStringLiteral("Left to fly");
        stub.big = minutesText(std::max<std::int64_t>(1, wholeMinutes(now, arrival)));
        stub.small = (train ? QStringLiteral("Arrives ") : QStringLiteral("Lands ")) + placeTime(arrival, trip.to, clock);
        if (const std::optional<QString> difference = timeDifference(trip))
            stub.small += QStringLiteral(" · ") + *difference;
        return stub;
    }

    stub.next = true;
    const QDateTime beAt = trip.departs.addSecs(-std::int64_t(TripAutopilot::airportMinutes(trip, in.airportMinutesSetting)) * 60);
    const QString beAtLabel = QStringLiteral("Be at the ") + stationWord(trip) + QStringLiteral(" by");
    if (now >= beAt.addSecs(-kFourHours)) {
        stub.tone = TripStub::Tone::Soon;
        if (in.leave && now < in.leave->addSecs(kLeaveGrace)) {
            stub.label = QStringLiteral("Leave home by");
            stub.big = placeTime(*in.leave, trip.from, clock);
            if (in.driveMinutes)
                stub.small = QString::number(*in.driveMinutes) + QStringLiteral(" min to ")
                    + (trip.from.code.isEmpty() ? trip.from.city : trip.from.code) + QStringLiteral(" by car");
            stub.action = directionsTo(departurePlace(trip));
        } else if (now < beAt) {
            stub.label = beAtLabel;
            stub.big = placeTime(beAt, trip.from, clock);
            const QString line = terminalGateLine(trip);
            stub.small = line.isEmpty() ? trip.from.city : line;
            stub.action = directionsTo(departurePlace(trip));
        } else {
            stub.label = QStringLiteral("Leaves at");
            stub.big = placeTime(trip.departs, trip.from, clock);
            stub.small = joined({terminalGateLine(trip), trip.seat.isEmpty() ? QString() : QStringLiteral("Seat ") + trip.seat},
                                QStringLiteral(" · "));
        }
        return stub;
    }

    const std::optional<QDateTime> opens = TripAutopilot::checkInOpens(trip);
    if (!opens) {
        stub.label = beAtLabel;
        stub.big = placeWhen(beAt, now, trip.from, clock);
        stub.small = trip.from.city;
        return stub;
    }
    const TripClock there = placeClock(trip.from, clock);
    QString sentence = beAtLabel + u' ' + placeTime(beAt, trip.from, clock);
    if (dayOf(beAt, there) != dayOf(now, there))
        sentence += QStringLiteral(" on ") + clock.locale.dayName(dayOf(beAt, there).dayOfWeek(), QLocale::LongFormat);
    stub.small = sentence;
    if (now < *opens) {
        // The airline's own lead time where it is known, else the usual day before.
        const std::optional<QString> airline = TripAutopilot::airlineCode(trip);
        const bool known = airline && TripAutopilot::checkInAirlines().contains(*airline);
        stub.label = known ? QStringLiteral("Check-in opens") : QStringLiteral("Check-in usually opens");
        stub.big = placeWhen(*opens, now, trip.from, clock);
        TripStub::Action remind;
        remind.kind = TripStub::Action::Kind::Remind;
        remind.at = *opens;
        stub.action = remind;
    } else {
        stub.label = QStringLiteral("Check-in");
        stub.big = QStringLiteral("Open now");
    }
    return stub;
}

Countdown countdown(const Trip &trip, const QDateTime &now, const std::optional<QDateTime> &leave, const TripClock &clock)
{
    using Tone = TripStub::Tone;
    const double p = trip.progress(now);
    if (p >= 1)
        return {QStringLiteral("Arrived"), Tone::There};
    if (p > 0 && !trip.arrives)
        return {QStringLiteral("On the way"), Tone::Plain};
    if (p > 0)
        return {QStringLiteral("Arrives ") + placeTime(*trip.arrives, trip.to, clock), Tone::Plain};
    if (leave && *leave > now && now.msecsTo(*leave) < kHour * 1000)
        return {QStringLiteral("Leave in ") + QString::number(std::max<std::int64_t>(1, wholeMinutes(now, *leave)))
                    + QStringLiteral(" min"),
                Tone::Soon};
    const std::int64_t t = wholeMinutes(now, trip.departs);
    if (t <= 59)
        return {QStringLiteral("Leaves in ") + QString::number(std::max<std::int64_t>(1, t)) + QStringLiteral(" min"), Tone::Soon};
    if (t <= 1439)
        return {QStringLiteral("In ") + QString::number(t / 60) + QStringLiteral(" h ") + QString::number(t % 60)
                    + QStringLiteral(" min"),
                Tone::Plain};
    const QDate today = dayOf(now, clock);
    const QDate day = dayOf(trip.departs, clock);
    const std::int64_t d = today.isValid() && day.isValid() ? today.daysTo(day) : 0;
    if (d == 1)
        return {QStringLiteral("Tomorrow"), Tone::Plain};
    return {QStringLiteral("In ") + QString::number(d) + QStringLiteral(" days"), Tone::Plain};
}

QString shortWhen(const QDateTime &date, const QDateTime &now, const TripClock &clock)
{
    const QDateTime local = date.toTimeZone(clock.userZone());
    if (local.date() == dayOf(now, clock))
        return clockText(date, clock);
    const bool soon = now.secsTo(date) < kSixDays;
    // The C locale's days in Qt's English words (ICU would take it for American English).
    if (clock.locale.language() != QLocale::C)
        return dayClockText(local.date(), local.time(), soon ? "EEE" : "EEEdMMM", clock.locale, clock.hours);
    const QString time = clockText(date, clock);
    const QString weekday = clock.locale.dayName(local.date().dayOfWeek(), QLocale::ShortFormat);
    if (soon)
        return weekday + u' ' + time;
    return weekday + u' ' + QString::number(local.date().day()) + u' '
        + clock.locale.monthName(local.date().month(), QLocale::ShortFormat) + u' ' + time;
}

std::optional<QString> timeDifference(const Trip &trip)
{
    if (trip.from.code.isEmpty() || trip.to.code.isEmpty())
        return std::nullopt;
    const std::optional<AirportInfo> from = airport(trip.from.code);
    const std::optional<AirportInfo> to = airport(trip.to.code);
    if (!from || !to)
        return std::nullopt;
    const QDateTime at = trip.arrives.value_or(trip.departs);
    const std::int64_t d = std::int64_t(to->zone.offsetFromUtc(at)) - from->zone.offsetFromUtc(at);
    if (d >= -59 && d <= 59)
        return std::nullopt;
    const std::int64_t minutes = (d < 0 ? -d : d) / 60;
    return destinationName(trip) + QStringLiteral(" is ") + minutesText(minutes) + u' '
        + (d < -59 ? QStringLiteral("behind") : QStringLiteral("ahead"));
}

QString directionsTarget(const Trip &trip)
{
    if (!trip.from.code.isEmpty())
        if (const std::optional<AirportInfo> info = airport(trip.from.code))
            return numberText(info->lat) + u',' + numberText(info->lon);
    return trip.from.code + QStringLiteral(" airport");
}

QUrl directionsLink(const QString &host, const QString &place)
{
    static const QRegularExpression plainHost(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    if (!plainHost.match(host).hasMatch())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPath(QStringLiteral("/"));
    url.setQuery(QStringLiteral("daddr=") + QString::fromLatin1(QUrl::toPercentEncoding(place)), QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

bool isOpenableLink(const QUrl &link)
{
    return link.isValid() && link.scheme() == QLatin1String("https") && !link.host().isEmpty() && link.userInfo().isEmpty();
}

std::optional<Trip> wayBack(const Trip &trip, const QList<Trip> &trips)
{
    const QString end = trip.to.code.isEmpty() ? trip.to.city : trip.to.code;
    const QDateTime latest = trip.departs.addSecs(kNinetyDays);
    const Trip *best = nullptr;
    for (const Trip &candidate : trips) {
        if (!(candidate.departs > trip.departs && candidate.departs < latest))
            continue;
        const QString start = candidate.from.code.isEmpty() ? candidate.from.city : candidate.from.code;
        if (start.isEmpty() || start != end)
            continue;
        if (!best || candidate.departs < best->departs)
            best = &candidate;
    }
    return best ? std::optional<Trip>(*best) : std::nullopt;
}

QString passTitle(const Trip &trip)
{
    const QString title = joined({trip.carrier, trip.number}, QStringLiteral(" · "));
    return title.isEmpty() ? trip.title() : title;
}

std::optional<QString> routeMiddleText(const Trip &trip, const QDateTime &now)
{
    const double p = trip.progress(now);
    if (p > 0 && p < 1)
        return QString::number(int(100 * p)) + QStringLiteral("% of the way");
    return durationText(trip);
}

BoardCount boardCount(const QDateTime &departs, const QDateTime &now)
{
    const std::int64_t remaining = std::max<std::int64_t>(0, now.secsTo(departs));
    return {remaining / kDay, (remaining % kDay) / kHour, (remaining % kHour) / 60};
}

QString boardHeading(const Trip &trip)
{
    return destinationName(trip) + QStringLiteral(" · ") + trip.number;
}

std::optional<Trip> nextDeparture(const QList<Trip> &trips, const QDateTime &now)
{
    const Trip *best = nullptr;
    for (const Trip &trip : trips)
        if (trip.departs > now && (!best || trip.departs < best->departs))
            best = &trip;
    return best ? std::optional<Trip>(*best) : std::nullopt;
}

QString tripSummary(const std::optional<QList<Trip>> &trips, const QDateTime &now, const TripClock &clock)
{
    if (!trips)
        return QStringLiteral("Looking for flights and trains");
    QList<Trip> coming;
    for (const Trip &trip : *trips)
        if (trip.departs > now)
            coming << trip;
    if (coming.isEmpty()) {
        // nothing to come, but a trip under way or just over is no "Nothing booked"
        const Trip *latest = nullptr;
        for (const Trip &trip : *trips)
            if (!latest || trip.departs > latest->departs)
                latest = &trip;
        if (!latest)
            return QStringLiteral("Nothing booked");
        const QString place = destinationName(*latest);
        if (latest->progress(now) < 1)
            return place.isEmpty() ? QStringLiteral("On the way") : QStringLiteral("On the way to ") + place;
        return place.isEmpty() ? QStringLiteral("Arrived") : QStringLiteral("Arrived in ") + place;
    }
    Trip::sortByDeparture(coming);
    QStringList labels;
    const QDate today = dayOf(now, clock);
    for (qsizetype i = 0; i < std::min<qsizetype>(3, coming.size()); ++i) {
        const QDate day = dayOf(coming[i].departs, clock);
        const qint64 d = today.isValid() && day.isValid() ? today.daysTo(day) : 0;
        const QString word = d == 0 ? QStringLiteral("today")
            : d == 1                ? QStringLiteral("tomorrow")
                                    : QStringLiteral("in ") + QString::number(d) + QStringLiteral(" days");
        labels << destinationName(coming[i]) + u' ' + word;
    }
    return labels.join(QStringLiteral(" · "));
}

} // namespace mivel
