#include "shell/appsarea.h"

#include "agent/tools/toolcatalogue.h"
#include "apps/apptools.h"

namespace mivel {

AppsArea::AppsArea() = default;

void AppsArea::addTools(ToolCatalogue &catalogue)
{
    catalogue.addTools([] {
        AppToolEnv env;
        return appTools(env);
    });
}

} // namespace mivel
