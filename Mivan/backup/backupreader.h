#pragma once

// Reads backup files: the clear header, the password check, and unpacking a whole backup into
// a folder while checking every record. Nothing in the file is trusted: every way it can be cut,
// altered, mixed up or forged ends in one BackupError, never a crash, an unbounded allocation or
// a write outside the target folder.

#include "backup/backupformat.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace mivel {

namespace backupreader {

struct Summary {
    qint64 files = 0;
    qint64 bytes = 0;
    QDateTime created;
    bool settings = false;
    friend bool operator==(const Summary &, const Summary &) = default;
};

// Free bytes on the volume holding `folder`; none when it can't be read.
using FreeSpace = std::function<std::optional<qint64>(const QString &folder)>;
[[nodiscard]] std::optional<qint64> availableBytes(const QString &folder);

// The header of the backup at `path`.
[[nodiscard]] BackupResult<backupformat::Header> header(const QString &path);
// The header read from an open descriptor at the file's start.
[[nodiscard]] BackupResult<backupformat::Header> header(int fd);

// The key the password gives for this backup: the header's salt and count with the derived key.
[[nodiscard]] BackupResult<BackupKey> key(const QString &path, const QString &password);

struct UnpackOptions {
    // Where the settings record goes (written atomically); none: not written.
    QString settingsDestination;
    // Progress 0 … 0.99 while unpacking, 1 once the end record has passed its checks.
    std::function<void(double)> progress;
    // The volume's free space, asked before each file is made (the default reads statvfs).
    FreeSpace freeSpace = availableBytes;
};

// Every file of the backup into `target` (removed and made anew once the password opened it).
[[nodiscard]] BackupResult<Summary> unpack(const QString &path, const BackupKey &key, const QString &target,
                                           const UnpackOptions &options = {});

// Names a backup may never carry into a data folder: the key file and the restore's own markers.
[[nodiscard]] bool isReservedName(const QString &relativePath);

} // namespace backupreader

} // namespace mivel
