#include "computer/computertools.h"

#include "computer/systemstatus.h"

namespace mivel {

QList<ToolPtr> computerTools(const ComputerToolEnv &env)
{
    QList<ToolPtr> tools;
    if (env.battery)
        tools << std::make_shared<SystemStatus>(*env.battery);
    tools << std::make_shared<NetworkCheck>(env.networkTargets, env.routeFile);
    if (!env.shortcuts.folder.isEmpty()) {
        tools << std::make_shared<ListShortcuts>(env.shortcuts);
        tools << std::make_shared<RunShortcut>(env.shortcuts);
    }
    return tools;
}

} // namespace mivel
