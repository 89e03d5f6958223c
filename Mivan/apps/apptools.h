#pragma once

// The apps area's agent tools, in the catalogue's order.

#include "agent/tools/mivantool.h"
#include "apps/mailtools.h"
#include "memory/insights/insightformat.h"

#include <QDBusConnection>
#include <QList>

#include <functional>
#include <memory>

namespace mivel {

class ClipboardWriter;
class LocalMail;
class ScriptRunner;
class SettingsStore;
class TextRecognizer;

// What the app tools reach of the app; the composition root fills it.
struct AppToolEnv {
    // The calendar folders and the user's calendar and reminder consent (app/calendarfolders.h).
    SettingsStore *settings = nullptr;
    // The user's clock, zone and region.
    LocalClock clock;
    // Where Mivel makes a calendar and a task list of its own ("calendar", "tasks": vdir folders
    // khal and todoman read) when an event or a reminder is added and no folder holds a calendar;
    // empty: none is made.
    QString ownCalendars;
    // Told after a tool wrote an event or a reminder, so their alarms are scheduled.
    std::function<void()> calendarChanged;
    // The desktop id of the calendar app the event and reminder rows open (empty when none is
    // installed); none: the rows open nothing. Called on the tool's thread.
    std::function<QString()> calendarApp;
    // Reads the text in pictures for read_file; none: pictures are refused with a clear error.
    std::shared_ptr<TextRecognizer> recognizer;
    QString notesFolder;                  // notes_search, notes_create: none without it
    ScriptRunner *scripts = nullptr;      // music: none without it
    QDBusConnection bus = QDBusConnection::sessionBus(); // where media players are found
    QString musicFolder;                  // music: what play_search looks through
    ClipboardWriter *clipboard = nullptr; // message_draft: none without it
    LocalMail *mail = nullptr;            // mail_search, mail_read, mail_draft: none without it
    MailToolHooks mailHooks;              // mail_search, mail_read: Gmail too when set
};

[[nodiscard]] QList<ToolPtr> appTools(const AppToolEnv &env);

} // namespace mivel
