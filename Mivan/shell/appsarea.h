#pragma once

// The everyday apps as an area of the root: the agent's tools for the calendar, reminders,
// notes, music, messages and reading files.

#include "app/area.h"

namespace mivel {

class AppsArea final : public Area
{
public:
    AppsArea();

    [[nodiscard]] QString name() const override { return QStringLiteral("apps"); }
    void addTools(ToolCatalogue &catalogue) override;
};

} // namespace mivel
