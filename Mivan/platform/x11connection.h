#pragma once

#include <QByteArray>
#include <QHash>
#include <QtGlobal>

#include <memory>
#include <optional>

#include <xcb/xcb.h>

namespace mivel {

// An X display connection of our own, apart from the one the GUI toolkit may hold, so that
// grabs and property reads work the same under any Qt platform plugin.
class X11Connection
{
public:
    // Opens `display` (empty: $DISPLAY); none when there is no X display.
    [[nodiscard]] static std::unique_ptr<X11Connection> open(const QByteArray &display = {});
    ~X11Connection();
    X11Connection(const X11Connection &) = delete;
    X11Connection &operator=(const X11Connection &) = delete;

    [[nodiscard]] xcb_connection_t *get() const { return m_connection; }
    [[nodiscard]] xcb_window_t root() const { return m_root; }
    [[nodiscard]] bool hasError() const { return xcb_connection_has_error(m_connection) != 0; }

    // The atom of `name`, cached; XCB_ATOM_NONE when the server fails to answer.
    [[nodiscard]] xcb_atom_t atom(const char *name);

    struct Property {
        xcb_atom_t type = XCB_ATOM_NONE;
        int format = 0; // 8, 16 or 32
        QByteArray data;
    };
    // A window property of any type, up to `maxBytes`; none when absent or unreadable.
    [[nodiscard]] std::optional<Property> property(xcb_window_t window, xcb_atom_t name,
                                                   quint32 maxBytes = 64 * 1024);

    // The process that owns `window`: its _NET_WM_PID, or else the local process whose
    // connection created it (the X resource extension); 0 when neither is known.
    [[nodiscard]] qint32 processOf(xcb_window_t window);
    // The local process whose connection created `window`, from the X resource extension.
    [[nodiscard]] qint32 ownerOf(xcb_window_t window);

private:
    X11Connection(xcb_connection_t *connection, xcb_window_t root);

    xcb_connection_t *m_connection;
    xcb_window_t m_root;
    QHash<QByteArray, xcb_atom_t> m_atoms;
};

} // namespace mivel
