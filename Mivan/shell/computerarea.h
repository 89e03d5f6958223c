#pragma once

// The computer as an area of the root: the agent's tools for the system's settings, running
// apps and windows, workspaces, the system's state, the network and the user's shortcuts.

#include "app/area.h"

namespace mivel {

struct DesktopServices;

class ComputerArea final : public Area
{
public:
    // `desktop`: the desktop settings, the window control and the app opener, kept by the root.
    explicit ComputerArea(DesktopServices &desktop);

    [[nodiscard]] QString name() const override { return QStringLiteral("computer"); }
    void addTools(ToolCatalogue &catalogue) override;

private:
    DesktopServices &m_desktop;
};

} // namespace mivel
