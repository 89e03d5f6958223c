#pragma once

class QQmlEngine;

namespace mivel {

// Makes `import Mivel.Brief` work on an engine (the promise row and the titled promise list), with
// the UI kit, the dashboard's page kit, the health kit's heading and the promise card they draw on.
void prepareBriefViews(QQmlEngine &engine);

} // namespace mivel
