#pragma once

// The computer area's agent tools, in the catalogue's order.

#include "agent/tools/mivantool.h"
#include "computer/networkcheck.h"
#include "computer/shortcuts.h"
#include "computer/browsertabs.h"
#include "computer/workspaces.h"

#include <QList>
#include <QString>

#include <chrono>

namespace mivel {

class AppOpener;
class BatteryStatus;
class DesktopSettings;
class WindowControl;

// What the computer tools reach of the app; the composition root fills it. A tool whose
// service is missing (null) is left out.
struct ComputerToolEnv {
    DesktopSettings *settings = nullptr; // system_settings
    WindowControl *windows = nullptr;    // running_apps, quit_apps, hide_other_apps, arrange_windows, workspaces
    AppOpener *opener = nullptr;         // starting apps (arrange_windows, open_workspace)
    qint32 ownPid = 0;                   // Mivel's own process, never listed, quit or hidden
    QString workspacesFile;              // "workspaces.json" in the data folder; empty: no workspaces
    TabReader tabs;                      // the browser's open tabs; empty: those of `browser`
    std::shared_ptr<BrowserTabs> browser; // browser_tabs, close_tabs, read_page; none: no browser tools
    std::chrono::milliseconds quitPatience{5000}; // how long quit_apps waits for windows to close
    std::chrono::milliseconds settle{3000};       // how long open_workspace waits before placing windows
    BatteryStatus *battery = nullptr;      // system_status: no battery row without one
    NetworkCheck::Targets networkTargets;  // network_check: what it checks (public defaults when unset)
    QString routeFile = QStringLiteral("/proc/net/route");
    ShortcutPlaces shortcuts;              // list_shortcuts, run_shortcut: none when the folder is empty
};

[[nodiscard]] QList<ToolPtr> computerTools(const ComputerToolEnv &env);

} // namespace mivel
