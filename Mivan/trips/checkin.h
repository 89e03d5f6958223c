#pragma once

// Online check-in of a flight: the airline's designator read from the flight number, the
// airlines the app knows (how many hours before departure their online check-in opens and
// where it is), and when check-in opens for a trip.

#include "trips/trip.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

namespace mivel {

struct AirlineCheckIn {
    int hours = 24;  // how long before departure online check-in opens
    QString address; // the airline's online check-in page
};

// Keyed by upper-case two-letter designator; built once on first use, read-only afterwards.
[[nodiscard]] const QHash<QString, AirlineCheckIn> &airlineCheckInTable();

namespace TripAutopilot {

// None for a train. For a flight the number's first word when it is two characters long
// ("LH 1234"), else its first two characters ("LH1234"), upper-cased.
[[nodiscard]] std::optional<QString> airlineCode(const Trip &trip);
// The departure minus the airline's lead time (24 hours for an airline the table lacks); none
// for a train or a flight without a number.
[[nodiscard]] std::optional<QDateTime> checkInOpens(const Trip &trip);

} // namespace TripAutopilot

} // namespace mivel
