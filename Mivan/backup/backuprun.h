#pragma once

// One backup run: consistent snapshots of the two SQLite databases, every data file that isn't
// left out, and the settings that travel, into "Mivel Backup <stamp>.mivelbackup" in the
// destination folder, written as "….partial" and renamed when complete; and pruning older
// backups. Blocks its caller: run it on a worker thread.

#include "backup/backupformat.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>

namespace mivel::backuprun {

inline constexpr char kExtension[] = "mivelbackup";
inline constexpr char kPrefix[] = "Mivel Backup ";

// Where removable disks are mounted ("/media/$USER", "/run/media/$USER", "/mnt"): a backup
// folder below one of them needs its disk's mount point to be mounted.
[[nodiscard]] QStringList mediaRoots();

// Whether `folder` is there to take a backup: it exists, is a folder, and when it (with every
// symbolic link on the way followed) lies on a
// removable disk's mount point (a folder right below one of `roots`), that mount point is a
// mounted file system (its device differs from its parent's). An unmounted mount point is an
// empty folder on the system disk: writing there would fill the wrong disk.
[[nodiscard]] bool destinationAvailable(const QString &folder, const QStringList &roots = mediaRoots());

// (absolute path, relative path) of every regular file that goes in, sorted by relative path.
[[nodiscard]] QList<QPair<QString, QString>> dataFiles(const QString &dataFolder);
[[nodiscard]] bool isExcluded(const QString &relativePath);
// "Mivel Backup yyyy-MM-dd HHmmss.mivelbackup" in local time.
[[nodiscard]] QString fileName(const QDateTime &date);
// VACUUM INTO `destination` with a 5 s busy time-out.
[[nodiscard]] BackupResult<void> snapshotDatabase(const QString &source, const QString &destination);
// Backups in `folder`, newest first: only names "Mivel Backup <yyyy-MM-dd HHmmss>.mivelbackup".
[[nodiscard]] QStringList list(const QString &folder);
// Keeps the newest max(keep, 1) of `list`, removes the rest.
void prune(const QString &folder, qint64 keep);
// Whether a settings key travels in backups (and is loaded again by a restore).
[[nodiscard]] bool keepsSetting(const QString &key);

// Where a run makes its database snapshots: ".mivel-snapshots" in the data folder (owner only,
// left out of backups), one "<uuid>" folder inside it per run. Snapshots are the databases
// unencrypted: they never go to the shared temporary folder.
[[nodiscard]] QString snapshotsFolder(const QString &dataFolder);
// Removes what a run that never finished (a crash, a power cut) left in snapshotsFolder; called
// once at start, before any run.
void removeLeftoverSnapshots(const QString &dataFolder);

struct Options {
    QStringList mediaRoots = backuprun::mediaRoots();
    // Once true, the run stops at the next chunk and removes what it wrote (the app quits).
    const std::atomic<bool> *stop = nullptr;
};

// The finished backup's path.
[[nodiscard]] BackupResult<QString> make(const QString &dataFolder, const QString &destination, const BackupKey &key,
                                         const QByteArray &settings, const QDateTime &date,
                                         const Options &options = {});

} // namespace mivel::backuprun
