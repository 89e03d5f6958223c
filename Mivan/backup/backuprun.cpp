#include "backup/backuprun.h"

#include "backup/backupwriter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <sqlite3.h>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace mivel::backuprun {

namespace {

const QSet<QString> &excludedNames()
{
    static const QSet<QString> names{
        QStringLiteral("mcp.sock"),          QStringLiteral("Onboarding"),
        QStringLiteral("diagnostics.txt"),   QStringLiteral("undo.json"),
        QStringLiteral("backup-key.json"),   QStringLiteral("memory.sqlite"),
        QStringLiteral("memory.sqlite-wal"), QStringLiteral("memory.sqlite-shm"),
        QStringLiteral(".DS_Store"),         QStringLiteral("understanding.sqlite"),
        QStringLiteral("understanding.sqlite-wal"), QStringLiteral("understanding.sqlite-shm"),
    };
    return names;
}

const QStringList kSnapshots{QStringLiteral("memory.sqlite"), QStringLiteral("understanding.sqlite")};

} // namespace

QStringList mediaRoots()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = QDir::home().dirName();
    return {QStringLiteral("/media/") + user, QStringLiteral("/run/media/") + user, QStringLiteral("/mnt")};
}

// Makes `path` a folder only its owner can enter, from the start (no moment with wider rights);
// one already there is kept when it is a real folder (not a link) of ours, and narrowed.
static bool privateFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    return ::chmod(native.constData(), 0700) == 0;
}

bool destinationAvailable(const QString &folder, const QStringList &roots)
{
    const QFileInfo info(folder);
    if (!info.exists() || !info.isDir())
        return false;
    // A link (or a link on the way) into a disk's mount point is judged where it leads.
    const QString path = info.canonicalFilePath();
    if (path.isEmpty())
        return false;
    for (const QString &rootText : roots) {
        const QString canonicalRoot = QFileInfo(rootText).canonicalFilePath();
        const QString root = canonicalRoot.isEmpty() ? QDir::cleanPath(rootText) : canonicalRoot;
        if (!path.startsWith(root + QLatin1Char('/')))
            continue;
        const QString mountPoint = root + QLatin1Char('/') + path.mid(root.size() + 1).section(QLatin1Char('/'), 0, 0);
        struct stat point {};
        struct stat parent {};
        if (::stat(QFile::encodeName(mountPoint).constData(), &point) != 0
            || ::stat(QFile::encodeName(root).constData(), &parent) != 0)
            return false;
        return point.st_dev != parent.st_dev;
    }
    return true;
}

bool isExcluded(const QString &relativePath)
{
    const QString first = relativePath.section(QLatin1Char('/'), 0, 0);
    const QString name = relativePath.section(QLatin1Char('/'), -1);
    return excludedNames().contains(first) || excludedNames().contains(name) || name.endsWith(QLatin1String(".log"))
        || name.contains(QLatin1String(".locked-")) || name.endsWith(QLatin1String(".partial"))
        || name.startsWith(QLatin1String(".mivel"));
}

QList<QPair<QString, QString>> dataFiles(const QString &dataFolder)
{
    QList<QPair<QString, QString>> files;
    const QString root = QDir::cleanPath(dataFolder);
    if (!QFileInfo(root).isDir())
        return files;
    // A walk of our own so that a left-out folder's contents are never visited.
    QStringList pending{QString()};
    while (!pending.isEmpty()) {
        const QString relativeDir = pending.takeLast();
        const QDir dir(relativeDir.isEmpty() ? root : root + QLatin1Char('/') + relativeDir);
        const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries) {
            const QString relative = relativeDir.isEmpty() ? entry.fileName() : relativeDir + QLatin1Char('/') + entry.fileName();
            if (isExcluded(relative))
                continue;
            if (entry.isSymLink())
                continue; // links are never followed nor stored
            if (entry.isDir()) {
                pending << relative;
                continue;
            }
            struct stat st {};
            if (::lstat(QFile::encodeName(entry.absoluteFilePath()).constData(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            if (!backupformat::isSafePath(relative))
                continue;
            files.append({entry.absoluteFilePath(), relative});
        }
    }
    std::sort(files.begin(), files.end(), [](const auto &a, const auto &b) {
        return a.second.normalized(QString::NormalizationForm_C) < b.second.normalized(QString::NormalizationForm_C);
    });
    return files;
}

QString fileName(const QDateTime &date)
{
    return QLatin1String(kPrefix) + QLocale::c().toString(date.toLocalTime(), QStringLiteral("yyyy-MM-dd HHmmss"))
        + QLatin1Char('.') + QLatin1String(kExtension);
}

BackupResult<void> snapshotDatabase(const QString &source, const QString &destination)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(source).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return std::unexpected(BackupError::damaged(QStringLiteral("memory couldn't be opened")));
    }
    sqlite3_busy_timeout(db, 5000);
    QFile::remove(destination);
    QString quoted = destination;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    const QByteArray sql = (QStringLiteral("VACUUM INTO '") + quoted + QLatin1Char('\'')).toUtf8();
    char *message = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = message ? QString::fromUtf8(message) : QStringLiteral("unknown");
        sqlite3_free(message);
        sqlite3_close(db);
        return std::unexpected(BackupError::damaged(QStringLiteral("memory couldn't be copied: ") + text));
    }
    sqlite3_close(db);
    return {};
}

QStringList list(const QString &folder)
{
    // Only dated names count: a stray "Mivel Backup notes.mivelbackup" would otherwise sort
    // after every dated backup, count as the newest, and have pruning delete real backups.
    static const QRegularExpression dated(QStringLiteral("^Mivel Backup \\d{4}-\\d{2}-\\d{2} \\d{6}\\.mivelbackup$"));
    QStringList names;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (dated.match(name).hasMatch())
            names << dir.filePath(name);
    }
    std::sort(names.begin(), names.end(), std::greater<QString>());
    return names;
}

void prune(const QString &folder, qint64 keep)
{
    const qint64 n = std::max<qint64>(keep, 1);
    const QStringList backups = list(folder);
    for (qsizetype i = n; i < backups.size(); ++i)
        QFile::remove(backups[i]);
}

bool keepsSetting(const QString &key)
{
    // "loginItem.configured" says whether this computer's login item was set up: it stays here,
    // so that a restored computer sets up its own.
    return !key.startsWith(QLatin1String("backup.")) && !key.startsWith(QLatin1String("NS"))
        && !key.startsWith(QLatin1String("Apple")) && key != QLatin1String("settings.migratedFrom")
        && key != QLatin1String("loginItem.configured");
}

BackupResult<QString> make(const QString &dataFolder, const QString &destination, const BackupKey &key,
                           const QByteArray &settings, const QDateTime &date, const Options &options)
{
    if (!destinationAvailable(destination, options.mediaRoots))
        return std::unexpected(BackupError::destinationUnavailable(destination));
    const QString finalPath = QDir(destination).filePath(fileName(date));
    const QString partial = finalPath + QStringLiteral(".partial");
    const QString snapshots = snapshotsFolder(dataFolder);
    const QString work = QDir(snapshots).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    std::unique_ptr<BackupWriter> writer;
    auto fail = [&](const BackupError &error) -> BackupResult<QString> {
        writer.reset();
        QDir(work).removeRecursively();
        QDir().rmdir(snapshots);
        QFile::remove(partial);
        return std::unexpected(error);
    };
    if (!privateFolder(snapshots) || !privateFolder(work))
        return fail(BackupError::system(QStringLiteral("The folder %1 couldn't be made.").arg(work)));
    auto made = BackupWriter::make(partial, key, date);
    if (!made)
        return fail(made.error());
    writer = std::move(*made);
    writer->setStop(options.stop);
    for (const QString &name : kSnapshots) {
        const QString source = QDir(dataFolder).filePath(name);
        if (!QFileInfo::exists(source))
            continue;
        const QString copy = QDir(work).filePath(name);
        if (auto snap = snapshotDatabase(source, copy); !snap)
            return fail(snap.error());
        if (auto added = writer->add(copy, name); !added)
            return fail(added.error());
        QFile::remove(copy); // its space is needed no longer
    }
    for (const auto &[path, relative] : dataFiles(dataFolder)) {
        if (auto added = writer->add(path, relative); !added)
            return fail(added.error());
    }
    // Settings a reader would refuse would make every backup unrestorable: say so instead.
    if (settings.size() + 2 > backupformat::kPlaintextMax)
        return fail(BackupError::system(
            QStringLiteral("Mivel's settings are too large to back up (%1 bytes; at most %2).")
                .arg(settings.size())
                .arg(backupformat::kPlaintextMax - 2)));
    if (auto written = writer->write(backupformat::RecordType::Settings, settings, false); !written)
        return fail(written.error());
    if (auto finished = writer->finish(); !finished)
        return fail(finished.error());
    writer.reset();
    QFile::remove(finalPath);
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(finalPath).constData()) != 0)
        return fail(BackupError::system(systemMessage(errno)));
    QDir(work).removeRecursively();
    QDir().rmdir(snapshots); // only when no other run's folder is in it
    return finalPath;
}

QString snapshotsFolder(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral(".mivel-snapshots"));
}

void removeLeftoverSnapshots(const QString &dataFolder)
{
    const QString folder = snapshotsFolder(dataFolder);
    const QFileInfo info(folder);
    if (info.isSymLink())
        QFile::remove(folder); // never followed
    else if (info.exists())
        QDir(folder).removeRecursively();
}

} // namespace mivel::backuprun
