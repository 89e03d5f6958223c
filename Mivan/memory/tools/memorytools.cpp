#include "memory/tools/memorytools.h"

#include "app/environment.h"
#include "memory/memorystore.h"
#include "memory/recorder.h"
#include "memory/tools/forgettool.h"
#include "memory/tools/memorysearchtool.h"
#include "memory/tools/reopentool.h"
#include "memory/tools/timelinetools.h"

#include <QDir>

namespace mivel {

MemoryToolEnv appMemoryToolEnv(MemoryStore &store)
{
    MemoryToolEnv env;
    env.store = &store;
    env.home = QDir::homePath();
    env.dataFolder = dataFolder();
    env.forgetSince = [store = &store](QDateTime moment) { return mivel::forgetSince(*store, moment); };
    env.beforeAppForget = [](const QStringList &apps) {
        if (MemoryRecorder *recorder = MemoryRecorder::running())
            recorder->forgetApps(apps);
    };
    return env;
}

ToolError memoryReadError(const MemoryError &error)
{
    return {error.message};
}

QList<ToolPtr> memoryTools(MemoryToolEnv env)
{
    if (!env.store)
        return {};
    const auto shared = std::make_shared<const MemoryToolEnv>(std::move(env));
    return {
        std::make_shared<MemorySearchTool>(shared),
        std::make_shared<MemoryTimelineTool>(shared),
        std::make_shared<RecentActivityTool>(shared),
        std::make_shared<ReopenTool>(shared),
        std::make_shared<ForgetMemoryTool>(shared),
    };
}

} // namespace mivel
