#include "computer/computertools.h"

namespace mivel {

QList<ToolPtr> computerTools(const ComputerToolEnv &env)
{
    (void)env;
    QList<ToolPtr> tools;
    return tools;
}

} // namespace mivel
