#include "shell/computerarea.h"

#include "agent/tools/toolcatalogue.h"
#include "app/environment.h"
#include "computer/computertools.h"
#include "app/settingsstore.h"
#include "shell/desktopservices.h"

#include <QCoreApplication>
#include <QStandardPaths>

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
        env.settings = &m_desktop.settingsControl;
        env.windows = &m_desktop.windowsControl;
        env.opener = &m_desktop.opener;
        env.ownPid = qint32(QCoreApplication::applicationPid());
        env.workspacesFile = dataFolder() + QStringLiteral("/workspaces.json");
        env.browser = std::make_shared<BrowserTabs>(
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        return computerTools(env);
    });
}

} // namespace mivel
