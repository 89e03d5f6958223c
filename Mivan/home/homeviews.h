#pragma once

class QQmlEngine;

namespace mivel {

// Makes `import Mivel.Home` work on an engine (the found-devices card, the connect sheet, the
// room editor, the modes row, the Home settings tab), with the UI kit they draw on.
void prepareHomeViews(QQmlEngine &engine);

} // namespace mivel
