#pragma once

// The agent's tools over the user's automations and modes:
//
//   create_automation, list_automations, change_automation, delete_automation, run_automation,
//   automation_history                         over the routine store and the routine runner
//   create_mode, run_mode, list_modes, delete_mode   over the mode store
//
// An automation's trigger comes from the model in a plain form of its own (`readTrigger`):
//
//   {"kind": "daily", "time": "07:05", "days": ["weekdays"]}   {"kind": "every", "minutes": 90}
//   {"kind": "once", "at": "2027-01-05T09:00"}                 {"kind": "screenUnlocked"}
//   {"kind": "wifiJoined", "network": "Office"}                {"kind": "beforeMeeting", "minutes": 10}
//
//   {"kind": "fileAdded", "folder": "~/Downloads", "extensions": ["pdf"]}
//
//   {"kind": "appOpened", "app": "Firefox"}   (an installed app, by name or desktop-file id)
//
// An app trigger where nothing tells which app is in front (no installed apps handed in) is
// refused in words, so an automation the user is told about can run. Creating and deleting ask first; what they change
// is written to the undo journal as records of the "automations" and "modes" stores, which
// `restoreAutomation` and `restoreMode` put back. Mivel's own automations (built in, switched in
// Settings › Suggestions) are listed but neither changed nor deleted here.
//
//   catalogue.addTools([services] { return automationTools(services); });

#include "agent/tools/mivantool.h"
#include "app/undojournal.h"
#include "platform/desktopentries.h"
#include "routines/routine.h"

#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QTimeZone>

#include <expected>
#include <functional>

namespace mivel {

class ModeStore;
class Routines;

// The installed applications, for an app trigger; empty: no app triggers. Called on the tool's
// thread.
using InstalledApps = std::function<QList<DesktopEntry>()>;

struct AutomationToolServices {
    Routines *routines = nullptr; // none: no automation tools
    QPointer<ModeStore> modes;    // none: no mode tools, and automations name no mode
    // Queues a run of the routine now ("Run by hand" or the like); false when it is already
    // waiting or running. Called on the thread the tool runs on.
    std::function<bool(const Routine &routine, const QString &reason)> start;
    // Whether a tool of that name is registered (the steps a mode may take).
    std::function<bool(const QString &name)> knownTool;
    InstalledApps installedApps;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    QTimeZone zone = QTimeZone::systemTimeZone();
    QLocale locale;
};

inline constexpr auto kAutomationUndoStore = "automations";
inline constexpr auto kModeUndoStore = "modes";

// The six automation tools; none without a routine store.
[[nodiscard]] QList<ToolPtr> automationTools(const AutomationToolServices &services);
// The four mode tools; none without a mode store.
[[nodiscard]] QList<ToolPtr> modeTools(const AutomationToolServices &services);

// The model's trigger form read into a trigger, or what is wrong with it in words for the model.
// `now` and `zone` read a one-off time without an offset, which must lie ahead.
// `apps` finds the app of an app trigger (none: app triggers are refused).
[[nodiscard]] std::expected<Trigger, QString> readTrigger(const QJsonObject &form, const QDateTime &now,
                                                          const QTimeZone &zone, const InstalledApps &apps = {});
// The installed app `text` names: its name in any letter case, else its desktop-file id, else
// the only one whose name contains it; apps kept out of menus are left out. What is wrong in
// words otherwise.
[[nodiscard]] std::expected<DesktopEntry, QString> namedApp(const QList<DesktopEntry> &apps, const QString &text);

// Puts back a routine or a mode as an undo record holds it: the record's "before" written back
// in place, or, without one (the change added it), the entry taken out again.
[[nodiscard]] std::expected<void, QString> restoreAutomation(Routines &routines, const UndoJournal::Record &record);
[[nodiscard]] std::expected<void, QString> restoreMode(ModeStore &modes, const UndoJournal::Record &record);

} // namespace mivel
