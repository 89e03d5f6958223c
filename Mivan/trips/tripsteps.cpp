#include "trips/tripsteps.h"

#include "trips/tripautopilot.h"

#include <QStringList>

#include <algorithm>

namespace mivel::TripSteps {
namespace {

QString joined(const QStringList &parts, const QString &separator)
{
    QStringList kept;
    for (const QString &part : parts)
        if (!part.isEmpty())
            kept << part;
    return kept.join(separator);
}

} // namespace

QList<Step> steps(const Trip &trip, const std::optional<QDateTime> &leave, const std::optional<QString> &stay,
                  int airportMinutes)
{
    const bool flight = trip.kind == Trip::Kind::Flight;
    QList<Step> list;
    if (flight) {
        if (const std::optional<QDateTime> opens = TripAutopilot::checkInOpens(trip)) {
            const std::optional<QString> code = TripAutopilot::airlineCode(trip);
            const bool known = code && TripAutopilot::checkInAirlines().contains(*code);
            list << Step{*opens, QStringLiteral("Check-in opens"), known ? QString() : QStringLiteral("usually"),
                         QStringLiteral("checkmark.seal"), trip.from};
        }
    }
    if (leave)
        list << Step{*leave, QStringLiteral("Leave home"), QStringLiteral("by car"), QStringLiteral("car"), trip.from};
    list << Step{trip.departs.addSecs(-qint64(airportMinutes) * 60),
                 flight ? QStringLiteral("At the airport") : QStringLiteral("At the station"),
                 joined({trip.from.code.isEmpty() ? trip.from.city : trip.from.code,
                         trip.terminal.isEmpty() ? QString() : QStringLiteral("Terminal ") + trip.terminal},
                        QStringLiteral(" \u00B7 ")),
                 QStringLiteral("building.2"), trip.from};
    if (flight)
        list << Step{trip.departs.addSecs(-1800), QStringLiteral("Boarding"),
                     trip.gate.isEmpty() ? QStringLiteral("usually 30 min before") : QStringLiteral("Gate ") + trip.gate,
                     QStringLiteral("person.badge.clock"), trip.from};
    list << Step{trip.departs, flight ? QStringLiteral("Take off") : QStringLiteral("Leaves"),
                 joined({trip.carrier, trip.number}, QStringLiteral(" ")),
                 flight ? QStringLiteral("airplane.departure") : QStringLiteral("tram"), trip.from};
    if (trip.arrives) {
        list << Step{*trip.arrives, flight ? QStringLiteral("Land") : QStringLiteral("Arrive"),
                     trip.to.city.isEmpty() ? trip.to.code : trip.to.city,
                     flight ? QStringLiteral("airplane.arrival") : QStringLiteral("flag"), trip.to};
        if (stay && !stay->isEmpty())
            list << Step{trip.arrives->addSecs(4500), QStringLiteral("Check in at ") + *stay, QStringLiteral("about"),
                         QStringLiteral("bed.double"), trip.to};
    }
    std::stable_sort(list.begin(), list.end(), [](const Step &a, const Step &b) { return a.at < b.at; });
    return list;
}

} // namespace mivel::TripSteps
