#pragma once

// The trip views (`import Mivel.Trips`): the trips page with its passes and departure board, the
// trip card with its progress line, the journey of a travel day, the flight map, and the trip
// preparation row with its visa pill and packing list. A window that shows them runs
// prepareTripViews once on its engine with the trips area's services.

#include "trips/trip.h"

#include "trips/tripautopilot.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class QQmlEngine;

namespace mivel {

class SettingsStore;
class Stays;
struct TripPreparation;

// What the views look up about a trip.
struct TripLookups {
    // The name of the hotel stay found for the trip; none without one or without a name.
    std::function<std::optional<QString>(const Trip &)> stayName;
    // The "life.airportMinutes" setting when it is 1 or more.
    std::function<std::optional<int>()> airportMinutes;
    // The trip's stored packing list as its JSON map; {} for none.
    std::function<QVariantMap(const Trip &)> packing;
};

// The app's lookups: the stay from `stays`, the minutes from `settings`, the packing lists from
// `packing` (all outlive the views).
[[nodiscard]] TripLookups tripLookups(const Stays &stays, SettingsStore &settings,
                                      const TripAutopilot::PackingStore &packing);

struct TripViewServices {
    // What the preparation row reads (the trips area's, outliving every view); none: the row
    // shows nothing.
    const TripPreparation *preparation = nullptr;
    // None given: no stay, automatic airport minutes.
    TripLookups lookups;
};

// Makes `import Mivel.Trips` work on `engine`, with the dashboard's page kit and the UI kit the
// views draw on, and hands the views `services`.
void prepareTripViews(QQmlEngine &engine, const TripViewServices &services = {});

} // namespace mivel
