#include "platform/x11screencapture.h"

#include "platform/x11connection.h"

#include <QPainter>

#include <cstdlib>
#include <cstring>

namespace mivel {
namespace {

// The root window's visual, to know how its pixels are laid out.
const xcb_visualtype_t *rootVisual(xcb_connection_t *c, xcb_window_t root)
{
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(c)); screens.rem; xcb_screen_next(&screens)) {
        if (screens.data->root != root)
            continue;
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem; xcb_depth_next(&depths))
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals))
                if (visuals.data->visual_id == screens.data->root_visual)
                    return visuals.data;
    }
    return nullptr;
}

int bitsPerPixel(xcb_connection_t *c, int depth)
{
    for (auto formats = xcb_setup_pixmap_formats_iterator(xcb_get_setup(c)); formats.rem; xcb_format_next(&formats))
        if (formats.data->depth == depth)
            return formats.data->bits_per_pixel;
    return 0;
}

} // namespace

X11ScreenCapture::X11ScreenCapture(QByteArray display)
    : m_display(std::move(display))
{
}

bool X11ScreenCapture::allowed()
{
    // On X11 every client may read the screen; without an X display (a Wayland session) this
    // reader can't.
    return X11Connection::open(m_display) != nullptr;
}

std::expected<QImage, QString> X11ScreenCapture::capture(QRect area, QList<QRect> leaveOut)
{
    auto x = X11Connection::open(m_display);
    if (!x)
        return std::unexpected(QStringLiteral("there is no X display to capture"));
    xcb_connection_t *c = x->get();

    auto *geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, x->root()), nullptr);
    if (!geometry)
        return std::unexpected(QStringLiteral("the X server didn't say how big the screen is"));
    const QRect screen(0, 0, geometry->width, geometry->height);
    std::free(geometry);
    const QRect wanted = area.intersected(screen);
    if (wanted.isEmpty())
        return std::unexpected(QStringLiteral("the area to capture is off the screen"));

    xcb_generic_error_t *error = nullptr;
    auto *reply = xcb_get_image_reply(c,
                                      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, x->root(), qint16(wanted.x()),
                                                    qint16(wanted.y()), quint16(wanted.width()),
                                                    quint16(wanted.height()), ~0u),
                                      &error);
    if (!reply) {
        const int code = error ? error->error_code : 0;
        std::free(error);
        return std::unexpected(QStringLiteral("the X server refused to read the screen (error %1)").arg(code));
    }
    const xcb_visualtype_t *visual = rootVisual(c, x->root());
    const int bits = bitsPerPixel(c, reply->depth);
    const bool leastFirst = xcb_get_setup(c)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    if (!visual || bits != 32 || !leastFirst || visual->red_mask != 0xff0000 || visual->green_mask != 0xff00
        || visual->blue_mask != 0xff) {
        std::free(reply);
        return std::unexpected(QStringLiteral("the screen's pixel format isn't one this app reads"));
    }
    const int bytesPerLine = wanted.width() * 4;
    if (xcb_get_image_data_length(reply) < bytesPerLine * wanted.height()) {
        std::free(reply);
        return std::unexpected(QStringLiteral("the X server sent a short picture"));
    }
    QImage image(wanted.size(), QImage::Format_RGB32);
    const uint8_t *data = xcb_get_image_data(reply);
    for (int y = 0; y < wanted.height(); ++y)
        std::memcpy(image.scanLine(y), data + qsizetype(y) * bytesPerLine, size_t(bytesPerLine));
    std::free(reply);

    if (!leaveOut.isEmpty()) {
        QPainter painter(&image);
        for (const QRect &rect : std::as_const(leaveOut))
            painter.fillRect(rect.translated(-wanted.topLeft()), QColor::fromRgb(kLeftOutColour));
    }
    return image;
}

} // namespace mivel
