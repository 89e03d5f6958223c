#include "shell/appsarea.h"

#include "agent/tools/toolcatalogue.h"
#include "apps/apptools.h"
#include "app/environment.h"
#include "shell/desktopservices.h"

#include <QStandardPaths>

namespace mivel {

AppsArea::AppsArea(DesktopServices &desktop)
    : m_desktop(desktop)
{
}

void AppsArea::addTools(ToolCatalogue &catalogue)
{
    catalogue.addTools([this] {
        AppToolEnv env;
        env.notesFolder = dataFolder() + QStringLiteral("/notes");
        env.scripts = &m_desktop.scripts;
        env.musicFolder = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
        env.clipboard = &m_clipboard;
        return appTools(env);
    });
}

} // namespace mivel
