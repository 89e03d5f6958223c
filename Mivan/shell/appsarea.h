#pragma once

// The everyday apps as an area of the root: the agent's tools for the calendar, reminders,
// notes, music, messages and reading files, and the alarms of the user's events and reminders.

#include "app/area.h"
#include "platform/qtclipboardwriter.h"

#include <memory>

namespace mivel {

class CalendarAlarms;
class DesktopNotifications;
class SettingsStore;
class TextRecognizer;
struct DesktopServices;

class AppsArea final : public Area
{
public:
    AppsArea(DesktopServices &desktop, SettingsStore &settings, DesktopNotifications &notices);
    ~AppsArea() override;

    [[nodiscard]] QString name() const override { return QStringLiteral("apps"); }
    void addTools(ToolCatalogue &catalogue) override;
    void attach(AreaShell &shell) override;

private:
    DesktopServices &m_desktop;
    SettingsStore &m_settings;
    QtClipboardWriter m_clipboard;
    std::unique_ptr<CalendarAlarms> m_alarms;
    std::shared_ptr<TextRecognizer> m_recognizer;
};

} // namespace mivel
