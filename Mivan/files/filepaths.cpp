#include "files/filepaths.h"
#include "app/homepath.h"

#include "agent/tools/storageinfo.h"
#include "app/secretplaces.h"
#include "files/filesearch.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace mivel::filepaths {

QString fromArgument(const QString &text)
{
    QString path = text;
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = FileSearch::home() + path.mid(1);
    if (!path.startsWith(QLatin1Char('/')))
        path = FileSearch::home() + QLatin1Char('/') + path;
    return QDir::cleanPath(path);
}

QString tilde(const QString &path)
{
    return tildePath(path, FileSearch::home());
}

bool existsAt(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool isFolder(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QString byteText(qint64 bytes)
{
    // Below a kilobyte a count of bytes reads better than "0.02 KB".
    if (bytes >= 0 && bytes < 1000)
        return bytes == 1 ? QStringLiteral("1 byte") : QString::number(bytes) + QStringLiteral(" bytes");
    return StorageInfo::byteCountText(bytes);
}

QString lastComponent(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

std::optional<QString> secretReason(const QStringList &paths, const QString &verb, bool contents)
{
    const SecretPlaces places(FileSearch::home());
    for (const QString &text : paths) {
        if (text.trimmed().isEmpty())
            continue;
        const QString path = fromArgument(text.trimmed());
        if (const std::optional<SecretPlace> place = contents ? places.touchedBy(path) : places.placeOf(path))
            return SecretPlaces::reason(verb, *place);
    }
    return std::nullopt;
}

} // namespace mivel::filepaths
