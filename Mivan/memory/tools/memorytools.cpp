#include "memory/tools/memorytools.h"

#include "memory/memorystore.h"
#include "memory/recorder.h"
#include "memory/tools/forgettool.h"
#include "memory/tools/memorysearchtool.h"
#include "memory/tools/reopentool.h"
#include "memory/tools/timelinetools.h"

#include <QDir>

namespace mivel {

MemoryToolEnv MemoryToolEnv::standard()
{
    MemoryToolEnv env;
    env.store = &MemoryStore::shared;
    env.home = QDir::homePath();
    env.forgetSince = &mivel::forgetSince;
    env.beforeAppForget = [](const QStringList &apps) {
        if (MemoryRecorder *recorder = MemoryRecorder::running())
            recorder->forgetApps(apps);
    };
    return env;
}

ToolError memoryClosedError()
{
    return {QStringLiteral("Mivel's memory isn't available: its database couldn't be opened.")};
}

bool memoryFailedToOpen()
{
    const QFuture<MemoryStore *> opening = MemoryStore::openShared();
    return opening.isFinished() && opening.result() == nullptr;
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
