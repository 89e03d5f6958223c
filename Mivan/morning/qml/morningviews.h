#pragma once

#include "trips/tripviews.h"

class QQmlEngine;

namespace mivel::morning {

// Makes the morning window's views (Mivel.Morning's MorningPanel.qml and the parts it draws)
// loadable in `engine`: the UI kit, the promise row and the trip card with `trips`.
void prepareMorningViews(QQmlEngine &engine, const TripViewServices &trips = {});

} // namespace mivel::morning
