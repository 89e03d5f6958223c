#include "apps/apptools.h"

#include "apps/calendartools.h"
#include "apps/readfile.h"

namespace mivel {

QList<ToolPtr> appTools(const AppToolEnv &env)
{
    QList<ToolPtr> tools;
    tools << calendarTools(env);
    tools << reminderTools(env);
    tools << std::make_shared<ReadFile>(env.recognizer);
    return tools;
}

} // namespace mivel
