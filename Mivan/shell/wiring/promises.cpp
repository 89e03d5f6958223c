#include "shell/wiring/rootwiring.h"

namespace mivel {

using namespace rootwiring;

// The promise finder.
void RootAreas::wirePromises(const RootParts &p, Building &b)
{
    // Promises: the finder reads the screen memory while the user's understanding consent holds;
    // the memory tools' promises tool calls it.
    {
        auto promises = std::make_unique<PromisesArea>(p.settings, *m_signalMarks);
        SettingsStore *settings = &p.settings;
        promises->useConsent([settings] { return understandingEnabled(*settings); });
        if (MemoryArea *memory = areaPart<MemoryArea>(list())) {
            promises->useMemory([memory] { return memory->openStore(); });
            memory->usePromises(promises->promiseSource());
        }
        measured(std::move(promises));
    }
}

} // namespace mivel
