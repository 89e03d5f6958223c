#pragma once

#include "platform/windowcontrol.h"

#include <QByteArray>
#include <QMutex>

#include <memory>

namespace mivel {

class DesktopEntries;
class X11Connection;
class X11DesktopWindows;

// WindowControl through the EWMH requests an X window manager honours: _NET_CLOSE_WINDOW (the
// polite close), WM_CHANGE_STATE to IconicState (minimise), _NET_ACTIVE_WINDOW, _NET_WM_STATE
// (leaving the maximised state before a move), _NET_MOVERESIZE_WINDOW with _NET_FRAME_EXTENTS
// (outer frames), _NET_WORKAREA and _NET_SHOWING_DESKTOP. The window list comes from
// X11DesktopWindows. In a Wayland session, or without an X display, it says why and does nothing.
// Safe to call from any thread (one lock around the connection).
class X11WindowControl final : public WindowControl
{
public:
    // `entries` (may be null) names the apps; it must outlive this object.
    explicit X11WindowControl(DesktopEntries *entries, const QByteArray &display = {});
    ~X11WindowControl() override;

    QString unavailable() override;
    QList<RunningApp> runningApps() override;
    bool closeWindows(qint32 pid) override;
    bool hide(qint32 pid) override;
    bool activate(qint32 pid) override;
    bool setFrame(quint64 window, const QRect &frame) override;
    std::optional<QRect> frame(quint64 window) override;
    QRect workArea() override;
    bool setShowingDesktop(bool show) override;

    // Why windows can't be reached, from the session's environment alone: a Wayland session.
    [[nodiscard]] static QString waylandReason();

private:
    [[nodiscard]] QList<quint64> windowsOf(qint32 pid);
    [[nodiscard]] std::optional<QRect> frameLocked(quint64 window);
    [[nodiscard]] bool hasWindowManager();
    void sendToRoot(quint64 window, const char *type, const quint32 (&data)[5]);

    DesktopEntries *m_entries;
    QString m_unavailable;
    std::unique_ptr<X11DesktopWindows> m_list;
    QMutex m_lock; // guards m_x
    std::unique_ptr<X11Connection> m_x;
};

} // namespace mivel
