#pragma once

class QQmlEngine;

namespace mivel {

// Makes `import Mivel.Paperwork` work on an engine (the documents and the car and home
// sections), with the intake cards, the health kit and the UI kit they draw on.
void preparePaperworkViews(QQmlEngine &engine);

} // namespace mivel
