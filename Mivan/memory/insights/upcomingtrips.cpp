#include "memory/insights/upcomingtrips.h"

#include "agent/chat/savedchatform.h"
#include "agent/engines/toolhost.h"
#include "agent/tools/toolarguments.h"
#include "memory/insights/timelimit.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace mivel {
namespace {

ToolTraits tripsTraits()
{
    return {QStringLiteral("trips"),
            QStringLiteral("The user's upcoming flights and trains — from their calendar and, when Mivel reads their mail, "
                           "booking emails: flight or train number, from and to, departure and arrival, terminal, "
                           "gate, seat and booking code — shown as cards. Use for \"when is my flight?\", \"what's my "
                           "booking code?\", \"what time do I leave for Milan?\", \"do I have any trips coming up?\"."),
            Risk::Safe, true};
}

QString placeText(const TripFinding::Place &place)
{
    return place.city + QLatin1Char(' ') + place.code;
}

// A known place as the trip card's payload keeps it: {"code", "city"?}.
void putPlace(QJsonObject &payload, const QString &key, const TripFinding::Place &place)
{
    if (!place.isKnown())
        return;
    QJsonObject object{{QStringLiteral("code"), place.code}};
    if (!place.city.isEmpty())
        object.insert(QStringLiteral("city"), place.city);
    payload.insert(key, object);
}

} // namespace

QString TripFinding::title() const
{
    QString text = kind == Kind::Flight ? QStringLiteral("Flight") : QStringLiteral("Train");
    if (from.isKnown() && to.isKnown())
        return text + QStringLiteral(" to ") + (to.city.isEmpty() ? to.code : to.city);
    if (!number.isEmpty())
        return text + QLatin1Char(' ') + number;
    return text;
}

UpcomingTrips::UpcomingTrips(std::shared_ptr<TripSource> source, LocalClock clock,
                             std::chrono::milliseconds gatherLimit)
    : MivanTool(tripsTraits())
    , m_source(std::move(source))
    , m_clock(std::move(clock))
    , m_gatherLimit(gatherLimit)
{
}

QJsonObject UpcomingTrips::schema() const
{
    return objectSchema(QJsonObject{
        {QStringLiteral("days"), QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")},
                                             {QStringLiteral("description"),
                                              QStringLiteral("How far ahead to look (default 60)")}}}});
}

int UpcomingTrips::days(const ToolArguments &arguments)
{
    const std::optional<double> value = numberArg(QStringLiteral("days"), arguments);
    if (!value)
        return kDefaultDays;
    return int(std::clamp(std::trunc(*value), 0.0, double(kMostDays)));
}

QJsonObject UpcomingTrips::entry(const TripFinding &trip) const
{
    return QJsonObject{
        {QStringLiteral("kind"), trip.kind == TripFinding::Kind::Flight ? QStringLiteral("flight") : QStringLiteral("train")},
        {QStringLiteral("number"), trip.number},
        {QStringLiteral("carrier"), trip.carrier},
        {QStringLiteral("from"), placeText(trip.from)},
        {QStringLiteral("to"), placeText(trip.to)},
        {QStringLiteral("departs"), dateTimeText(trip.departs, m_clock)},
        {QStringLiteral("arrives"), trip.arrives ? dateTimeText(*trip.arrives, m_clock) : QString()},
        {QStringLiteral("terminal"), trip.terminal},
        {QStringLiteral("gate"), trip.gate},
        {QStringLiteral("seat"), trip.seat},
        {QStringLiteral("booking"), trip.confirmation},
        {QStringLiteral("found_in"), trip.source},
    };
}

QJsonObject UpcomingTrips::unsureEntry(const TripFinding &trip) const
{
    return QJsonObject{{QStringLiteral("title"), trip.title()},
                       {QStringLiteral("departs"), dateTimeText(trip.departs, m_clock)},
                       {QStringLiteral("found_in"), trip.source}};
}

Card UpcomingTrips::card(const TripFinding &trip)
{
    // A card of the trips' kind: the trips area draws the whole trip from its payload (its
    // one-line summary stands in where no view is registered).
    const bool flight = trip.kind == TripFinding::Kind::Flight;
    const auto seconds = [](const QDateTime &when) {
        return when.isValid() ? QJsonValue(double(when.toMSecsSinceEpoch()) / 1000.0) : QJsonValue(QJsonValue::Null);
    };
    QJsonObject payload{{QStringLiteral("kind"), flight ? QStringLiteral("flight") : QStringLiteral("train")},
                        {QStringLiteral("number"), trip.number},
                        {QStringLiteral("carrier"), trip.carrier},
                        {QStringLiteral("departs"), seconds(trip.departs)},
                        {QStringLiteral("confirmation"), trip.confirmation},
                        {QStringLiteral("seat"), trip.seat},
                        {QStringLiteral("gate"), trip.gate},
                        {QStringLiteral("terminal"), trip.terminal},
                        {QStringLiteral("source"), trip.source}};
    if (trip.arrives)
        payload.insert(QStringLiteral("arrives"), seconds(*trip.arrives));
    putPlace(payload, QStringLiteral("from"), trip.from);
    putPlace(payload, QStringLiteral("to"), trip.to);
    QStringList detail;
    for (const QString &part : {trip.number, abbreviatedDate(trip.departs, WithTime::Yes)})
        if (!part.isEmpty())
            detail << part;
    return Card{Card::Area{QStringLiteral("trip"), payload,
                           {flight ? QStringLiteral("airplane") : QStringLiteral("tram.fill"), trip.title(),
                            detail.join(QStringLiteral(" · "))}}};
}

QString UpcomingTrips::note(bool anySure, bool anyUnsure, bool readsBookingMail)
{
    if (anyUnsure)
        return QStringLiteral(
            "Items in not_sure might be offers or someone else's trip — ask about them, never state them as the "
            "user's.");
    if (anySure)
        return QStringLiteral("They're shown to the user as cards; answer in a line or two.");
    return QStringLiteral("No flights or trains found in the calendar")
           + (readsBookingMail ? QStringLiteral(" or recent booking emails")
                               : QStringLiteral(" (Mivel isn't reading mail, so booking emails weren't checked)"))
           + QLatin1Char('.');
}

QCoro::Task<std::expected<ToolReply, ToolError>> UpcomingTrips::run(ToolArguments arguments, ToolContext &context) const
{
    const int span = days(arguments);
    const QDateTime now = m_clock.current();
    QCoro::Task<QList<TripFinding>> gathering = m_source->upcoming(now, span, TripSource::Freshness::Fresh);
    const std::optional<QList<TripFinding>> found = co_await withinTimeLimit(std::move(gathering), m_gatherLimit);
    if (!found)
        co_return std::unexpected(
            ToolError{QStringLiteral("Gathering the trips took too long; nothing was found in time.")});

    QList<TripFinding> sure;
    QList<TripFinding> notSure;
    for (const TripFinding &trip : *found) {
        if (trip.confidence == FindingConfidence::High)
            sure << trip;
        else if (trip.confidence == FindingConfidence::Medium)
            notSure << trip;
    }
    for (qsizetype i = 0; i < std::min<qsizetype>(kCards, sure.size()); ++i) {
        Card shown = card(sure[i]);
        co_await context.show(std::move(shown));
    }
    QJsonArray trips;
    for (const TripFinding &trip : std::as_const(sure))
        trips.append(entry(trip));
    QJsonArray unsure;
    for (const TripFinding &trip : std::as_const(notSure))
        unsure.append(unsureEntry(trip));
    const bool mail = m_source->readsBookingMail();
    co_return jsonReply(QJsonObject{{QStringLiteral("trips"), trips},
                                    {QStringLiteral("not_sure"), unsure},
                                    {QStringLiteral("note"), note(!sure.isEmpty(), !notSure.isEmpty(), mail)}});
}

} // namespace mivel
