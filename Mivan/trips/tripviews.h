#pragma once

class QQmlEngine;

namespace mivel {

struct TripPreparation;

// Makes `import Mivel.Trips` work on an engine (the trips page, the pass, the departure board,
// the trip preparation row), with the dashboard's page kit and the UI kit they draw on.
// `preparation` (the trips area's, outliving every view) feeds the preparation row; without it
// the row shows nothing.
void prepareTripViews(QQmlEngine &engine, const TripPreparation *preparation = nullptr);

} // namespace mivel
