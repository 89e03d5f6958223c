#include "platform/x11desktopwindows.h"

#include "platform/desktopentries.h"

#include <QHash>

#include <xcb/res.h>

#include <cstdlib>
#include <cstring>

namespace mivel {
namespace {

constexpr quint32 kAllDesktops = 0xFFFFFFFF;

} // namespace

struct X11DesktopWindows::Client {
    xcb_window_t window = 0;
    qint32 pid = 0;
    QString title;
    QString classInstance;
    QString className;
    QString applicationId;
    QRect frame;
    bool viewable = false;
    bool normal = false;
    bool skipTaskbar = false;
    bool hidden = false;
    bool otherDesktop = false;
};

std::unique_ptr<X11DesktopWindows> X11DesktopWindows::open(DesktopEntries *entries, const QByteArray &display)
{
    auto x = X11Connection::open(display);
    if (!x)
        return nullptr;
    return std::unique_ptr<X11DesktopWindows>(new X11DesktopWindows(std::move(x), entries));
}

X11DesktopWindows::X11DesktopWindows(std::unique_ptr<X11Connection> connection, DesktopEntries *entries)
    : m_x(std::move(connection))
    , m_entries(entries)
{
}

QString X11DesktopWindows::text(xcb_window_t window, const char *name)
{
    auto value = m_x->property(window, m_x->atom(name), 4096);
    if (!value || value->format != 8)
        return {};
    QByteArray bytes = value->data;
    if (const int nul = bytes.indexOf('\0'); nul >= 0)
        bytes.truncate(nul);
    // STRING is Latin-1 by the ICCCM; UTF8_STRING and the toolkits' own types are UTF-8.
    return value->type == XCB_ATOM_STRING ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
}

QList<xcb_atom_t> X11DesktopWindows::atoms(xcb_window_t window, const char *name)
{
    QList<xcb_atom_t> list;
    for (quint32 word : propertyWords(m_x->property(window, m_x->atom(name), 1024)))
        list << xcb_atom_t(word);
    return list;
}

bool X11DesktopWindows::hasWindowManager()
{
    return !propertyWords(m_x->property(m_x->root(), m_x->atom("_NET_SUPPORTING_WM_CHECK"), 4)).isEmpty();
}

QList<xcb_window_t> X11DesktopWindows::clientList(bool stacking)
{
    QList<xcb_window_t> list;
    const char *name = stacking ? "_NET_CLIENT_LIST_STACKING" : "_NET_CLIENT_LIST";
    if (auto property = m_x->property(m_x->root(), m_x->atom(name), 64 * 1024)) {
        for (quint32 word : propertyWords(property))
            list << xcb_window_t(word);
        return list;
    }
    // No window manager: the root's children with a window class are the clients, bottom first.
    xcb_connection_t *c = m_x->get();
    XcbReply tree(xcb_query_tree_reply(c, xcb_query_tree(c, m_x->root()), nullptr));
    if (!tree)
        return list;
    const xcb_window_t *children = xcb_query_tree_children(tree.value);
    for (int i = 0; i < xcb_query_tree_children_length(tree.value); ++i)
        if (m_x->property(children[i], XCB_ATOM_WM_CLASS, 256))
            list << children[i];
    return list;
}

X11DesktopWindows::Client X11DesktopWindows::describe(xcb_window_t window)
{
    xcb_connection_t *c = m_x->get();
    Client client;
    client.window = window;
    // The three requests go out together; their answers are read after.
    auto attributesCookie = xcb_get_window_attributes(c, window);
    auto geometryCookie = xcb_get_geometry(c, window);
    auto originCookie = xcb_translate_coordinates(c, window, m_x->root(), 0, 0);
    XcbReply attributes(xcb_get_window_attributes_reply(c, attributesCookie, nullptr));
    XcbReply geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr));
    XcbReply origin(xcb_translate_coordinates_reply(c, originCookie, nullptr));
    client.viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    if (geometry && origin)
        client.frame = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);

    client.pid = m_x->processOf(window);
    client.title = text(window, "_NET_WM_NAME");
    if (client.title.isEmpty())
        client.title = text(window, "WM_NAME");
    if (auto wmClass = m_x->property(window, XCB_ATOM_WM_CLASS, 1024); wmClass && wmClass->format == 8) {
        const QList<QByteArray> parts = wmClass->data.split('\0');
        client.classInstance = QString::fromLatin1(parts.value(0));
        client.className = QString::fromLatin1(parts.value(1));
    }
    client.applicationId = text(window, "_GTK_APPLICATION_ID");
    if (client.applicationId.isEmpty()) {
        client.applicationId = text(window, "_KDE_NET_WM_DESKTOP_FILE");
        if (client.applicationId.endsWith(QLatin1String(".desktop")))
            client.applicationId.chop(8);
    }

    const QList<xcb_atom_t> types = atoms(window, "_NET_WM_WINDOW_TYPE");
    client.normal = types.isEmpty() || types.contains(m_x->atom("_NET_WM_WINDOW_TYPE_NORMAL"))
        || types.contains(m_x->atom("_NET_WM_WINDOW_TYPE_DIALOG"));
    const QList<xcb_atom_t> states = atoms(window, "_NET_WM_STATE");
    client.hidden = states.contains(m_x->atom("_NET_WM_STATE_HIDDEN"));
    client.skipTaskbar = states.contains(m_x->atom("_NET_WM_STATE_SKIP_TASKBAR"));
    const QList<quint32> desktop = propertyWords(m_x->property(window, m_x->atom("_NET_WM_DESKTOP"), 4));
    const QList<quint32> current = propertyWords(m_x->property(m_x->root(), m_x->atom("_NET_CURRENT_DESKTOP"), 4));
    client.otherDesktop = !desktop.isEmpty() && !current.isEmpty() && desktop.first() != kAllDesktops
        && desktop.first() != current.first();
    return client;
}

QList<DesktopApp> X11DesktopWindows::runningApps()
{
    QMutexLocker locker(&m_lock);
    if (m_x->hasError())
        return {};
    QList<DesktopApp> apps;
    QHash<qint32, qsizetype> byPid;
    for (xcb_window_t window : clientList(false)) {
        const Client client = describe(window);
        if (client.pid <= 0)
            continue;
        const bool regular = client.normal && !client.skipTaskbar;
        if (auto it = byPid.constFind(client.pid); it != byPid.constEnd()) {
            apps[*it].regular = apps[*it].regular || regular;
            continue;
        }
        std::optional<DesktopEntry> entry;
        if (m_entries) {
            if (!client.applicationId.isEmpty())
                entry = m_entries->byId(client.applicationId);
            if (!entry)
                entry = m_entries->byWindowClass(client.className, client.classInstance);
        }
        DesktopApp app;
        app.pid = client.pid;
        app.name = entry ? entry->name : !client.className.isEmpty() ? client.className : client.classInstance;
        app.appId = entry ? entry->id : !client.applicationId.isEmpty() ? client.applicationId : client.classInstance;
        app.regular = regular;
        byPid.insert(client.pid, apps.size());
        apps << app;
    }
    return apps;
}

QList<DesktopWindow> X11DesktopWindows::windows()
{
    QMutexLocker locker(&m_lock);
    if (m_x->hasError())
        return {};
    QList<DesktopWindow> list;
    const QList<xcb_window_t> stacking = clientList(true);
    for (auto it = stacking.crbegin(); it != stacking.crend(); ++it) {
        const Client client = describe(*it);
        DesktopWindow window;
        window.id = client.window;
        window.pid = client.pid;
        window.title = client.title;
        window.frame = client.frame;
        window.normal = client.normal;
        window.onScreen = client.viewable && !client.hidden && !client.otherDesktop;
        list << window;
    }
    return list;
}

QRect X11DesktopWindows::screen()
{
    QMutexLocker locker(&m_lock);
    xcb_connection_t *c = m_x->get();
    XcbReply geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, m_x->root()), nullptr));
    if (!geometry)
        return {};
    return QRect(0, 0, geometry->width, geometry->height);
}

std::optional<qint32> X11DesktopWindows::frontmostPid()
{
    {
        QMutexLocker locker(&m_lock);
        if (m_x->hasError())
            return std::nullopt;
        if (hasWindowManager()) {
            const QList<quint32> active = propertyWords(m_x->property(m_x->root(), m_x->atom("_NET_ACTIVE_WINDOW"), 4));
            if (active.isEmpty() || active.first() == XCB_WINDOW_NONE)
                return std::nullopt;
            const qint32 pid = m_x->processOf(xcb_window_t(active.first()));
            return pid > 0 ? std::optional(pid) : std::nullopt;
        }
    }
    return keyboardFocusPid();
}

std::optional<qint32> X11DesktopWindows::keyboardFocusPid()
{
    QMutexLocker locker(&m_lock);
    xcb_connection_t *c = m_x->get();
    XcbReply focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return std::nullopt;
    const qint32 pid = m_x->ownerOf(focus->focus);
    return pid > 0 ? std::optional(pid) : std::nullopt;
}

std::optional<qint32> X11DesktopWindows::ownerAt(QPoint point)
{
    for (const DesktopWindow &window : windows())
        if (window.onScreen && window.frame.contains(point))
            return window.pid > 0 ? std::optional(window.pid) : std::nullopt;
    return std::nullopt;
}

bool X11DesktopWindows::activate(qint32 pid)
{
    // The application's frontmost window that is on screen, else any of its ordinary windows.
    const QList<DesktopWindow> all = windows();
    std::optional<DesktopWindow> target;
    for (const DesktopWindow &window : all)
        if (window.pid == pid && window.normal && window.onScreen) {
            target = window;
            break;
        }
    if (!target)
        for (const DesktopWindow &window : all)
            if (window.pid == pid && window.normal) {
                target = window;
                break;
            }
    if (!target)
        return false;

    QMutexLocker locker(&m_lock);
    xcb_connection_t *c = m_x->get();
    const xcb_window_t window = xcb_window_t(target->id);
    if (hasWindowManager()) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = m_x->atom("_NET_ACTIVE_WINDOW");
        event.data.data32[0] = 2; // from a pager: the user's own request, which managers honour
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, m_x->root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
    } else {
        const quint32 above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    }
    xcb_flush(c);
    return true;
}

} // namespace mivel
