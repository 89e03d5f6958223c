#include "apps/apptools.h"

namespace mivel {

QList<ToolPtr> appTools(const AppToolEnv &env)
{
    (void)env;
    QList<ToolPtr> tools;
    return tools;
}

} // namespace mivel
