#include "platform/displaycheck.h"

#include <QByteArray>

#include <xcb/xcb.h>

namespace mivel {

bool displayAvailable()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal") || platform.startsWith("vnc"))
        return true;
    const bool wayland = platform.startsWith("wayland") || (platform.isEmpty() && qEnvironmentVariableIsSet("WAYLAND_DISPLAY"));
    if (wayland)
        return qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    if (!qEnvironmentVariableIsSet("DISPLAY"))
        return false;
    // The X server must answer: a DISPLAY naming a server that is gone makes Qt abort.
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool answered = connection && xcb_connection_has_error(connection) == 0;
    if (connection)
        xcb_disconnect(connection);
    return answered;
}

QString noDisplayMessage()
{
    return QStringLiteral("Mivel needs a graphical desktop session: run it from your desktop, or set DISPLAY "
                          "(for example under Xvfb: xvfb-run mivel).\n");
}

} // namespace mivel
