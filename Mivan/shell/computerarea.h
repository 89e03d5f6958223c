#pragma once

// The computer as an area of the root: the agent's tools for the system's settings, running
// apps and windows, workspaces, the system's state, the network and the user's shortcuts.

#include "app/area.h"
#include "platform/upowerbatterystatus.h"

namespace mivel {

struct DesktopServices;
class SettingsStore;

class ComputerArea final : public Area
{
public:
    ComputerArea(DesktopServices &desktop, SettingsStore &settings);

    [[nodiscard]] QString name() const override { return QStringLiteral("computer"); }
    void addTools(ToolCatalogue &catalogue) override;

    // The "Dark mode on/off" quick command: the desktop's colour scheme flipped at once, nothing
    // asked and nothing kept for undo; a scheme that can't be read or changed is only logged.
    [[nodiscard]] std::function<void()> darkModeToggle() const;

private:
    DesktopServices &m_desktop;
    SettingsStore &m_settings;
    UPowerBatteryStatus m_battery;
};

} // namespace mivel
