#include "shell/computerarea.h"

#include "agent/tools/toolcatalogue.h"
#include "app/environment.h"
#include "app/log.h"
#include "computer/computertools.h"
#include "app/settingsstore.h"
#include "platform/desktopsettings.h"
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

namespace {

QCoro::Task<void> flipDarkMode(DesktopSettings *settings)
{
    const std::expected<bool, QString> dark = co_await settings->darkMode();
    if (!dark) {
        logLine(QStringLiteral("Dark mode couldn't be read: ") + dark.error());
        co_return;
    }
    const bool wanted = !*dark;
    const std::expected<void, QString> set = co_await settings->setDarkMode(wanted);
    if (!set)
        logLine(QStringLiteral("Dark mode couldn't be changed: ") + set.error());
}

} // namespace

std::function<void()> ComputerArea::darkModeToggle() const
{
    return [settings = &m_desktop.settingsControl] { (void)flipDarkMode(settings); };
}

} // namespace mivel
