#include "shell/computerarea.h"

#include "agent/tools/toolcatalogue.h"
#include "computer/computertools.h"
#include "app/environment.h"
#include "app/settingsstore.h"
#include "shell/desktopservices.h"

namespace mivel {

ComputerArea::ComputerArea(DesktopServices &desktop, SettingsStore &settings)
    : m_desktop(desktop)
    , m_settings(settings)
{
}

void ComputerArea::addTools(ToolCatalogue &catalogue)
{
    catalogue.addTools([this] {
        ComputerToolEnv env;
        env.battery = &m_battery;
        env.networkTargets = [settings = &m_settings] { return NetworkCheck::targetsFrom(*settings); };
        env.shortcuts = {dataFolder() + QStringLiteral("/shortcuts"), privateTempFolder(QStringLiteral("mivel-shortcuts"))};
        return computerTools(env);
    });
}

} // namespace mivel
