#pragma once

// The computer as an area of the root: the agent's tools for the system's settings, running
// apps and windows, workspaces, the system's state, the network and the user's shortcuts.

#include "app/area.h"

namespace mivel {

class ComputerArea final : public Area
{
public:
    ComputerArea();

    [[nodiscard]] QString name() const override { return QStringLiteral("computer"); }
    void addTools(ToolCatalogue &catalogue) override;
};

} // namespace mivel
