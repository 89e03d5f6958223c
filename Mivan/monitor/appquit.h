#pragma once

// Quitting an app of a snapshot. Politely: its windows are asked to close (the app may ask to
// save first); an app without a window gets SIGTERM. By force: SIGKILL. Signals go through a
// pidfd opened only after the process's start time was checked against the snapshot's, so a pid
// the kernel has since given to another process is never signalled. The system's own entries,
// the display server, the sound server and this app are never quit.

#include "monitor/macsnapshot.h"

namespace mivel {

class ProcSource;
class WindowControl;

[[nodiscard]] bool canQuit(const AppUsage &app);

// Sends `signal` to every process of the app that is still the process the snapshot saw
// (skipping pids below 2 and this process); the number signalled.
int signalApp(const ProcSource &proc, const AppUsage &app, int signal);

// `windows` may be none (no X display): then a polite quit is SIGTERM. Returns whether anything
// was asked or signalled.
bool quitApp(const ProcSource &proc, WindowControl *windows, const AppUsage &app, bool force);

} // namespace mivel
