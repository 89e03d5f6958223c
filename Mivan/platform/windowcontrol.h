#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace mivel {

// One ordinary window of an app.
struct AppWindow {
    quint64 id = 0;
    QString title;
    QRect frame;         // the outer frame (decorations included), screen pixels from the top-left
    bool hidden = false; // minimised, or on another workspace
    bool operator==(const AppWindow &) const = default;
};

// An app the user sees: a process with at least one ordinary window.
struct RunningApp {
    qint32 pid = 0;
    QString name;  // its desktop file's name, else its window class; may be empty
    QString appId; // its desktop-file id when one is installed, else its window class; may be empty
    bool installed = false; // appId names an installed desktop file (it can be launched again)
    bool active = false;    // owns the active window
    QList<AppWindow> windows; // its ordinary windows, front to back
    // Shown nowhere: every window minimised or on another workspace.
    [[nodiscard]] bool hidden() const
    {
        for (const AppWindow &window : windows)
            if (!window.hidden)
                return false;
        return !windows.isEmpty();
    }
    bool operator==(const RunningApp &) const = default;
};

// Acting on the desktop's apps and windows through the window manager: listing, closing,
// minimising, bringing forward, placing, and showing the desktop. Requests are asked of the
// window manager and not waited for; read again to see what came of them.
class WindowControl
{
public:
    virtual ~WindowControl() = default;

    // Why windows can't be reached in this session (a Wayland session, no X display); empty
    // when they can. Every other call does nothing while this is not empty.
    [[nodiscard]] virtual QString unavailable() = 0;

    // The apps with ordinary windows, in the order their first window appeared.
    [[nodiscard]] virtual QList<RunningApp> runningApps() = 0;

    // Asks each ordinary window of the process to close, as its close button would (the app
    // may ask to save, or refuse). False when it has none.
    virtual bool closeWindows(qint32 pid) = 0;
    // Minimises each ordinary window of the process. False when it has none.
    virtual bool hide(qint32 pid) = 0;
    // Brings the process's front window forward (restoring it when minimised) and focuses it.
    virtual bool activate(qint32 pid) = 0;

    // Moves and resizes a window so that its outer frame is `frame`; the app may round the size
    // (terminals keep whole character cells).
    virtual bool setFrame(quint64 window, const QRect &frame) = 0;
    // The window's outer frame now; none when it is gone.
    [[nodiscard]] virtual std::optional<QRect> frame(quint64 window) = 0;

    // The screen without panels and docks; empty when there is no screen.
    [[nodiscard]] virtual QRect workArea() = 0;

    // Hides every window to show the desktop, or brings them back.
    virtual bool setShowingDesktop(bool show) = 0;
};

} // namespace mivel
