#pragma once

// What the settings window's Memory tab takes of the screen memory, made by the root over the
// memory area: its settings, its figures, deleting all of it and forgetting from a moment on.
// The rest of the tab's services (facts, copies, installed apps) are the settings area's.

#include "settings/memorytab.h"

namespace mivel {

class MemoryArea;

// `owner` is the settings window's: figures asked for after it is gone come back empty.
[[nodiscard]] MemoryTab::Services memoryTabParts(MemoryArea &memory, QObject *owner);

} // namespace mivel
