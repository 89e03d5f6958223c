#include "ui/desktopopener.h"

#include "ui/linkopener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace mivel {

bool XdgDesktopOpener::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

QString XdgDesktopOpener::desktopFile(const QString &desktopId)
{
    if (!LinkOpener::isDesktopId(desktopId))
        return {};
    return QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopId + QStringLiteral(".desktop"));
}

bool XdgDesktopOpener::hasApplication(const QString &desktopId)
{
    return !desktopFile(desktopId).isEmpty();
}

bool XdgDesktopOpener::launchApplication(const QString &desktopId)
{
    const QString file = desktopFile(desktopId);
    if (file.isEmpty())
        return false;
    // Only an entry installed in the applications folders, found by its id: the user's own
    // apps. "--" keeps the path from being read as an option.
    return QProcess::startDetached(QStringLiteral("gio"), {QStringLiteral("launch"), QStringLiteral("--"), file});
}

} // namespace mivel
