#pragma once

// The memory insight tools, as the tool registry appends them to its base list:
//   clipboard, file_history, projects, person, promises, trips, time_report
// With a memory store every tool whose source exists is offered; without one only the clipboard
// (its "history" then answers "Memory is off."). A store whose file can't be read still gets its
// tools: they answer that the memory can't be read. The promises and trips tools exist only once
// their areas provide a promise finder and a trip store.
//
//   addInsightTools(catalogue, {.clipboard = clipboard, .contacts = book, ...});

#include "agent/tools/mivantool.h"
#include "memory/insights/clipboard.h"
#include "memory/insights/contactsource.h"
#include "app/eventsource.h"
#include "memory/insights/findings.h"
#include "memory/insights/insightformat.h"

#include <QList>

#include <functional>
#include <memory>

namespace mivel {

class MemoryStore;
class ProjectKey;
class ToolCatalogue;

struct InsightSources {
    // The app's memory store (made by its composition root; it outlives the tools), or null.
    MemoryStore *memory = nullptr;
    std::shared_ptr<Clipboard> clipboard;
    std::shared_ptr<ContactSource> contacts; // none: no contact card
    std::shared_ptr<EventSource> calendar;   // none: no meetings
    std::shared_ptr<PromiseSource> promises; // none: no promises tool
    std::shared_ptr<TripSource> trips;       // none: no trips tool
    std::shared_ptr<const ProjectKey> projects; // the app's project keys; none: no projects or time report
    LocalClock clock;
};

// The tools for these sources, in the order above.
[[nodiscard]] QList<ToolPtr> insightTools(const InsightSources &sources);

// Adds a provider of the insight tools to `catalogue`. A missing clipboard is the desktop's.
void addInsightTools(ToolCatalogue &catalogue, InsightSources sources);

} // namespace mivel
