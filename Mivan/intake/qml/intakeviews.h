#pragma once

class QQmlEngine;

namespace mivel {

// Makes `import Mivel.Intake` work on an engine (the reading card, the drop target, the flight
// and the landing glow), with the health kit and the UI kit they draw on.
void prepareIntakeViews(QQmlEngine &engine);

} // namespace mivel
