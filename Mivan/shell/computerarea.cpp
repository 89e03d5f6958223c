#include "shell/computerarea.h"

#include "agent/tools/toolcatalogue.h"
#include "computer/computertools.h"

namespace mivel {

ComputerArea::ComputerArea() = default;

void ComputerArea::addTools(ToolCatalogue &catalogue)
{
    catalogue.addTools([] {
        ComputerToolEnv env;
        return computerTools(env);
    });
}

} // namespace mivel
