#pragma once

#include "platform/desktopwindows.h"
#include "platform/x11connection.h"

#include <QMutex>

#include <memory>

namespace mivel {

class DesktopEntries;

// DesktopWindows from the EWMH properties an X window manager keeps: _NET_CLIENT_LIST and
// _NET_CLIENT_LIST_STACKING on the root window list the windows, _NET_ACTIVE_WINDOW names the
// active one, and _NET_WM_PID, _NET_WM_WINDOW_TYPE and _NET_WM_STATE describe each. A window
// that doesn't name its process is looked up with the X resource extension, which also tells
// who owns the keyboard focus. Without a window manager the root window's mapped children
// stand in for the client list and activation sets the focus directly.
// Safe to call from any thread (one lock around the connection).
class X11DesktopWindows final : public DesktopWindows
{
public:
    // None when the X display can't be opened. `entries` (may be null) names the applications;
    // it must outlive this object.
    [[nodiscard]] static std::unique_ptr<X11DesktopWindows> open(DesktopEntries *entries,
                                                                 const QByteArray &display = {});

    QList<DesktopApp> runningApps() override;
    QList<DesktopWindow> windows() override;
    QRect screen() override;
    std::optional<qint32> frontmostPid() override;
    std::optional<qint32> keyboardFocusPid() override;
    std::optional<qint32> ownerAt(QPoint point) override;
    bool activate(qint32 pid) override;

private:
    X11DesktopWindows(std::unique_ptr<X11Connection> connection, DesktopEntries *entries);

    struct Client;
    [[nodiscard]] QList<xcb_window_t> clientList(bool stacking);
    [[nodiscard]] Client describe(xcb_window_t window);
    [[nodiscard]] QString text(xcb_window_t window, const char *name);
    [[nodiscard]] QList<xcb_atom_t> atoms(xcb_window_t window, const char *name);
    [[nodiscard]] bool hasWindowManager();

    QMutex m_lock; // guards everything below
    std::unique_ptr<X11Connection> m_x;
    DesktopEntries *m_entries;
};

} // namespace mivel
