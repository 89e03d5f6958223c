#pragma once

class QQmlEngine;

namespace mivel {

// Makes `import Mivel.Brief` work on an engine (the promise row), with the UI kit it draws on.
void prepareBriefViews(QQmlEngine &engine);

} // namespace mivel
