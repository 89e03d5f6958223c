#pragma once

class QQmlEngine;

namespace mivel {

// Readies an engine for the orders section (Mivel.Paperwork) and the kits it draws with.
void preparePaperworkViews(QQmlEngine &engine);

} // namespace mivel
