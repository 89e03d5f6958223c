#pragma once

class QQmlEngine;

namespace mivel {

// Makes the memory cards importable in an engine ("import Mivel.Memory": MemoryHitsCard,
// TimelineCard and their rows, drawn with the UI kit). Prepares the kit too. Call once per
// engine before loading a view that shows memory cards (link mivel_memorycards).
void prepareMemoryCards(QQmlEngine &engine);

} // namespace mivel
