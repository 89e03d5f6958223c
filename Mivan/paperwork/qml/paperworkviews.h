#pragma once

class QQmlEngine;

namespace mivel {

// Makes `import Mivel.Paperwork` work on an engine (the orders, bills, documents and car and home
// sections), with the money views, the intake cards, the health kit and the UI kit they draw on.
void preparePaperworkViews(QQmlEngine &engine);

} // namespace mivel
