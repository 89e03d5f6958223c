#pragma once

// The everyday apps as an area of the root: the agent's tools for the calendar, reminders,
// notes, music, messages and reading files, and the alarms of the user's events and reminders.

#include "app/area.h"
#include "apps/mailtools.h"
#include "platform/qtclipboardwriter.h"

#include <memory>

namespace mivel {

class CalendarAlarms;
class DesktopNotifications;
class EventSource;
class LocalMail;
class SettingsStore;
class TextRecognizer;
struct DesktopServices;

class AppsArea final : public Area
{
public:
    // `mail`: the one gateway to the local mail store (the mail area's), for the mail tools.
    AppsArea(DesktopServices &desktop, SettingsStore &settings, DesktopNotifications &notices, LocalMail &mail);
    ~AppsArea() override;

    [[nodiscard]] QString name() const override { return QStringLiteral("apps"); }
    void addTools(ToolCatalogue &catalogue) override;
    void attach(AreaShell &shell) override;

    // The user's calendars as the calendar tools reach them (the folders of "calendar.folders"
    // or khal's): one source for the whole app, read only while calendar access is granted.
    [[nodiscard]] std::shared_ptr<const EventSource> calendar() const { return m_calendar; }
    // The mail tools' reach into Gmail (the mail area's); set before the tools are added.
    void useMailHooks(MailToolHooks hooks) { m_mailHooks = std::move(hooks); }
    // Told after a calendar tool wrote an event (from the tool's thread), beside the alarms'
    // own look; set while the root wires its areas, before any tool runs.
    void useCalendarWrites(std::function<void()> told) { m_calendarWrites = std::move(told); }
    // The alarms of the user's events and reminders (another area that wrote an event asks them
    // to look again).
    [[nodiscard]] CalendarAlarms *alarms() const { return m_alarms.get(); }

private:
    DesktopServices &m_desktop;
    SettingsStore &m_settings;
    QtClipboardWriter m_clipboard;
    std::unique_ptr<CalendarAlarms> m_alarms;
    std::shared_ptr<TextRecognizer> m_recognizer;
    std::shared_ptr<const EventSource> m_calendar;
    // The gateway to the local mail store for the mail tools (notmuch's own configuration finds it).
    LocalMail &m_mail;
    MailToolHooks m_mailHooks;
    std::function<void()> m_calendarWrites;
};

} // namespace mivel
