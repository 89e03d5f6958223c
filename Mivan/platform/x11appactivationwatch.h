#pragma once

#include "platform/appactivationwatch.h"
#include "platform/x11connection.h"

namespace mivel {

// The X11 watch: PropertyNotify of _NET_ACTIVE_WINDOW on the root window, heard through the
// connection's shared event dispatch (the connection the front-window reader reads with). A
// change to the same window id is not reported again. Without a window manager that keeps
// _NET_ACTIVE_WINDOW nothing is reported.
class X11AppActivationWatch final : public AppActivationWatch
{
    Q_OBJECT
public:
    // `connection` must outlive the watch.
    explicit X11AppActivationWatch(X11Connection &connection, QObject *parent = nullptr);

private:
    void handle(const xcb_generic_event_t &event);
    [[nodiscard]] quint32 activeWindow();

    X11Connection &m_x;
    xcb_atom_t m_activeAtom = XCB_ATOM_NONE;
    quint32 m_last = 0;
    X11Connection::Listening m_listening;
};

} // namespace mivel
