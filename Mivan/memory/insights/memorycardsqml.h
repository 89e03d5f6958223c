#pragma once

class QQmlEngine;

namespace mivel {

// Makes the memory cards importable in an engine ("import Mivel.Memory": MemoryHitsCard,
// TimelineCard and their rows, drawn with the UI kit). Prepares the kit too. Call once per
// engine before loading a view that shows memory cards (link mivel_memorycards).
void prepareMemoryCards(QQmlEngine &engine);

// Makes MemoryHitsCard and TimelineCard the views of a chat's "memoryHits" and "timeline" items
// wherever an answer is drawn (the panel, the side chat): registered with the agent's CardViews,
// with prepareMemoryCards as the setup of every engine that draws them. The composition root
// calls it once, before the first window loads.
void registerMemoryCardViews();

} // namespace mivel
