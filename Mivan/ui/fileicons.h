#pragma once

#include <QIcon>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUrl>

class QPainter;

namespace mivel {

// The desktop's icons for files and applications, from the icon theme (freedesktop icon
// naming) and the shared MIME database.
struct FileIcons {
    // The theme names to try for a file, best first: an existing file by its content and name,
    // a missing one (moved, trashed) by the type its extension names; a missing file whose
    // extension names no type gets what an unknown file gets.
    [[nodiscard]] static QStringList iconNames(const QUrl &fileUrl);
    [[nodiscard]] static QIcon forFile(const QUrl &fileUrl);

    // The icon of an installed application by desktop-file id; null when none is installed, its
    // icon can't be found, or the applications haven't been read yet (ApplicationIcons::loaded
    // says when they have).
    [[nodiscard]] static QIcon forApplication(const QString &desktopId);

    // Draws an icon filling a square of `size` at the painter's origin, sharp on the screen.
    static void paint(QPainter &painter, const QIcon &icon, const QSizeF &size);
};

} // namespace mivel
