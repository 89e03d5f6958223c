#include "computer/computertools.h"

#include "computer/apptools.h"
#include "computer/arrangewindows.h"
#include "computer/systemsettings.h"

namespace mivel {

QList<ToolPtr> computerTools(const ComputerToolEnv &env)
{
    QList<ToolPtr> tools;
    if (env.settings)
        tools << std::make_shared<SystemSettingsTool>(*env.settings);
    if (env.windows) {
        tools << std::make_shared<RunningAppsTool>(*env.windows, env.ownPid);
        tools << std::make_shared<QuitAppsTool>(*env.windows, env.ownPid, env.quitPatience);
        tools << std::make_shared<HideOtherAppsTool>(*env.windows, env.ownPid);
        tools << std::make_shared<ArrangeWindowsTool>(*env.windows, env.opener, env.ownPid);
    }
    if (!env.workspacesFile.isEmpty()) {
        auto store = std::make_shared<WorkspaceStore>(env.workspacesFile);
        tools << std::make_shared<SaveWorkspaceTool>(store, env.windows, env.ownPid, env.tabs);
        if (env.opener)
            tools << std::make_shared<OpenWorkspaceTool>(store, env.windows, *env.opener, env.ownPid, env.settle);
    }
    return tools;
}

} // namespace mivel
