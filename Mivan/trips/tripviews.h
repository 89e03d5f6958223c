#pragma once

// The trip views (`import Mivel.Trips`): the trip card, the progress line, the journey of a
// travel day and the flight map. A window that shows them runs prepareTripViews on its engine;
// the trips area adds what the views look up about a trip (its hotel stay, the user's airport
// minutes) with provideTripLookups.

#include "trips/trip.h"

#include <QString>

#include <functional>
#include <optional>

class QQmlEngine;

namespace mivel {

struct TripLookups {
    // The name of the hotel stay found for the trip; none without one or without a name.
    std::function<std::optional<QString>(const Trip &)> stayName;
    // The "life.airportMinutes" setting when it is 1 or more.
    std::function<std::optional<int>()> airportMinutes;
};

class SettingsStore;
class Stays;

void prepareTripViews(QQmlEngine &engine);
// The app's lookups: the stay from `stays`, the minutes from `settings` (both outlive the views).
[[nodiscard]] TripLookups tripLookups(const Stays &stays, SettingsStore &settings);
// The lookups the views made on `engine` use (none given: no stay, automatic minutes).
void provideTripLookups(QQmlEngine &engine, TripLookups lookups);
[[nodiscard]] TripLookups tripLookupsOf(const QQmlEngine *engine);

} // namespace mivel
