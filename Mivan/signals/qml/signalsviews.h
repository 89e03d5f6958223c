#pragma once

class QQmlEngine;

namespace mivel {

// Makes `import Mivel.Signals` work on an engine (the why view, the not-right menu, the maybe
// row), with the UI kit they draw on.
void prepareSignalViews(QQmlEngine &engine);

} // namespace mivel
