#include "platform/x11appactivationwatch.h"

#include <cstring>

namespace mivel {

X11AppActivationWatch::X11AppActivationWatch(X11Connection &connection, QObject *parent)
    : AppActivationWatch(parent)
    , m_x(connection)
    , m_activeAtom(connection.atom("_NET_ACTIVE_WINDOW"))
{
    m_last = activeWindow();
    m_x.selectEvents(m_x.root(), XCB_EVENT_MASK_PROPERTY_CHANGE);
    m_listening = m_x.listen([this](const xcb_generic_event_t &event) { handle(event); });
}

quint32 X11AppActivationWatch::activeWindow()
{
    const auto property = m_x.property(m_x.root(), m_activeAtom, 4);
    if (!property || property->format != 32 || property->data.size() < 4)
        return 0;
    quint32 window = 0;
    std::memcpy(&window, property->data.constData(), sizeof window);
    return window;
}

void X11AppActivationWatch::handle(const xcb_generic_event_t &event)
{
    if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY || m_activeAtom == XCB_ATOM_NONE)
        return;
    const auto &change = reinterpret_cast<const xcb_property_notify_event_t &>(event);
    if (change.window != m_x.root() || change.atom != m_activeAtom)
        return;
    // The window manager may write the same window again (a click inside the active window).
    const quint32 now = activeWindow();
    if (now == m_last)
        return;
    m_last = now;
    Q_EMIT activated();
}

} // namespace mivel
