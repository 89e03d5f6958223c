#pragma once

// Mivel.Trips: the trip preparation row (TripAutopilotRow), the visa pill and the packing list.
// A window that shows them calls prepareTripViews once on its engine; `services` (the trips
// area's) outlive every view.

class QQmlEngine;

namespace mivel {

struct TripPreparation;

void prepareTripViews(QQmlEngine &engine, const TripPreparation &services);

} // namespace mivel
