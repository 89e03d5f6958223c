#pragma once

// The everyday apps as an area of the root: the agent's tools for the calendar, reminders,
// notes, music, messages and reading files.

#include "app/area.h"
#include "platform/qtclipboardwriter.h"

namespace mivel {

struct DesktopServices;

class AppsArea final : public Area
{
public:
    explicit AppsArea(DesktopServices &desktop);

    [[nodiscard]] QString name() const override { return QStringLiteral("apps"); }
    void addTools(ToolCatalogue &catalogue) override;

private:
    DesktopServices &m_desktop;
    QtClipboardWriter m_clipboard;
};

} // namespace mivel
