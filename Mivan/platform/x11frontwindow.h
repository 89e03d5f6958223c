#pragma once

#include "platform/frontwindow.h"
#include "platform/x11connection.h"

#include <memory>

namespace mivel {

// The active window by the EWMH properties the window manager keeps on the root window
// (_NET_ACTIVE_WINDOW) and the ones each client keeps on its window (_NET_WM_PID, WM_CLASS,
// _NET_WM_NAME, _GTK_APPLICATION_ID, _KDE_NET_WM_DESKTOP_FILE, _NET_WM_ICON). When a client
// doesn't name its process, the X server's resource extension tells which local process owns
// the window. Without a window manager that keeps _NET_ACTIVE_WINDOW there is no answer.
// Reads are short round trips to the local X server.
class X11FrontWindow final : public FrontWindowSource
{
public:
    // None when the X display can't be opened.
    [[nodiscard]] static std::unique_ptr<X11FrontWindow> open(const QByteArray &display = {});

    std::optional<FrontWindow> activeWindow() override;
    QImage windowIcon(quint64 windowId, int size) override;

    // Its display connection, for other reads on the main thread (the compositing check).
    [[nodiscard]] X11Connection &connection() const { return *m_x; }

private:
    explicit X11FrontWindow(std::unique_ptr<X11Connection> connection);
    [[nodiscard]] QString text(xcb_window_t window, const char *name);

    std::unique_ptr<X11Connection> m_x;
};

} // namespace mivel
