#pragma once

// The second half of a restore, at the very start of a launch before anything opens the data
// folder: the complete staging folder "Mivan-restore" beside the data folder becomes the data
// folder, the previous one is kept as "Mivan-before-restore-<yyyy-MM-dd-HHmmss>" for 14 days,
// and the backup's settings are merged into the settings store.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace mivel {

class SettingsStore;

namespace restorefinish {

inline constexpr char kStagingName[] = "Mivan-restore";
inline constexpr char kSetAsidePrefix[] = "Mivan-before-restore-";
inline constexpr char kMarker[] = ".mivel-restore-complete";
inline constexpr char kSettingsFile[] = ".mivel-settings.plist";
inline constexpr char kKeyFile[] = "backup-key.json";
inline constexpr qint64 kKeepSetAsideSeconds = 1209600;

// Settings a restore never turns on by itself: sharing the memory with other AI programs and
// acting without asking are the user's choice on each computer. Their backed-up values are left
// out and listed under "backup.restoreHeldBack"; the restore window says so.
[[nodiscard]] const QStringList &heldBackKeys();

// Never throws; records "backup.restoredAt" or "backup.restoreError".
void finishPendingRestore(const QString &dataFolder, SettingsStore &settings, const QDateTime &now);
// Removes set-aside folders more than 14 days old.
void pruneBeforeRestoreFolders(const QString &dataFolder, const QDateTime &now);
// The set-aside folders beside the data folder (real folders, not links), by name.
[[nodiscard]] QStringList beforeRestoreFolders(const QString &dataFolder);

} // namespace restorefinish
} // namespace mivel
