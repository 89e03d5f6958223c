#pragma once

class QQmlEngine;

namespace mivel {

// Makes `import Mivel.Brief` work on an engine (the promise row and the titled promise list), with
// the UI kit, the dashboard's page kit and the health kit's heading they draw on.
void prepareBriefViews(QQmlEngine &engine);

} // namespace mivel
