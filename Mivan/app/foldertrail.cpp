#include "app/foldertrail.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace mivel {

namespace {

// "/" followed by the folder names of an absolute, cleaned path.
QStringList pathComponents(const QString &path)
{
    QStringList components{QStringLiteral("/")};
    components += QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return components;
}

} // namespace

QString folderTrail(const QString &filePath)
{
    const QStringList home = pathComponents(QDir::homePath());
    // absoluteFilePath makes a relative path absolute without resolving links.
    QStringList folder = pathComponents(QFileInfo(QDir::cleanPath(QFileInfo(filePath).absoluteFilePath())).path());

    if (folder.size() >= home.size() && folder.mid(0, home.size()) == home) {
        folder = folder.mid(home.size());
        if (folder.isEmpty())
            return QStringLiteral("Home");
    } else if (!folder.isEmpty() && folder.front() == QLatin1String("/")) {
        folder.removeFirst();
    }
    return folder.mid(std::max<qsizetype>(0, folder.size() - 2)).join(QStringLiteral(" \u203A "));
}

} // namespace mivel
