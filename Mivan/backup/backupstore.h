#pragma once

// The one controller of backups, on the GUI thread: the backup settings ("backup.*"), the key
// derived from the backup password (kept in "backup-key.json", 0600), set-up and password
// changes, backing up now or on schedule, reminders, and a restore up to the restart.
// Slow work (key derivation, the backup run, unpacking) runs on worker threads and is awaited;
// backups run on their own low-priority thread with idle I/O priority.

#include "backup/backupformat.h"
#include "backup/backupreader.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace mivel {

class DesktopNotifications;
class SessionWatch;
class SettingsStore;

class BackupStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasPassword READ hasPassword NOTIFY keyChanged)
    Q_PROPERTY(bool isSetUp READ isSetUp NOTIFY setUpChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(bool restoring READ restoring NOTIFY restoringChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString folder READ folder WRITE setFolder NOTIFY folderChanged)
    Q_PROPERTY(bool automatic READ automatic WRITE setAutomatic NOTIFY automaticChanged)
    Q_PROPERTY(int keep READ keepInt WRITE setKeepInt NOTIFY keepChanged)
    Q_PROPERTY(QDateTime last READ last NOTIFY lastChanged)
    Q_PROPERTY(qint64 lastSize READ lastSize NOTIFY lastChanged)
    Q_PROPERTY(QString problem READ problemText NOTIFY problemChanged)
public:
    struct Services {
        QString dataFolder;
        QString keyFile; // empty: "backup-key.json" in dataFolder
        DesktopNotifications *notices = nullptr;
        SessionWatch *session = nullptr; // wake from sleep re-checks the schedule
        bool testRun = false;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
        // Where removable disks are mounted (tests give their own).
        std::optional<QStringList> mediaRoots;
        // Free space on a folder's volume (tests give their own).
        backupreader::FreeSpace freeSpace = backupreader::availableBytes;
        // Ends the application after a relaunch was arranged.
        std::function<void()> quit;
    };

    static constexpr qint64 kInterval = 21600;
    static constexpr qint64 kTolerance = 7200;
    static constexpr qint64 kFirstCheck = 120;
    static constexpr qint64 kDue = 72000;
    static constexpr qint64 kStale = 604800;
    static constexpr qint64 kReminderGap = 259200;
    static constexpr char kFolderName[] = "Mivel Backups";

    BackupStore(SettingsStore &settings, Services services, QObject *parent = nullptr);
    ~BackupStore() override;

    // Once per launch, outside a test run: the schedule, the first check, the set-aside clean-up.
    void start();
    [[nodiscard]] bool started() const { return m_started; }

    [[nodiscard]] bool hasPassword() const { return m_key.has_value(); }
    [[nodiscard]] bool isSetUp() const { return !m_folder.isEmpty() && m_key.has_value(); }
    [[nodiscard]] bool running() const { return m_running; }
    [[nodiscard]] bool restoring() const { return m_restoring; }
    [[nodiscard]] double progress() const { return m_progress; }
    [[nodiscard]] QString folder() const { return m_folder; }
    void setFolder(const QString &folder);
    [[nodiscard]] bool automatic() const { return m_automatic; }
    void setAutomatic(bool on);
    [[nodiscard]] qint64 keep() const { return m_keep; }
    void setKeep(qint64 keep);
    [[nodiscard]] int keepInt() const { return int(std::clamp<qint64>(m_keep, INT_MIN, INT_MAX)); }
    void setKeepInt(int keep) { setKeep(keep); }
    [[nodiscard]] QDateTime last() const { return m_last; }
    [[nodiscard]] qint64 lastSize() const { return m_lastSize; }
    [[nodiscard]] std::optional<QString> problem() const { return m_problem; }
    [[nodiscard]] QString problemText() const { return m_problem.value_or(QString()); }
    [[nodiscard]] std::optional<BackupKey> key() const { return m_key; }
    [[nodiscard]] QString keyFile() const { return m_keyFile; }
    [[nodiscard]] QString dataFolder() const { return m_services.dataFolder; }

    // Copies of the data kept apart from the data folder: the backups in the backup folder (when
    // it is there) and the folders a restore set aside ("Mivan-before-restore-…").
    struct Copies {
        QStringList backups;
        QStringList beforeRestore;
        [[nodiscard]] bool isEmpty() const { return backups.isEmpty() && beforeRestore.isEmpty(); }
    };
    [[nodiscard]] Copies copies() const;
    // Deletes those of `copies` that copies() still lists (nothing else), and forgets the last
    // backup when its file went. Refused while a backup or a restore runs.
    [[nodiscard]] BackupResult<void> deleteCopies(const Copies &copies);

    [[nodiscard]] bool isDue(const QDateTime &now) const;
    // The folder backups go into for a chosen folder: itself when named "Mivel Backups".
    [[nodiscard]] static QString backupFolderFor(const QString &chosen);

    // First set-up: makes the backup folder, sets the password, then awaits a first backup
    // (whose outcome shows in last/problem).
    [[nodiscard]] QCoro::Task<BackupResult<void>> setUp(QString chosenFolder, QString password);
    // A new key from the password (also the password change). Old backups keep their own.
    [[nodiscard]] QCoro::Task<BackupResult<void>> setPassword(QString password);
    // Writes the key file (0600 from its first byte, renamed into place) and makes the key current.
    [[nodiscard]] BackupResult<void> saveKey(const BackupKey &key);
    // True when a backup was made.
    QCoro::Task<bool> backUpNow();
    void remindIfStale(const QDateTime &now);
    // One firing of the schedule: back up when due, then remind when due.
    QCoro::Task<void> scheduledRun();

    // Restore: checks space and password, unpacks into the staging folder, writes the key and
    // the completion marker. The data folder itself is swapped at the next launch.
    [[nodiscard]] QCoro::Task<BackupResult<backupreader::Summary>> restore(QString backupFile, QString password);
    [[nodiscard]] static BackupResult<backupreader::Summary>
    stageRestore(const QString &backupFile, const QString &dataFolder, const QString &password,
                 const QString &staging, const std::function<void(double)> &progress,
                 const backupreader::FreeSpace &freeSpace);
    [[nodiscard]] static BackupResult<void> checkFreeSpace(const QString &backupFile, const QString &dataFolder,
                                                           const backupreader::FreeSpace &freeSpace);
    // The staging folder beside the data folder.
    [[nodiscard]] QString stagingFolder() const;
    // Arranges for this executable to start again once this process has ended, then quits.
    void relaunch();
    // The shell command that waits for `pid` and starts the program given as its $0.
    [[nodiscard]] static QString relaunchScript(qint64 pid);

    // Progress from a worker thread; applied on the GUI thread.
    void setProgress(double value);
    // The settings that travel, as a binary property list.
    [[nodiscard]] QByteArray travellingSettings() const;

    // Writes `bytes` to `path` through a 0600 temporary file made with O_EXCL, then renamed.
    [[nodiscard]] static BackupResult<void> writePrivateFile(const QString &path, const QByteArray &bytes);

Q_SIGNALS:
    void keyChanged();
    void setUpChanged();
    void runningChanged();
    void restoringChanged();
    void progressChanged();
    void folderChanged();
    void automaticChanged();
    void keepChanged();
    void lastChanged();
    void problemChanged();

private:
    void load();
    void setRunning(bool running);
    void setRestoring(bool restoring);
    void setProblem(const std::optional<QString> &problem);
    void setLast(const QDateTime &last, qint64 size);
    void setKeyValue(const std::optional<BackupKey> &key);
    void armTimer();
    static QCoro::Task<void> catchUp(QPointer<BackupStore> self);
    static QCoro::Task<void> fire(QPointer<BackupStore> self);

    SettingsStore &m_settings;
    Services m_services;
    QString m_keyFile;
    std::optional<BackupKey> m_key;
    bool m_running = false;
    bool m_restoring = false;
    double m_progress = 0;
    QString m_folder;
    bool m_automatic = true;
    qint64 m_keep = 7;
    QDateTime m_last;
    qint64 m_lastSize = 0;
    std::optional<QString> m_problem;
    bool m_started = false;
    QTimer m_timer;
    std::unique_ptr<QThreadPool> m_backupThread;
    // Tells a running backup to stop when the store goes (the app quits).
    std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
};

} // namespace mivel
