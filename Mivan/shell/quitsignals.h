#pragma once

class QObject;

namespace mivel {

// Ends the event loop when the session asks the process to stop (SIGTERM, SIGINT, SIGHUP), so
// that shut-down runs as it does for "Quit Mivel". Call once, after the application object exists.
// The request can't be turned down (no window is asked), and one that arrives while the launch
// is still running (before the event loop, or inside a loop of its own) is kept: the entry reads
// `terminationRequested` and doesn't start the event loop.
void quitOnTerminationSignals(QObject *parent);

// The session asked the process to stop.
[[nodiscard]] bool terminationRequested();

} // namespace mivel
