#include "platform/x11frontwindow.h"

#include <QtEndian>

#include <xcb/res.h>

#include <cstdlib>
#include <cstring>

namespace mivel {

std::unique_ptr<X11FrontWindow> X11FrontWindow::open(const QByteArray &display)
{
    auto x = X11Connection::open(display);
    if (!x)
        return nullptr;
    return std::unique_ptr<X11FrontWindow>(new X11FrontWindow(std::move(x)));
}

X11FrontWindow::X11FrontWindow(std::unique_ptr<X11Connection> connection)
    : m_x(std::move(connection))
{
}

QString X11FrontWindow::text(xcb_window_t window, const char *name)
{
    auto value = m_x->property(window, m_x->atom(name), 4096);
    if (!value || value->format != 8)
        return {};
    QByteArray bytes = value->data;
    if (const int nul = bytes.indexOf('\0'); nul >= 0)
        bytes.truncate(nul);
    // STRING is Latin-1 by the ICCCM; UTF8_STRING and toolkit-specific types are UTF-8.
    return value->type == XCB_ATOM_STRING ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
}

std::optional<FrontWindow> X11FrontWindow::activeWindow()
{
    if (m_x->hasError())
        return std::nullopt;
    auto active = m_x->property(m_x->root(), m_x->atom("_NET_ACTIVE_WINDOW"), 4);
    if (!active || active->format != 32 || active->data.size() < 4)
        return std::nullopt;
    xcb_window_t window = 0;
    std::memcpy(&window, active->data.constData(), 4);
    if (window == XCB_WINDOW_NONE)
        return std::nullopt;

    FrontWindow front;
    front.windowId = window;
    front.pid = m_x->processOf(window);
    front.title = text(window, "_NET_WM_NAME");
    if (front.title.isEmpty())
        front.title = text(window, "WM_NAME");
    if (auto wmClass = m_x->property(window, XCB_ATOM_WM_CLASS, 1024); wmClass && wmClass->format == 8) {
        const QList<QByteArray> parts = wmClass->data.split('\0');
        front.classInstance = parts.value(0).isEmpty() ? QString() : QString::fromLatin1(parts.value(0));
        front.className = parts.value(1).isEmpty() ? QString() : QString::fromLatin1(parts.value(1));
    }
    front.applicationId = text(window, "_GTK_APPLICATION_ID");
    if (front.applicationId.isEmpty()) {
        front.applicationId = text(window, "_KDE_NET_WM_DESKTOP_FILE");
        if (front.applicationId.endsWith(QLatin1String(".desktop")))
            front.applicationId.chop(8);
    }
    return front;
}

QImage X11FrontWindow::windowIcon(quint64 windowId, int size)
{
    // _NET_WM_ICON: width, height, then width*height ARGB values, repeated per size.
    auto icon = m_x->property(xcb_window_t(windowId), m_x->atom("_NET_WM_ICON"), 4 * 1024 * 1024);
    if (!icon || icon->format != 32)
        return {};
    const auto *words = reinterpret_cast<const quint32 *>(icon->data.constData());
    const qsizetype count = icon->data.size() / 4;
    QImage best;
    for (qsizetype i = 0; i + 2 <= count;) {
        const quint32 w = words[i];
        const quint32 h = words[i + 1];
        if (w == 0 || h == 0 || w > 1024 || h > 1024 || qsizetype(w) * h > count - i - 2)
            break;
        const bool better = best.isNull() || (best.width() < size ? int(w) > best.width() : (int(w) >= size && int(w) < best.width()));
        if (better) {
            QImage image(int(w), int(h), QImage::Format_ARGB32);
            for (quint32 y = 0; y < h; ++y)
                std::memcpy(image.scanLine(int(y)), words + i + 2 + qsizetype(y) * w, w * 4);
            best = image;
        }
        i += 2 + qsizetype(w) * h;
    }
    return best;
}

} // namespace mivel
