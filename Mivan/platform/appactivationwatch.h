#pragma once

#include <QObject>

namespace mivel {

// Tells when the desktop's active window changes: another app (or another window) came to the
// front. Linux has no "app activated" notice of its own; under X11 the window manager's
// _NET_ACTIVE_WINDOW on the root window is watched. Main thread.
class AppActivationWatch : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // The active window changed (a window of the same app counts too; readers compare).
    void activated();
};

} // namespace mivel
