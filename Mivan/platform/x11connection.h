#pragma once

#include <QByteArray>
#include <QHash>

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

private:
    X11Connection(xcb_connection_t *connection, xcb_window_t root);

    xcb_connection_t *m_connection;
    xcb_window_t m_root;
    QHash<QByteArray, xcb_atom_t> m_atoms;
};

} // namespace mivel
