#pragma once

// The computer area's agent tools, in the catalogue's order.

#include "agent/tools/mivantool.h"
#include "computer/networkcheck.h"
#include "computer/shortcuts.h"

#include <QList>

namespace mivel {

class BatteryStatus;

// What the computer tools reach of the app; the composition root fills it.
struct ComputerToolEnv {
    BatteryStatus *battery = nullptr;      // system_status: no battery row without one
    NetworkCheck::Targets networkTargets;  // network_check: what it checks (public defaults when unset)
    QString routeFile = QStringLiteral("/proc/net/route");
    ShortcutPlaces shortcuts;              // list_shortcuts, run_shortcut: none when the folder is empty
};

[[nodiscard]] QList<ToolPtr> computerTools(const ComputerToolEnv &env);

} // namespace mivel
