#include "computer/computertools.h"

#include "computer/systemstatus.h"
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
    if (env.browser) {
        tools << std::make_shared<BrowserTabsTool>(env.browser);
        tools << std::make_shared<CloseTabsTool>(env.browser);
        tools << std::make_shared<ReadPageTool>(env.browser);
    }
    if (env.battery)
        tools << std::make_shared<SystemStatus>(*env.battery);
    tools << std::make_shared<NetworkCheck>(env.networkTargets, env.routeFile);
    if (!env.shortcuts.folder.isEmpty()) {
        tools << std::make_shared<ListShortcuts>(env.shortcuts);
        tools << std::make_shared<RunShortcut>(env.shortcuts);
    }
    TabReader tabs = env.tabs;
    if (!tabs && env.browser) {
        tabs = [browser = env.browser]() -> QCoro::Task<std::optional<QStringList>> {
            auto all = co_await browser->all();
            if (!all)
                co_return std::nullopt;
            QStringList urls;
            for (const BrowserTab &tab : *all)
                urls << tab.url;
            co_return urls;
        };
    }
    if (!env.workspacesFile.isEmpty()) {
        auto store = std::make_shared<WorkspaceStore>(env.workspacesFile);
        tools << std::make_shared<SaveWorkspaceTool>(store, env.windows, env.ownPid, tabs);
        if (env.opener)
            tools << std::make_shared<OpenWorkspaceTool>(store, env.windows, *env.opener, env.ownPid, env.settle);
    }
    return tools;
}

} // namespace mivel
