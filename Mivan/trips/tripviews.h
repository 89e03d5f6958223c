#pragma once

class QQmlEngine;

namespace mivel {

// Makes `import Mivel.Trips` work on an engine (the trips page, the pass, the departure board),
// with the dashboard's page kit and the UI kit they draw on.
void prepareTripViews(QQmlEngine &engine);

} // namespace mivel
