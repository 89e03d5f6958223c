#include "monitor/appquit.h"

#include "platform/procfs.h"
#include "platform/windowcontrol.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QRegularExpression>
#include <QSet>

#include <csignal>

#include <unistd.h>

namespace mivel {
namespace {

constexpr int kBusQuestionMs = 300; // time-out of each question to the bus or an app

bool isSessionPart(const QString &id)
{
    // Display servers and compositors, the sound server, the bus, the service manager, the
    // session and its helpers (the login manager's, the keyring, the portals).
    static const QSet<QString> never{
        QStringLiteral("system"),       QStringLiteral("kernel_task"),  QStringLiteral("other-users"), QStringLiteral("Xorg"),
        QStringLiteral("Xwayland"),     QStringLiteral("gnome-shell"),  QStringLiteral("kwin_wayland"),
        QStringLiteral("kwin_x11"),     QStringLiteral("mutter"),       QStringLiteral("weston"),
        QStringLiteral("sway"),         QStringLiteral("Hyprland"),     QStringLiteral("labwc"),
        QStringLiteral("wayfire"),      QStringLiteral("cosmic-comp"),  QStringLiteral("pipewire"),
        QStringLiteral("pipewire-pulse"), QStringLiteral("wireplumber"), QStringLiteral("pulseaudio"),
        QStringLiteral("dbus-daemon"),  QStringLiteral("dbus-broker"),  QStringLiteral("dbus-broker-launch"),
        QStringLiteral("systemd"),      QStringLiteral("(sd-pam)"),
        QStringLiteral("gnome-session-binary"), QStringLiteral("gnome-session-service"), QStringLiteral("gnome-session-ctl"),
        QStringLiteral("gnome-session-init-worker"), QStringLiteral("gnome-keyring-daemon"), QStringLiteral("plasmashell"),
        QStringLiteral("ksmserver"),    QStringLiteral("Xvfb"),         QStringLiteral("xfwm4"),
        QStringLiteral("openbox"),      QStringLiteral("gsd-xsettings"), QStringLiteral("at-spi-bus-launcher"),
        QStringLiteral("at-spi2-registryd"), QStringLiteral("xdg-document-portal"), QStringLiteral("xdg-permission-store"),
    };
    return never.contains(id) || id.startsWith(QLatin1String("gdm-")) || id.startsWith(QLatin1String("xdg-desktop-portal"));
}

QDBusMessage askBus(const QDBusMessage &message)
{
    return QDBusConnection::sessionBus().call(message, QDBus::Block, kBusQuestionMs);
}

bool hasWindows(WindowControl *windows, const AppUsage &app)
{
    if (!windows || !windows->unavailable().isEmpty())
        return false;
    for (const RunningApp &running : windows->runningApps())
        if (app.pids.contains(running.pid) && !running.windows.isEmpty())
            return true;
    return false;
}

} // namespace

bool canQuit(const AppUsage &app)
{
    if (isSessionPart(app.id) || app.name.startsWith(QLatin1String("Mivel"), Qt::CaseInsensitive) ||
        app.id.startsWith(QLatin1String("mivel"), Qt::CaseInsensitive))
        return false;
    for (const ProcessUsage &p : app.processes)
        if (isSessionPart(p.name))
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

QString applicationPath(const QString &busName)
{
    QString path = QStringLiteral("/") + busName;
    path.replace(QLatin1Char('.'), QLatin1Char('/'));
    path.replace(QLatin1Char('-'), QLatin1Char('_'));
    return path;
}

std::optional<QString> busNameOf(const QString &desktopId)
{
    QString id = desktopId;
    if (id.endsWith(QLatin1String(".desktop")))
        id.chop(8);
    // A well-known name: two or more elements of letters, digits, "_" and "-", none starting
    // with a digit, at most 255 characters.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_-][A-Za-z0-9_-]*(\\.[A-Za-z_-][A-Za-z0-9_-]*)+$"));
    if (id.size() > 255 || !name.match(id).hasMatch())
        return std::nullopt;
    return id;
}

std::optional<QString> appScopeOf(const ProcSource &proc, std::int32_t pid)
{
    const auto text = readSmallFile(proc.procRoot() + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/cgroup"));
    if (!text)
        return std::nullopt;
    for (const QByteArray &line : text->split('\n')) {
        if (!line.startsWith("0::"))
            continue;
        const QList<QByteArray> parts = line.mid(3).split('/');
        for (qsizetype i = parts.size() - 1; i >= 0; --i) {
            const QString unit = QString::fromUtf8(parts[i]);
            if (unit.startsWith(QLatin1String("app-")) && unit.endsWith(QLatin1String(".scope")))
                return unit;
        }
    }
    return std::nullopt;
}

bool SessionQuitRoutes::hasQuitAction(const QString &busName)
{
    QDBusMessage owner = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    owner << busName;
    const QDBusMessage owned = askBus(owner);
    if (owned.type() != QDBusMessage::ReplyMessage || owned.arguments().value(0).toBool() != true)
        return false;
    QDBusMessage list = QDBusMessage::createMethodCall(busName, applicationPath(busName), QStringLiteral("org.gtk.Actions"),
                                                       QStringLiteral("List"));
    const QDBusMessage actions = askBus(list);
    return actions.type() == QDBusMessage::ReplyMessage && actions.arguments().value(0).toStringList().contains(QStringLiteral("quit"));
}

bool SessionQuitRoutes::activateQuit(const QString &busName)
{
    QDBusMessage call = QDBusMessage::createMethodCall(busName, applicationPath(busName), QStringLiteral("org.freedesktop.Application"),
                                                       QStringLiteral("ActivateAction"));
    call << QStringLiteral("quit") << QVariant::fromValue(QVariantList{}) << QVariantMap{};
    return QDBusConnection::sessionBus().send(call);
}

bool SessionQuitRoutes::stopUnit(const QString &unit)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.systemd1"), QStringLiteral("/org/freedesktop/systemd1"),
                                                       QStringLiteral("org.freedesktop.systemd1.Manager"), QStringLiteral("StopUnit"));
    call << unit << QStringLiteral("replace");
    return QDBusConnection::sessionBus().send(call);
}

std::optional<QuitPlan> planQuit(const ProcSource &proc, WindowControl *windows, QuitRoutes *routes, const AppUsage &app, bool force)
{
    if (!canQuit(app))
        return std::nullopt;
    QuitPlan plan;
    plan.app = app;
    const QString name = app.name;
    if (force) {
        plan.way = QuitPlan::Way::Kill;
        plan.title = QStringLiteral("Force quit ") + name + u'?';
        plan.button = QStringLiteral("Force quit");
        plan.detail = QStringLiteral("Its processes are ended at once. Unsaved work in it is lost.");
        return plan;
    }
    plan.title = QStringLiteral("Quit ") + name + u'?';
    plan.button = QStringLiteral("Quit ") + name;
    // Asked through its own Quit or its windows, an app may stop to save; told to end (by the
    // session's stop of its scope or a signal), most end without saving.
    const QString askedText = QStringLiteral("Unsaved work may ask to be saved first. Force quit closes it at once.");
    const qsizetype count = app.pids.size();
    const QString stopsText = QStringLiteral("Stops ") + QString::number(count) + QStringLiteral(" process") +
                              (count == 1 ? QString() : QStringLiteral("es")) + QStringLiteral(" named ") + name +
                              QStringLiteral(". Unsaved work may be lost.");
    if (routes && app.bundlePath) {
        if (const auto bus = busNameOf(*app.bundlePath); bus && routes->hasQuitAction(*bus)) {
            plan.way = QuitPlan::Way::AppQuitAction;
            plan.busName = *bus;
            plan.detail = askedText;
            return plan;
        }
    }
    if (hasWindows(windows, app)) {
        plan.way = QuitPlan::Way::CloseWindows;
        plan.detail = askedText;
        return plan;
    }
    if (routes && !app.pids.isEmpty()) {
        std::optional<QString> scope = appScopeOf(proc, app.pids.first());
        for (const std::int32_t pid : app.pids)
            if (appScopeOf(proc, pid) != scope)
                scope.reset();
        if (scope) {
            plan.way = QuitPlan::Way::StopScope;
            plan.scope = *scope;
            plan.detail = stopsText;
            return plan;
        }
    }
    plan.way = QuitPlan::Way::Terminate;
    plan.detail = stopsText;
    return plan;
}

bool carryOut(const ProcSource &proc, WindowControl *windows, QuitRoutes *routes, const QuitPlan &plan)
{
    if (!canQuit(plan.app))
        return false;
    const AppUsage &app = plan.app;
    switch (plan.way) {
    case QuitPlan::Way::Kill:
        return signalApp(proc, app, SIGKILL) > 0;
    case QuitPlan::Way::AppQuitAction:
        return routes && routes->activateQuit(plan.busName);
    case QuitPlan::Way::StopScope: {
        // Only while the scope still holds the processes the dialog showed.
        bool same = !app.pids.isEmpty();
        for (qsizetype i = 0; i < app.pids.size() && i < app.startTimes.size(); ++i) {
            const auto now = proc.process(app.pids[i]);
            same = same && now && now->stat.startTime == app.startTimes[i] && appScopeOf(proc, app.pids[i]) == plan.scope;
        }
        return same && routes && routes->stopUnit(plan.scope);
    }
    case QuitPlan::Way::CloseWindows: {
        bool asked = false;
        if (windows && windows->unavailable().isEmpty()) {
            for (qsizetype i = 0; i < app.pids.size() && i < app.startTimes.size(); ++i) {
                const std::int32_t pid = app.pids[i];
                const auto now = proc.process(pid);
                if (pid >= 2 && now && now->stat.startTime == app.startTimes[i] && windows->closeWindows(pid))
                    asked = true;
            }
        }
        return asked;
    }
    case QuitPlan::Way::Terminate:
        return signalApp(proc, app, SIGTERM) > 0;
    }
    return false;
}

bool quitApp(const ProcSource &proc, WindowControl *windows, const AppUsage &app, bool force)
{
    const auto plan = planQuit(proc, windows, nullptr, app, force);
    return plan && carryOut(proc, windows, nullptr, *plan);
}

} // namespace mivel
