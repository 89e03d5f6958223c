#pragma once

// The day of a journey as a short timeline of moments: check-in opens, leave home, at the
// airport or station, boarding, departure, arrival and the hotel check-in at the destination.

#include "trips/trip.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace mivel::TripSteps {

struct Step {
    QDateTime at;
    QString title;
    QString detail; // may be empty
    QString symbol; // system symbol name
    Trip::Place place; // where the step happens: its time and day are on this place's clock
    bool operator==(const Step &) const = default;
};

// The steps of `trip`, earliest first (equal times keep the build order). Each happens at the
// departure place but the arrival and the hotel check-in, which happen at the destination. `leave`: when to leave
// home, when known; `stay`: the name of the place the traveller stays at on arrival;
// `airportMinutes`: minutes to be at the airport or station before departure.
[[nodiscard]] QList<Step> steps(const Trip &trip, const std::optional<QDateTime> &leave,
                                const std::optional<QString> &stay, int airportMinutes);

} // namespace mivel::TripSteps
