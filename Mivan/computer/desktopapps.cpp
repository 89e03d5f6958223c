#include "computer/desktopapps.h"

namespace mivel {

QList<RunningApp> userApps(WindowControl &windows, qint32 ownPid)
{
    QList<RunningApp> apps;
    for (const RunningApp &app : windows.runningApps())
        if (app.pid != ownPid)
            apps << app;
    return apps;
}

QString appLabel(const RunningApp &app)
{
    if (!app.name.isEmpty())
        return app.name;
    if (!app.appId.isEmpty())
        return app.appId;
    return QStringLiteral("?");
}

QList<RunningApp> matchApps(const QStringList &names, const QList<RunningApp> &apps)
{
    QList<RunningApp> found;
    auto add = [&](const RunningApp &app) {
        for (const RunningApp &known : found)
            if (known.pid == app.pid)
                return;
        found << app;
    };
    for (const QString &raw : names) {
        const QString name = raw.trimmed();
        if (name.isEmpty())
            continue;
        bool matched = false;
        for (const RunningApp &app : apps) {
            if (app.name.compare(name, Qt::CaseInsensitive) == 0 || app.appId.compare(name, Qt::CaseInsensitive) == 0) {
                add(app);
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        for (const RunningApp &app : apps) {
            if (app.name.contains(name, Qt::CaseInsensitive)) {
                add(app);
                break;
            }
        }
    }
    return found;
}

std::optional<RunningApp> appContaining(const QString &name, const QList<RunningApp> &apps, const QList<qint32> &taken)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return std::nullopt;
    for (const RunningApp &app : apps)
        if (!taken.contains(app.pid)
            && (app.name.contains(wanted, Qt::CaseInsensitive) || app.appId.contains(wanted, Qt::CaseInsensitive)))
            return app;
    return std::nullopt;
}

std::optional<AppWindow> frontWindow(const RunningApp &app)
{
    for (const AppWindow &window : app.windows)
        if (!window.hidden)
            return window;
    if (!app.windows.isEmpty())
        return app.windows.first();
    return std::nullopt;
}

} // namespace mivel
