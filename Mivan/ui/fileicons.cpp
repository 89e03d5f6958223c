#include "ui/fileicons.h"

#include "ui/applicationicons.h"
#include "ui/uiservices.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QPainter>
#include <QStandardPaths>

#include <algorithm>

namespace mivel {

namespace {

void useFallbackTheme()
{
    // Without a desktop platform theme (the offscreen platform, a bare window manager) Qt knows
    // neither the icon folders nor a theme. Then look in the XDG icon folders and use the
    // desktop's default theme; a theme the desktop did set is never replaced.
    static const bool once = [] {
        if (!QIcon::themeName().isEmpty())
            return true;
        QStringList paths = QIcon::themeSearchPaths();
        const QStringList dataDirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
        for (const QString &dir : dataDirs) {
            const QString icons = dir + QStringLiteral("/icons");
            if (!paths.contains(icons) && QFileInfo(icons).isDir())
                paths << icons;
        }
        QIcon::setThemeSearchPaths(paths);
        const bool adwaita = std::any_of(paths.begin(), paths.end(), [](const QString &p) {
            return QFileInfo::exists(p + QStringLiteral("/Adwaita/index.theme"));
        });
        QIcon::setThemeName(adwaita ? QStringLiteral("Adwaita") : QStringLiteral("hicolor"));
        return true;
    }();
    Q_UNUSED(once);
}

QStringList namesFor(const QMimeType &type)
{
    QStringList names{type.iconName()};
    if (!type.genericIconName().isEmpty())
        names << type.genericIconName();
    return names;
}

} // namespace

QStringList FileIcons::iconNames(const QUrl &fileUrl)
{
    const QString path = fileUrl.isLocalFile() ? fileUrl.toLocalFile() : fileUrl.path();
    const QMimeDatabase types;
    QStringList names;
    if (!QFileInfo::exists(path)) {
        const QMimeType byName = types.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
        if (byName.isValid() && !byName.isDefault())
            names = namesFor(byName);
    }
    if (names.isEmpty())
        names = namesFor(types.mimeTypeForFile(path));
    names << QStringLiteral("text-x-generic") << QStringLiteral("unknown");
    names.removeDuplicates();
    return names;
}

QIcon FileIcons::forFile(const QUrl &fileUrl)
{
    if (fileUrl.isEmpty())
        return {};
    useFallbackTheme();
    for (const QString &name : iconNames(fileUrl)) {
        const QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull())
            return icon;
    }
    return {};
}

QIcon FileIcons::forApplication(const QString &desktopId)
{
    if (desktopId.isEmpty())
        return {};
    useFallbackTheme();
    ApplicationIcons *icons = UiServices::instance().applicationIcons();
    if (!icons)
        return {};
    const std::optional<QString> icon = icons->iconOf(desktopId);
    if (!icon)
        return {};
    if (QFileInfo(*icon).isAbsolute())
        return QFileInfo::exists(*icon) ? QIcon(*icon) : QIcon();
    return QIcon::fromTheme(*icon);
}

void FileIcons::paint(QPainter &painter, const QIcon &icon, const QSizeF &size)
{
    if (icon.isNull() || size.isEmpty())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect target(QPoint(0, 0), size.toSize());
    // Ask for the pixels the screen needs, then let the painter fit them to the square.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.drawPixmap(target, icon.pixmap(target.size() * dpr));
}

} // namespace mivel
