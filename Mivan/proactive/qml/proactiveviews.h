#pragma once

class QQmlEngine;

namespace mivel {

// Makes `import Mivel.Proactive` work on an engine (the proactive settings tab).
void prepareProactiveViews(QQmlEngine &engine);

} // namespace mivel
