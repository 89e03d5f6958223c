// Which renderer the windows get, from what a machine says without loading GL: its render nodes'
// drivers, its display and the variables that steer Qt Quick and Mesa; and the render nodes read
// from a folder laid out as the kernel's /sys/class/drm.
#include "platform/renderchoice.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

struct FakeProbe : GraphicsProbe
{
    QStringList drivers;
    bool direct = true;
    QString platformName = QStringLiteral("xcb");
    QHash<QByteArray, QByteArray> variables;

    QStringList renderDrivers() const override { return drivers; }
    bool directRendering() const override { return direct; }
    QString platform() const override { return platformName; }
    QByteArray variable(const char *name) const override { return variables.value(name); }
};

TEST(RendererChoice, TheGpuOnlyWhereAHardwareDriverDrawsOnTheDisplay)
{
    struct Case {
        const char *what;
        QStringList drivers;
        bool direct;
        QString platform;
        QHash<QByteArray, QByteArray> variables;
        Renderer expected;
    };
    const QString xcb = QStringLiteral("xcb");
    const Case cases[] = {
        {"no render node", {}, true, xcb, {}, Renderer::Software},
        {"Intel", {QStringLiteral("i915")}, true, xcb, {}, Renderer::Gpu},
        {"AMD on Wayland", {QStringLiteral("amdgpu")}, true, QStringLiteral("wayland"), {}, Renderer::Gpu},
        {"NVIDIA's own driver", {QStringLiteral("nvidia")}, true, xcb, {}, Renderer::Gpu},
        {"the kernel's software node", {QStringLiteral("vgem")}, true, xcb, {}, Renderer::Software},
        {"a virtual machine's card", {QStringLiteral("virtio_gpu")}, true, xcb, {}, Renderer::Software},
        {"a virtual card beside a real one", {QStringLiteral("vgem"), QStringLiteral("amdgpu")}, true, xcb, {}, Renderer::Gpu},
        {"a virtual X server on a machine with a card", {QStringLiteral("i915")}, false, xcb, {}, Renderer::Software},
        {"offscreen", {QStringLiteral("i915")}, true, QStringLiteral("offscreen"), {}, Renderer::Software},
        {"llvmpipe asked for", {QStringLiteral("i915")}, true, xcb, {{"GALLIUM_DRIVER", "llvmpipe"}}, Renderer::Software},
        {"softpipe asked for", {QStringLiteral("i915")}, true, xcb, {{"GALLIUM_DRIVER", "softpipe"}}, Renderer::Software},
        {"Mesa in software", {QStringLiteral("amdgpu")}, true, xcb, {{"LIBGL_ALWAYS_SOFTWARE", "1"}}, Renderer::Software},
        {"Mesa not in software", {QStringLiteral("amdgpu")}, true, xcb, {{"LIBGL_ALWAYS_SOFTWARE", "0"}}, Renderer::Gpu},
        {"a hardware Gallium driver asked for", {QStringLiteral("amdgpu")}, true, xcb, {{"GALLIUM_DRIVER", "radeonsi"}}, Renderer::Gpu},
        {"the variable set, no card", {}, true, xcb, {{"QT_QUICK_BACKEND", "software"}}, Renderer::AsSet},
        {"the variable set, a card", {QStringLiteral("i915")}, true, xcb, {{"QT_QUICK_BACKEND", "software"}}, Renderer::AsSet},
        {"an RHI backend set", {}, false, xcb, {{"QSG_RHI_BACKEND", "vulkan"}}, Renderer::AsSet},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FakeProbe probe;
        probe.drivers = c.drivers;
        probe.direct = c.direct;
        probe.platformName = c.platform;
        probe.variables = c.variables;
        EXPECT_EQ(rendererName(chooseRenderer(probe)), rendererName(c.expected));
    }
}

// Each renderD* node's device/driver link names its driver; card nodes and other entries
// don't count, and a node whose device has no driver bound gives none.
TEST(RendererChoice, TheMachineProbeReadsTheRenderNodesDrivers)
{
    QTemporaryDir sys;
    ASSERT_TRUE(sys.isValid());
    const QDir root(sys.path());
    const QString drm = root.filePath(QStringLiteral("class/drm"));
    ASSERT_TRUE(root.mkpath(QStringLiteral("class/drm")));
    EXPECT_TRUE(MachineGraphicsProbe(drm).renderDrivers().isEmpty());
    // class/drm/<node>/device links to the device's folder, whose driver link names its driver.
    const auto device = [&](const QString &node, const QString &driver) {
        const QString folder = root.filePath(QStringLiteral("devices/") + node);
        ASSERT_TRUE(root.mkpath(QStringLiteral("devices/") + node));
        ASSERT_TRUE(root.mkpath(QStringLiteral("class/drm/") + node));
        ASSERT_TRUE(QFile::link(folder, root.filePath(QStringLiteral("class/drm/") + node + QStringLiteral("/device"))));
        if (!driver.isEmpty()) {
            ASSERT_TRUE(root.mkpath(QStringLiteral("bus/pci/drivers/") + driver));
            ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("bus/pci/drivers/") + driver), folder + QStringLiteral("/driver")));
        }
    };
    device(QStringLiteral("card0"), QStringLiteral("simpledrm"));
    device(QStringLiteral("renderD128"), QStringLiteral("i915"));
    device(QStringLiteral("renderD129"), QStringLiteral("vgem"));
    device(QStringLiteral("renderD130"), {});
    EXPECT_EQ(MachineGraphicsProbe(drm).renderDrivers(), (QStringList{QStringLiteral("i915"), QStringLiteral("vgem")}));
    EXPECT_TRUE(MachineGraphicsProbe(root.filePath(QStringLiteral("gone"))).renderDrivers().isEmpty());
}

} // namespace
