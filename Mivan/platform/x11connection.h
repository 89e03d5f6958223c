#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QtGlobal>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <xcb/xcb.h>

class QSocketNotifier;

namespace mivel {

// An X display connection of our own, apart from the one the GUI toolkit may hold, so that
// grabs and property reads work the same under any Qt platform plugin.
//
// Its events are shared: every reader of the connection that wants events adds a listener, and
// one notifier on the connection's socket hands each event to all of them (one connection, many
// listeners). Events that a round trip read off the socket early are handed out before the event
// loop sleeps. The event side is main-thread only, like the atom cache.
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

    using EventListener = std::function<void(const xcb_generic_event_t &event)>;

    // Hears every event of this connection until the returned listening is dropped. The
    // listening must not outlive the connection.
    class Listening
    {
    public:
        Listening() = default;
        Listening(Listening &&other) noexcept;
        Listening &operator=(Listening &&other) noexcept;
        Listening(const Listening &) = delete;
        Listening &operator=(const Listening &) = delete;
        ~Listening();

    private:
        friend class X11Connection;
        Listening(X11Connection *connection, quint64 id);
        X11Connection *m_connection = nullptr;
        quint64 m_id = 0;
    };
    [[nodiscard]] Listening listen(EventListener listener);

    // Asks the server for the events of `mask` on `window`, in addition to those asked before
    // on this connection (the masks of every reader are kept together, none drops another's).
    void selectEvents(xcb_window_t window, quint32 mask);

    // Hands every event already received to the listeners (the socket notifier calls it; so can
    // a test that wants the events now).
    void dispatchPending();

private:
    X11Connection(xcb_connection_t *connection, xcb_window_t root);
    void stopListening(quint64 id);
    void dispatch(bool readSocket);

    xcb_connection_t *m_connection;
    xcb_window_t m_root;
    QHash<QByteArray, xcb_atom_t> m_atoms;

    std::map<quint64, EventListener> m_listeners;
    quint64 m_nextListener = 1;
    QHash<xcb_window_t, quint32> m_selected;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QMetaObject::Connection m_beforeSleep;
    bool m_dispatching = false;
};

// Frees an xcb reply when it goes out of scope.
template<class T>
struct XcbReply {
    T *value = nullptr;
    explicit XcbReply(T *v)
        : value(v)
    {
    }
    ~XcbReply() { std::free(value); }
    XcbReply(const XcbReply &) = delete;
    XcbReply &operator=(const XcbReply &) = delete;
    T *operator->() const { return value; }
    explicit operator bool() const { return value != nullptr; }
};

// The 32-bit items of a property (window ids, atoms, cardinals); empty for another format.
inline QList<quint32> propertyWords(const std::optional<X11Connection::Property> &property)
{
    QList<quint32> list;
    if (!property || property->format != 32)
        return list;
    const qsizetype count = property->data.size() / 4;
    list.resize(count);
    if (count > 0)
        std::memcpy(list.data(), property->data.constData(), size_t(count) * 4);
    return list;
}

} // namespace mivel
