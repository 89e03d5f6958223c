#include "monitor/appquit.h"

#include "platform/procfs.h"
#include "platform/windowcontrol.h"

#include <QSet>

#include <csignal>

#include <unistd.h>

namespace mivel {

bool canQuit(const AppUsage &app)
{
    static const QSet<QString> never{
        QStringLiteral("system"),       QStringLiteral("kernel_task"),  QStringLiteral("Xorg"),
        QStringLiteral("Xwayland"),     QStringLiteral("gnome-shell"),  QStringLiteral("kwin_wayland"),
        QStringLiteral("kwin_x11"),     QStringLiteral("mutter"),       QStringLiteral("weston"),
        QStringLiteral("sway"),         QStringLiteral("Hyprland"),     QStringLiteral("labwc"),
        QStringLiteral("wayfire"),      QStringLiteral("cosmic-comp"),  QStringLiteral("pipewire"),
        QStringLiteral("pipewire-pulse"), QStringLiteral("wireplumber"), QStringLiteral("pulseaudio"),
        QStringLiteral("dbus-daemon"),  QStringLiteral("dbus-broker"),  QStringLiteral("systemd"),
        QStringLiteral("gnome-session-binary"), QStringLiteral("gnome-session-service"), QStringLiteral("plasmashell"),
        QStringLiteral("ksmserver"),    QStringLiteral("Xvfb"),         QStringLiteral("xfwm4"),
        QStringLiteral("openbox"),      QStringLiteral("gsd-xsettings"), QStringLiteral("at-spi-bus-launcher"),
    };
    if (never.contains(app.id) || app.name.startsWith(QLatin1String("Mivel"), Qt::CaseInsensitive) ||
        app.id.startsWith(QLatin1String("mivel"), Qt::CaseInsensitive))
        return false;
    return !app.pids.contains(std::int32_t(::getpid()));
}

int signalApp(const ProcSource &proc, const AppUsage &app, int signal)
{
    int sent = 0;
    for (qsizetype i = 0; i < app.pids.size() && i < app.startTimes.size(); ++i)
        sent += proc.signalIfSame(app.pids[i], app.startTimes[i], signal) ? 1 : 0;
    return sent;
}

bool quitApp(const ProcSource &proc, WindowControl *windows, const AppUsage &app, bool force)
{
    if (!canQuit(app))
        return false;
    if (force)
        return signalApp(proc, app, SIGKILL) > 0;
    bool asked = false;
    if (windows && windows->unavailable().isEmpty()) {
        for (qsizetype i = 0; i < app.pids.size() && i < app.startTimes.size(); ++i) {
            const std::int32_t pid = app.pids[i];
            const auto now = proc.process(pid);
            if (pid >= 2 && now && now->stat.startTime == app.startTimes[i] && windows->closeWindows(pid))
                asked = true;
        }
    }
    if (asked)
        return true;
    return signalApp(proc, app, SIGTERM) > 0;
}

} // namespace mivel
