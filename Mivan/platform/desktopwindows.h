#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

namespace mivel {

// An application with windows on the desktop.
struct DesktopApp {
    qint32 pid = 0;
    QString name;         // its desktop file's name, else its window class; may be empty
    QString appId;        // its desktop-file id, else its window class instance; may be empty
    bool regular = false; // has an ordinary window (not only panels, docks or pop-ups)
    bool operator==(const DesktopApp &) const = default;
};

// A top-level window.
struct DesktopWindow {
    quint64 id = 0;
    qint32 pid = 0;
    QString title;
    QRect frame;           // its contents on the screen, in pixels
    bool normal = false;   // an ordinary window, not a panel, dock, menu or the desktop
    bool onScreen = false; // shown (mapped, not minimised, on the current desktop)
    bool operator==(const DesktopWindow &) const = default;
};

// The desktop's windows and applications, the window in front and the keyboard focus. Calls
// are short round trips to the window system; every answer may be empty when it can't say.
class DesktopWindows
{
public:
    virtual ~DesktopWindows() = default;

    // Applications with windows, in the window system's order (the order their windows appeared).
    [[nodiscard]] virtual QList<DesktopApp> runningApps() = 0;
    // Top-level windows, front to back.
    [[nodiscard]] virtual QList<DesktopWindow> windows() = 0;
    // The size of the screen; empty when there is none.
    [[nodiscard]] virtual QRect screen() = 0;

    // The process of the active window.
    [[nodiscard]] virtual std::optional<qint32> frontmostPid() = 0;
    // The process that receives typed keys now (the owner of the keyboard focus).
    [[nodiscard]] virtual std::optional<qint32> keyboardFocusPid() = 0;
    // The process whose window is topmost at `point` (screen pixels).
    [[nodiscard]] virtual std::optional<qint32> ownerAt(QPoint point) = 0;

    // Asks the window manager to bring the application's front window forward and focus it.
    // False when the application has no window to activate. Does not wait for it to happen.
    virtual bool activate(qint32 pid) = 0;
};

} // namespace mivel
