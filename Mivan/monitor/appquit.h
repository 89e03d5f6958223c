#pragma once

// Quitting an app of a snapshot. The dialog shows a plan made once, and the same processes are
// acted on when the user confirms. Politely, the first way the app offers: its own "quit" action
// over the session bus (it may ask to save first), its windows asked to close (X11; the app may
// ask to save first), its systemd scope stopped by the user's service manager (every process
// in it told to end), else its processes told to end (SIGTERM). By force: SIGKILL. Signals go
// through a pidfd opened only after the process's start time was checked against the
// snapshot's, so a pid the kernel has since given to another process is never signalled. The
// system's own entries, the display server, the session's helpers, the sound server and this
// app are never quit.

#include "monitor/macsnapshot.h"

#include <optional>

namespace mivel {

class ProcSource;
class WindowControl;

[[nodiscard]] bool canQuit(const AppUsage &app);

// Sends `signal` to every process of the app that is still the process the snapshot saw
// (skipping pids below 2 and this process); the number signalled.
int signalApp(const ProcSource &proc, const AppUsage &app, int signal);

// The session's polite ways of ending an app other than its windows.
class QuitRoutes
{
public:
    virtual ~QuitRoutes() = default;
    // Whether the app with this bus name ("org.gnome.Maps") is on the session bus and offers a
    // "quit" action (GApplication's org.gtk.Actions).
    [[nodiscard]] virtual bool hasQuitAction(const QString &busName) = 0;
    // Asks it to run that action (org.freedesktop.Application.ActivateAction); not waited for.
    virtual bool activateQuit(const QString &busName) = 0;
    // Asks the user's service manager to stop the unit; not waited for.
    virtual bool stopUnit(const QString &unit) = 0;
};

// The routes over the session bus: each question has its own short time-out.
class SessionQuitRoutes final : public QuitRoutes
{
public:
    bool hasQuitAction(const QString &busName) override;
    bool activateQuit(const QString &busName) override;
    bool stopUnit(const QString &unit) override;
};

// The object path GApplication exports an id under ("org.gnome.Maps" → "/org/gnome/Maps").
[[nodiscard]] QString applicationPath(const QString &busName);
// The bus name of a desktop-entry id, when it is one ("org.gnome.Maps.desktop" → "org.gnome.Maps").
[[nodiscard]] std::optional<QString> busNameOf(const QString &desktopId);
// The systemd app scope (`app-….scope`) a process runs in, from <proc>/<pid>/cgroup.
[[nodiscard]] std::optional<QString> appScopeOf(const ProcSource &proc, std::int32_t pid);

struct QuitPlan {
    enum class Way { AppQuitAction, CloseWindows, StopScope, Terminate, Kill };
    Way way = Way::Terminate;
    AppUsage app; // the processes shown, acted on as they are
    QString busName;
    QString scope;
    QString title;  // "Quit Maps"
    QString detail; // what will happen
    QString button; // "Quit"
};

// The plan for quitting the app, or none when it can't be quit. `windows` and `routes` may be
// none.
[[nodiscard]] std::optional<QuitPlan> planQuit(const ProcSource &proc, WindowControl *windows, QuitRoutes *routes,
                                               const AppUsage &app, bool force);
// Carries out the plan on its own processes; whether anything was asked or signalled.
bool carryOut(const ProcSource &proc, WindowControl *windows, QuitRoutes *routes, const QuitPlan &plan);

// planQuit then carryOut.
bool quitApp(const ProcSource &proc, WindowControl *windows, const AppUsage &app, bool force);

} // namespace mivel
