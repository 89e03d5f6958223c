#pragma once

// A quick command: something the panel runs at once when the user types "/" and its name
// (settings, windows, modes, automations, workspaces, apps), without asking the agent.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace mivel {

// A saved mode as the quick commands offer it: "<name> mode", its steps' texts below it.
struct QuickMode {
    QString name;
    QString symbol;
    QStringList steps; // each step in words ("Dark mode on")
    std::function<void()> run;
};

// How a run started from the panel goes, as the panel shows it: "running" with nothing said
// yet, then once with the agent's summary when it has finished (or failed).
struct QuickRunNews {
    bool finished = false;
    bool failed = false;
    QString text;
};
using QuickRunReport = std::function<void(const QuickRunNews &news)>;

// An automation as the quick commands offer it: "Run <name>".
struct QuickRoutine {
    QString name;
    // Hands it to the routine runner ("Run by hand") and tells `report` how it goes.
    std::function<void(QuickRunReport report)> run;
};

struct QuickCommand {
    QString title;
    QString subtitle;
    QString symbol;            // the icon's symbol name
    std::function<void()> run; // on the main thread
    QString tint = QStringLiteral("#64748B"); // the icon square's colour
    QString file;              // a file's path: its own icon instead of the symbol
    QString app;               // an application's desktop-file id: its own icon instead of the symbol
};

// The list's header: "Quick commands" over a list, else what Return does instead.
[[nodiscard]] QString quickCommandsHeader(const QList<QuickCommand> &commands);

// The commands for the composer's text: none unless it begins with "/" (then possibly an empty
// list), at most 8.
using QuickCommandMatcher = std::function<std::optional<QList<QuickCommand>>(const QString &draft)>;

// What the panel's own quick commands do; a command whose action is empty is not offered (its
// window or area isn't part of this build), so no command does nothing.
struct QuickCommandActions {
    std::function<void()> toggleDarkMode; // "Dark mode on/off"
    std::function<void()> lockScreen;
    std::function<void()> emptyClipboard;
    std::function<bool()> memoryPaused; // with togglePause: "Pause memory"
    std::function<void()> toggleMemoryPause;
    std::function<void()> openSettings;
    std::function<void()> openDashboard;
    // The ids of the dashboard's pages in this build ("life", "trips", "mac", "home"), named
    // under "Dashboard"; empty: only "Mivel".
    std::function<QStringList()> dashboardPages;
    std::function<void()> openHealth; // the dashboard's health page; empty while it has none
    std::function<void()> openToday;
    std::function<void()> newChat;
    // The saved modes and the automations (enabled or not), in stored order, read afresh on
    // every call; empty: none in this build.
    std::function<QList<QuickMode>()> modes;
    std::function<QList<QuickRoutine>()> routines;
    // A routine's run started here: its name, then its news (the panel shows it as it goes).
    std::function<QuickRunReport(const QString &name)> showRun;
    // The saved workspaces' names, read afresh on every call; with openWorkspace, one "Open
    // workspace …" command each, which asks the assistant to reopen it with its tools.
    std::function<QStringList()> workspaceNames;
    std::function<void(const QString &name)> openWorkspace;
    // Files to open for the query (the mention catalogue's), at most 6, as commands.
    std::function<QList<QuickCommand>(const QString &query)> files;
};

// The quick commands for `text`: none unless it begins with "/". The query is the rest, its
// blanks trimmed, lower-cased; the fixed commands come first (Lock screen, Empty clipboard,
// Pause memory, Settings, Dashboard, Health, Today, New chat, those that are offered), then the
// modes ("Night mode", its steps joined by " · "), the automations ("Run Tidy", "Automation"),
// the workspaces, then the files. With no query the list is the fixed commands but New chat. A
// query keeps only the entries whose title or subtitle contains it, ignoring case, those whose
// title holds it first; at most 8 remain.
[[nodiscard]] std::optional<QList<QuickCommand>> matchingQuickCommands(const QString &text,
                                                                       const QuickCommandActions &actions);

// The names of the workspaces in the text of "workspaces.json" (a JSON array of objects with a
// "name"), in file order; empty names and entries of another shape are left out, and a text
// that isn't such an array gives none.
[[nodiscard]] QStringList quickWorkspaceNames(const QByteArray &json);

} // namespace mivel
