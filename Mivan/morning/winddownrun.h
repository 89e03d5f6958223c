#pragma once

// The window's Wind down through the registry's wind_down: the press of the button is the
// user's answer to the tool's question (a request that is dangerous or must be asked is still
// declined: nobody was asked it), the reply's "done" and "failed" lists come back with the undo
// entry the run made, and a refusal comes back as its words. Main thread.
//
//   services.windDown = [registry, journal] { return morning::windDownThrough(registry, *journal); };

#include "agent/tools/toolregistry.h"
#include "morning/morningmodel.h"

namespace mivel::morning {

[[nodiscard]] QCoro::Task<MorningServices::WindDownResult> windDownThrough(ToolRegistry registry, UndoJournal &journal);

} // namespace mivel::morning
