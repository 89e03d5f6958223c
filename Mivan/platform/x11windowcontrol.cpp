#include "platform/x11windowcontrol.h"

#include "platform/desktopentries.h"
#include "platform/x11connection.h"
#include "platform/x11desktopwindows.h"

#include <QHash>

#include <cstdlib>
#include <cstring>

namespace mivel {
namespace {

constexpr quint32 kAllDesktops = 0xFFFFFFFF;
constexpr quint32 kFromPager = 2; // the user's own request, which window managers honour
constexpr quint32 kIconicState = 3;
constexpr quint32 kStateRemove = 0;

} // namespace

QString X11WindowControl::waylandReason()
{
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
        || qEnvironmentVariable("XDG_SESSION_TYPE").compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("This is a Wayland session, where Mivel can't see or move other apps' windows; "
                              "it can in an X11 session.");
    return {};
}

X11WindowControl::X11WindowControl(DesktopEntries *entries, const QByteArray &display)
    : m_entries(entries)
    , m_unavailable(waylandReason())
{
    if (!m_unavailable.isEmpty())
        return;
    m_list = X11DesktopWindows::open(entries, display);
    m_x = X11Connection::open(display);
    if (!m_list || !m_x) {
        m_list.reset();
        m_x.reset();
        m_unavailable = QStringLiteral("Mivel can't reach the X display, so it can't see other apps' windows.");
    }
}

X11WindowControl::~X11WindowControl() = default;

QString X11WindowControl::unavailable()
{
    if (m_unavailable.isEmpty() && m_x && m_x->hasError())
        return QStringLiteral("Mivel lost its connection to the X display, so it can't reach other apps' windows.");
    return m_unavailable;
}

QList<RunningApp> X11WindowControl::runningApps()
{
    if (!unavailable().isEmpty())
        return {};
    const QList<DesktopApp> apps = m_list->runningApps();
    const QList<DesktopWindow> windows = m_list->windows(); // front to back
    const std::optional<qint32> front = m_list->frontmostPid();
    QList<RunningApp> list;
    for (const DesktopApp &app : apps) {
        if (!app.regular)
            continue;
        RunningApp running;
        running.pid = app.pid;
        running.name = app.name;
        running.appId = app.appId;
        running.installed = m_entries && !app.appId.isEmpty() && m_entries->byId(app.appId).has_value();
        running.active = front && *front == app.pid;
        for (const DesktopWindow &window : windows) {
            if (window.pid != app.pid || !window.normal)
                continue;
            AppWindow entry;
            entry.id = window.id;
            entry.title = window.title;
            entry.hidden = !window.onScreen;
            {
                QMutexLocker locker(&m_lock);
                entry.frame = frameLocked(window.id).value_or(window.frame);
            }
            running.windows << entry;
        }
        if (!running.windows.isEmpty())
            list << running;
    }
    return list;
}

QList<quint64> X11WindowControl::windowsOf(qint32 pid)
{
    QList<quint64> ids;
    if (!m_list)
        return ids;
    for (const DesktopWindow &window : m_list->windows())
        if (window.pid == pid && window.normal)
            ids << window.id;
    return ids;
}

bool X11WindowControl::hasWindowManager()
{
    return !propertyWords(m_x->property(m_x->root(), m_x->atom("_NET_SUPPORTING_WM_CHECK"), 4)).isEmpty();
}

void X11WindowControl::sendToRoot(quint64 window, const char *type, const quint32 (&data)[5])
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window);
    event.type = m_x->atom(type);
    for (int i = 0; i < 5; ++i)
        event.data.data32[i] = data[i];
    xcb_send_event(m_x->get(), 0, m_x->root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
}

bool X11WindowControl::closeWindows(qint32 pid)
{
    if (!unavailable().isEmpty())
        return false;
    const QList<quint64> ids = windowsOf(pid);
    if (ids.isEmpty())
        return false;
    QMutexLocker locker(&m_lock);
    for (quint64 id : ids)
        sendToRoot(id, "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, kFromPager, 0, 0, 0});
    xcb_flush(m_x->get());
    return true;
}

bool X11WindowControl::hide(qint32 pid)
{
    if (!unavailable().isEmpty())
        return false;
    const QList<quint64> ids = windowsOf(pid);
    if (ids.isEmpty())
        return false;
    QMutexLocker locker(&m_lock);
    // ICCCM's iconify request; the window manager marks the window _NET_WM_STATE_HIDDEN.
    for (quint64 id : ids)
        sendToRoot(id, "WM_CHANGE_STATE", {kIconicState, 0, 0, 0, 0});
    xcb_flush(m_x->get());
    return true;
}

bool X11WindowControl::activate(qint32 pid)
{
    if (!unavailable().isEmpty())
        return false;
    const QList<quint64> ids = windowsOf(pid);
    if (ids.isEmpty())
        return false;
    QMutexLocker locker(&m_lock);
    xcb_connection_t *c = m_x->get();
    if (hasWindowManager()) {
        sendToRoot(ids.first(), "_NET_ACTIVE_WINDOW", {kFromPager, XCB_CURRENT_TIME, 0, 0, 0});
    } else {
        xcb_map_window(c, xcb_window_t(ids.first()));
        const quint32 above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, xcb_window_t(ids.first()), XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
    xcb_flush(c);
    return true;
}

std::optional<QRect> X11WindowControl::frameLocked(quint64 window)
{
    xcb_connection_t *c = m_x->get();
    const auto id = xcb_window_t(window);
    auto geometryCookie = xcb_get_geometry(c, id);
    auto originCookie = xcb_translate_coordinates(c, id, m_x->root(), 0, 0);
    XcbReply geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr));
    XcbReply origin(xcb_translate_coordinates_reply(c, originCookie, nullptr));
    if (!geometry || !origin)
        return std::nullopt;
    QRect rect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    const QList<quint32> extents = propertyWords(m_x->property(id, m_x->atom("_NET_FRAME_EXTENTS"), 16));
    if (extents.size() == 4) // left, right, top, bottom
        rect.adjust(-qint32(extents[0]), -qint32(extents[2]), qint32(extents[1]), qint32(extents[3]));
    return rect;
}

std::optional<QRect> X11WindowControl::frame(quint64 window)
{
    if (!unavailable().isEmpty())
        return std::nullopt;
    QMutexLocker locker(&m_lock);
    return frameLocked(window);
}

bool X11WindowControl::setFrame(quint64 window, const QRect &frame)
{
    if (!unavailable().isEmpty() || frame.isEmpty())
        return false;
    QMutexLocker locker(&m_lock);
    xcb_connection_t *c = m_x->get();
    const auto id = xcb_window_t(window);
    const QList<quint32> extents = propertyWords(m_x->property(id, m_x->atom("_NET_FRAME_EXTENTS"), 16));
    qint32 left = 0, right = 0, top = 0, bottom = 0;
    if (extents.size() == 4) {
        left = qint32(extents[0]);
        right = qint32(extents[1]);
        top = qint32(extents[2]);
        bottom = qint32(extents[3]);
    }
    const quint32 width = quint32(qMax(1, frame.width() - left - right));
    const quint32 height = quint32(qMax(1, frame.height() - top - bottom));
    if (hasWindowManager()) {
        // A maximised window keeps its place; leave that state first.
        sendToRoot(window, "_NET_WM_STATE",
                   {kStateRemove, m_x->atom("_NET_WM_STATE_MAXIMIZED_VERT"), m_x->atom("_NET_WM_STATE_MAXIMIZED_HORZ"),
                    kFromPager, 0});
        // North-west gravity: x and y place the outer frame's corner; x, y, width and height
        // given; from a pager.
        const quint32 flags = XCB_GRAVITY_NORTH_WEST | (1u << 8) | (1u << 9) | (1u << 10) | (1u << 11) | (kFromPager << 12);
        sendToRoot(window, "_NET_MOVERESIZE_WINDOW",
                   {flags, quint32(frame.x()), quint32(frame.y()), width, height});
    } else {
        const quint32 values[] = {quint32(frame.x() + left), quint32(frame.y() + top), width, height};
        xcb_configure_window(c, id,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                             values);
    }
    xcb_flush(c);
    return true;
}

QRect X11WindowControl::workArea()
{
    if (!unavailable().isEmpty())
        return {};
    QMutexLocker locker(&m_lock);
    const QList<quint32> area = propertyWords(m_x->property(m_x->root(), m_x->atom("_NET_WORKAREA"), 4096));
    const QList<quint32> current = propertyWords(m_x->property(m_x->root(), m_x->atom("_NET_CURRENT_DESKTOP"), 4));
    qsizetype desktop = current.isEmpty() || current.first() == kAllDesktops ? 0 : qsizetype(current.first());
    if (area.size() < (desktop + 1) * 4)
        desktop = 0;
    if (area.size() >= 4) {
        const QRect rect(qint32(area[desktop * 4]), qint32(area[desktop * 4 + 1]), qint32(area[desktop * 4 + 2]),
                         qint32(area[desktop * 4 + 3]));
        if (!rect.isEmpty())
            return rect;
    }
    xcb_connection_t *c = m_x->get();
    XcbReply geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, m_x->root()), nullptr));
    if (!geometry)
        return {};
    return QRect(0, 0, geometry->width, geometry->height);
}

bool X11WindowControl::setShowingDesktop(bool show)
{
    if (!unavailable().isEmpty())
        return false;
    QMutexLocker locker(&m_lock);
    if (!hasWindowManager())
        return false;
    sendToRoot(m_x->root(), "_NET_SHOWING_DESKTOP", {show ? 1u : 0u, 0, 0, 0, 0});
    xcb_flush(m_x->get());
    return true;
}

} // namespace mivel
