#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace mivel {

// What a machine says about the GL it would get, read without loading GL: the kernel drivers of
// its DRI render nodes, whether the display server lets clients draw on the GPU, the Qt platform
// and the variables that steer Qt Quick and Mesa.
class GraphicsProbe
{
public:
    virtual ~GraphicsProbe() = default;
    // The kernel driver of each render node ("i915", "amdgpu", "vgem"); empty without any.
    [[nodiscard]] virtual QStringList renderDrivers() const = 0;
    // Whether the display hands its clients direct rendering (DRI2 or DRI3 on X; a Wayland
    // compositor does). A virtual X server (Xvfb, Xvnc) offers neither, so GL there is Mesa's
    // software rasteriser whatever the machine's card.
    [[nodiscard]] virtual bool directRendering() const = 0;
    // The Qt platform plugin's name ("xcb", "wayland", "offscreen").
    [[nodiscard]] virtual QString platform() const = 0;
    // An environment variable's value; empty when unset.
    [[nodiscard]] virtual QByteArray variable(const char *name) const = 0;
};

enum class Renderer {
    AsSet,    // QT_QUICK_BACKEND names one: Qt Quick takes it
    Software, // Qt Quick's software renderer: no GL loaded
    Gpu,      // Qt Quick's default, GL on the machine's hardware driver
};

// Qt Quick's scene graph backend is one for the whole process, chosen before its first window:
// the GPU where a hardware driver draws on this display, the software renderer where the only
// GL would be drawn in software (no render node, a virtual card, a virtual display, Mesa told to
// use llvmpipe or softpipe) or where no display is shown (offscreen, minimal, vnc).
[[nodiscard]] Renderer chooseRenderer(const GraphicsProbe &probe);

// A short word for the log: "software", "gpu", "as set".
[[nodiscard]] QString rendererName(Renderer renderer);

// This machine: the render nodes under `drmFolder` (each "renderD*" entry's device/driver link)
// and the running application's display.
class MachineGraphicsProbe : public GraphicsProbe
{
public:
    explicit MachineGraphicsProbe(QString drmFolder = QStringLiteral("/sys/class/drm"));
    [[nodiscard]] QStringList renderDrivers() const override;
    [[nodiscard]] bool directRendering() const override;
    [[nodiscard]] QString platform() const override;
    [[nodiscard]] QByteArray variable(const char *name) const override;

private:
    QString m_drmFolder;
};

} // namespace mivel
