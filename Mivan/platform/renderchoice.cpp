#include "platform/renderchoice.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSet>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace mivel {

namespace {

// Kernel drivers of cards that are not a GPU of this machine: virtual machines' cards, the
// kernel's software and virtual devices, USB display adapters. GL through them is Mesa's
// software rasteriser (virtio's host GL is not counted on).
bool virtualCard(const QString &driver)
{
    static const QSet<QString> names{
        QStringLiteral("vgem"),        QStringLiteral("vkms"),       QStringLiteral("virtio_gpu"),
        QStringLiteral("virtio-gpu"),  QStringLiteral("vmwgfx"),     QStringLiteral("qxl"),
        QStringLiteral("bochs"),       QStringLiteral("bochs-drm"),  QStringLiteral("cirrus"),
        QStringLiteral("cirrus-qemu"), QStringLiteral("simpledrm"),  QStringLiteral("hyperv_drm"),
        QStringLiteral("vboxvideo"),   QStringLiteral("udl"),        QStringLiteral("gm12u320"),
        QStringLiteral("xen-drm-front")};
    return names.contains(driver);
}

// Mesa told to draw in software.
bool mesaInSoftware(const GraphicsProbe &probe)
{
    const QByteArray always = probe.variable("LIBGL_ALWAYS_SOFTWARE").trimmed().toLower();
    if (!always.isEmpty() && always != "0" && always != "false")
        return true;
    static const QList<QByteArray> software{"llvmpipe", "softpipe", "swr", "swrast", "kms_swrast"};
    return software.contains(probe.variable("GALLIUM_DRIVER").trimmed().toLower())
        || software.contains(probe.variable("MESA_LOADER_DRIVER_OVERRIDE").trimmed().toLower());
}

} // namespace

Renderer chooseRenderer(const GraphicsProbe &probe)
{
    if (!probe.variable("QT_QUICK_BACKEND").isEmpty() || !probe.variable("QSG_RHI_BACKEND").isEmpty())
        return Renderer::AsSet;
    static const QStringList undrawn{QStringLiteral("offscreen"), QStringLiteral("minimal"), QStringLiteral("vnc"),
                                     QStringLiteral("linuxfb")};
    if (undrawn.contains(probe.platform()))
        return Renderer::Software;
    if (mesaInSoftware(probe) || !probe.directRendering())
        return Renderer::Software;
    const QStringList drivers = probe.renderDrivers();
    for (const QString &driver : drivers)
        if (!driver.isEmpty() && !virtualCard(driver))
            return Renderer::Gpu;
    return Renderer::Software;
}

QString rendererName(Renderer renderer)
{
    switch (renderer) {
    case Renderer::AsSet:
        return QStringLiteral("as set");
    case Renderer::Software:
        return QStringLiteral("software");
    case Renderer::Gpu:
        return QStringLiteral("gpu");
    }
    return {};
}

MachineGraphicsProbe::MachineGraphicsProbe(QString drmFolder)
    : m_drmFolder(std::move(drmFolder))
{
}

QStringList MachineGraphicsProbe::renderDrivers() const
{
    QStringList drivers;
    const QDir folder(m_drmFolder);
    const QStringList nodes = folder.entryList({QStringLiteral("renderD*")}, QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &node : nodes) {
        // device/driver links to the driver's folder, named as the driver is.
        const QString target = QFileInfo(folder.filePath(node + QStringLiteral("/device/driver"))).symLinkTarget();
        if (!target.isEmpty())
            drivers << QFileInfo(target).fileName();
    }
    return drivers;
}

bool MachineGraphicsProbe::directRendering() const
{
    if (platform() != QLatin1String("xcb"))
        return true;
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const char *const extensions[] = {"DRI3", "DRI2"};
    xcb_query_extension_cookie_t cookies[2];
    for (int i = 0; i < 2; ++i)
        cookies[i] = xcb_query_extension(connection, uint16_t(std::strlen(extensions[i])), extensions[i]);
    bool present = false;
    for (const xcb_query_extension_cookie_t &cookie : cookies) {
        xcb_query_extension_reply_t *reply = xcb_query_extension_reply(connection, cookie, nullptr);
        present = present || (reply && reply->present);
        std::free(reply);
    }
    return present;
}

QString MachineGraphicsProbe::platform() const
{
    return qGuiApp ? QGuiApplication::platformName() : QString();
}

QByteArray MachineGraphicsProbe::variable(const char *name) const
{
    return qgetenv(name);
}

} // namespace mivel
