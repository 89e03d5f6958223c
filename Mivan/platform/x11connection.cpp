#include "platform/x11connection.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <xcb/res.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace mivel {
namespace {
Q_LOGGING_CATEGORY(lcX11, "mivel.platform.x11")
}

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
    QObject::disconnect(m_beforeSleep);
    m_notifier.reset();
    xcb_disconnect(m_connection);
}

X11Connection::Listening::Listening(X11Connection *connection, quint64 id)
    : m_connection(connection)
    , m_id(id)
{
}

X11Connection::Listening::Listening(Listening &&other) noexcept
    : m_connection(std::exchange(other.m_connection, nullptr))
    , m_id(std::exchange(other.m_id, 0))
{
}

X11Connection::Listening &X11Connection::Listening::operator=(Listening &&other) noexcept
{
    if (this != &other) {
        if (m_connection)
            m_connection->stopListening(m_id);
        m_connection = std::exchange(other.m_connection, nullptr);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

X11Connection::Listening::~Listening()
{
    if (m_connection)
        m_connection->stopListening(m_id);
}

X11Connection::Listening X11Connection::listen(EventListener listener)
{
    const quint64 id = m_nextListener++;
    m_listeners.emplace(id, std::move(listener));
    if (!m_notifier && QCoreApplication::instance()) {
        m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { dispatchPending(); });
        // A round trip (a property read) may have read events off the socket already; they
        // would wait in xcb's queue until the next byte arrives. Hand them out before sleeping.
        if (QAbstractEventDispatcher *loop = QAbstractEventDispatcher::instance())
            m_beforeSleep = QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, m_notifier.get(), [this] {
                if (!m_dispatching)
                    dispatch(false);
            });
    }
    return Listening(this, id);
}

void X11Connection::stopListening(quint64 id)
{
    m_listeners.erase(id);
}

void X11Connection::selectEvents(xcb_window_t window, quint32 mask)
{
    quint32 &selected = m_selected[window];
    if ((selected | mask) == selected && selected != 0)
        return;
    selected |= mask;
    const uint32_t values[] = {selected};
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, values);
    xcb_flush(m_connection);
}

void X11Connection::dispatchPending()
{
    dispatch(true);
}

void X11Connection::dispatch(bool readSocket)
{
    m_dispatching = true;
    for (;;) {
        xcb_generic_event_t *event = readSocket ? xcb_poll_for_event(m_connection) : xcb_poll_for_queued_event(m_connection);
        if (!event)
            break;
        // Listeners may add or drop listeners: hand the event to those present when it came.
        std::vector<quint64> ids;
        ids.reserve(m_listeners.size());
        for (const auto &[id, listener] : m_listeners)
            ids.push_back(id);
        for (quint64 id : ids) {
            auto it = m_listeners.find(id);
            if (it == m_listeners.end())
                continue;
            const EventListener listener = it->second; // a listener may drop itself while it runs
            listener(*event);
        }
        std::free(event);
    }
    m_dispatching = false;
    if (m_notifier && m_notifier->isEnabled() && hasError()) {
        qCInfo(lcX11) << "lost the X display; its events stop";
        m_notifier->setEnabled(false);
    }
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

qint32 X11Connection::processOf(xcb_window_t window)
{
    if (auto pid = property(window, atom("_NET_WM_PID"), 4); pid && pid->format == 32 && pid->data.size() >= 4) {
        quint32 value = 0;
        std::memcpy(&value, pid->data.constData(), 4);
        if (value > 0 && value < 0x7fffffff)
            return qint32(value);
    }
    return ownerOf(window);
}

qint32 X11Connection::ownerOf(xcb_window_t window)
{
    const xcb_res_client_id_spec_t query{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    auto *reply = xcb_res_query_client_ids_reply(m_connection, xcb_res_query_client_ids(m_connection, 1, &query), nullptr);
    if (!reply)
        return 0;
    qint32 pid = 0;
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply); it.rem > 0; xcb_res_client_id_value_next(&it)) {
        // A value starts with the id query it answers (client and mask).
        const auto *answered = reinterpret_cast<const xcb_res_client_id_spec_t *>(it.data);
        if ((answered->mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && xcb_res_client_id_value_value_length(it.data) >= 1) {
            pid = qint32(*xcb_res_client_id_value_value(it.data));
            break;
        }
    }
    std::free(reply);
    return pid;
}

} // namespace mivel
