#include "memory/insights/insighttools.h"

#include "agent/tools/toolcatalogue.h"
#include "memory/insights/clipboardtool.h"
#include "memory/insights/filehistory.h"
#include "memory/insights/openpromises.h"
#include "memory/insights/person.h"
#include "memory/insights/projects.h"
#include "memory/insights/timereport.h"
#include "memory/insights/upcomingtrips.h"
#include "memory/memorystore.h"

namespace mivel {
QList<ToolPtr> insightTools(const InsightSources &sources)
{
    MemoryStore *store = sources.memory;
    std::shared_ptr<Clipboard> clipboard = sources.clipboard ? sources.clipboard : std::make_shared<DesktopClipboard>();
    QList<ToolPtr> tools;
    tools << std::make_shared<ClipboardTool>(store, clipboard, sources.clock);
    if (!store)
        return tools;
    tools << std::make_shared<FileHistory>(*store, sources.clock);
    if (sources.projects)
        tools << std::make_shared<Projects>(*store, sources.clock, *sources.projects);
    tools << std::make_shared<Person>(*store, sources.contacts, sources.calendar, sources.clock);
    if (sources.promises)
        tools << std::make_shared<OpenPromises>(sources.promises, sources.clock);
    if (sources.trips)
        tools << std::make_shared<UpcomingTrips>(sources.trips, sources.clock);
    if (sources.projects)
        tools << std::make_shared<TimeReport>(*store, sources.clock, *sources.projects);
    return tools;
}

void addInsightTools(ToolCatalogue &catalogue, InsightSources sources)
{
    catalogue.addTools([sources] { return insightTools(sources); });
}

} // namespace mivel
