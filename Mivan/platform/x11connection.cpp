#include "platform/x11connection.h"

#include <cstdlib>

namespace mivel {

std::unique_ptr<X11Connection> X11Connection::open(const QByteArray &display)
{
    if (display.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
        return nullptr;
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem > 0; ++i)
        xcb_screen_next(&it);
    if (it.rem == 0) {
        xcb_disconnect(c);
        return nullptr;
    }
    return std::unique_ptr<X11Connection>(new X11Connection(c, it.data->root));
}

X11Connection::X11Connection(xcb_connection_t *connection, xcb_window_t root)
    : m_connection(connection)
    , m_root(root)
{
}

X11Connection::~X11Connection()
{
    xcb_disconnect(m_connection);
}

xcb_atom_t X11Connection::atom(const char *name)
{
    const QByteArray key(name);
    if (auto it = m_atoms.constFind(key); it != m_atoms.constEnd())
        return *it;
    auto cookie = xcb_intern_atom(m_connection, 0, uint16_t(key.size()), key.constData());
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(m_connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    m_atoms.insert(key, atom);
    return atom;
}

std::optional<X11Connection::Property> X11Connection::property(xcb_window_t window, xcb_atom_t name,
                                                               quint32 maxBytes)
{
    if (name == XCB_ATOM_NONE)
        return std::nullopt;
    auto cookie = xcb_get_property(m_connection, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, (maxBytes + 3) / 4);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(m_connection, cookie, nullptr);
    if (!reply)
        return std::nullopt;
    std::optional<Property> result;
    if (reply->type != XCB_ATOM_NONE) {
        const int length = xcb_get_property_value_length(reply);
        result = Property{reply->type, reply->format,
                          QByteArray(static_cast<const char *>(xcb_get_property_value(reply)), length)};
    }
    std::free(reply);
    return result;
}

} // namespace mivel
