#include "files/ziparchive.h"

#include "platform/trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include <zip.h>

#include <dirent.h>
#include <sys/stat.h>

namespace mivel {
namespace {

QString zipError(zip_t *archive)
{
    return QString::fromUtf8(zip_strerror(archive));
}

// Adds the item at `path` under `name` (and what is inside it, for a folder).
std::expected<void, QString> addItem(zip_t *archive, const QString &path, const QString &name)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::unexpected(QStringLiteral("%1 can't be read").arg(name));
    if (S_ISDIR(st.st_mode)) {
        if (zip_dir_add(archive, (name + QLatin1Char('/')).toUtf8().constData(), ZIP_FL_ENC_UTF_8) < 0)
            return std::unexpected(zipError(archive));
        DIR *dir = ::opendir(QFile::encodeName(path).constData());
        if (!dir)
            return std::unexpected(QStringLiteral("%1 can't be read").arg(name));
        QStringList children;
        while (dirent *entry = ::readdir(dir)) {
            const QByteArray child(entry->d_name);
            if (child == "." || child == "..")
                continue;
            children << QFile::decodeName(child);
        }
        ::closedir(dir);
        children.sort();
        for (const QString &child : std::as_const(children)) {
            auto added = addItem(archive, path + QLatin1Char('/') + child, name + QLatin1Char('/') + child);
            if (!added)
                return added;
        }
        return {};
    }
    if (!S_ISREG(st.st_mode))
        return {}; // links, sockets, devices: never followed or read
    zip_source_t *source = zip_source_file(archive, QFile::encodeName(path).constData(), 0, -1);
    if (!source)
        return std::unexpected(zipError(archive));
    const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return std::unexpected(zipError(archive));
    }
    zip_file_set_mtime(archive, zip_uint64_t(index), st.st_mtim.tv_sec, 0);
    return {};
}

} // namespace

std::expected<void, QString> zipItems(const QStringList &items, const QString &archivePath)
{
    QSet<QString> names;
    for (const QString &item : items) {
        const QString name = QFileInfo(item).fileName();
        if (names.contains(name))
            return std::unexpected(QStringLiteral("Two of the items are called %1; zip them separately.").arg(name));
        names.insert(name);
    }
    const QFileInfo target(archivePath);
    const QString temporary = target.absolutePath() + QStringLiteral("/.%1.%2.part")
                                                         .arg(target.fileName(), QUuid::createUuid().toString(QUuid::Id128));
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(temporary).constData(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!archive) {
        zip_error_t described;
        zip_error_init_with_code(&described, error);
        const QString why = QString::fromUtf8(zip_error_strerror(&described));
        zip_error_fini(&described);
        return std::unexpected(why);
    }
    for (const QString &item : items) {
        auto added = addItem(archive, item, QFileInfo(item).fileName());
        if (!added) {
            zip_discard(archive);
            return added;
        }
    }
    if (zip_close(archive) != 0) {
        const QString why = zipError(archive);
        zip_discard(archive);
        QFile::remove(temporary);
        return std::unexpected(why);
    }
    if (!QFileInfo::exists(temporary)) {
        // libzip writes no file for an archive without entries: make the empty archive.
        static const QByteArray emptyZip("PK\x05\x06" + QByteArray(18, '\0'));
        QFile file(temporary);
        if (!file.open(QIODevice::NewOnly) || file.write(emptyZip) != emptyZip.size())
            return std::unexpected(file.errorString());
    }
    auto placed = renameWithoutReplacing(temporary, archivePath);
    if (!placed) {
        QFile::remove(temporary);
        return std::unexpected(placed.error());
    }
    return {};
}

} // namespace mivel
