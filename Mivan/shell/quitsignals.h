#pragma once

class QObject;

namespace mivel {

// Ends the event loop when the session asks the process to stop (SIGTERM, SIGINT, SIGHUP), so
// that shut-down runs as it does for "Quit Mivel". Call once, after the application object exists.
void quitOnTerminationSignals(QObject *parent);

} // namespace mivel
