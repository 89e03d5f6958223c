#pragma once

class QQmlEngine;

namespace mivel {

// Makes `import Mivel.Life` work on an engine (the life page, the house-bills card, the life
// settings tab), with the kits and modules its views draw on: the dashboard's page kit, the
// health kit, the file intake's cards and the money views.
void prepareLifePage(QQmlEngine &engine);

} // namespace mivel
