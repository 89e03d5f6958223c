#include "healthui/droppedfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace mivel::health {

QStringList droppedFiles(const QStringList &paths)
{
    QStringList files;
    QSet<QString> seen;
    for (const QString &path : paths) {
        if (!path.startsWith(u'/') || path.contains(QChar(0)))
            continue;
        const QString clean = QDir::cleanPath(path);
        if (clean == QLatin1String("/") || seen.contains(clean))
            continue;
        seen.insert(clean);
        files << clean;
    }
    return files;
}

bool isHealthExport(const QString &path)
{
    const QFileInfo info(path);
    return info.suffix().compare(QLatin1String("zip"), Qt::CaseInsensitive) == 0 || info.fileName() == QLatin1String("export.xml");
}

} // namespace mivel::health
