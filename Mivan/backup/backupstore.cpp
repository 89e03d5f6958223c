#include "backup/backupstore.h"

#include "app/log.h"
#include "app/settingsstore.h"
#include "backup/backupreader.h"
#include "backup/backuprun.h"
#include "backup/backupwriter.h"
#include "backup/restorefinish.h"
#include "backup/settingsplist.h"
#include "platform/desktopnotifications.h"
#include "platform/sessionwatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace mivel {

namespace {

const QString kFolderKey = QStringLiteral("backup.folder");
const QString kAutomaticKey = QStringLiteral("backup.automatic");
const QString kKeepKey = QStringLiteral("backup.keep");
const QString kLastKey = QStringLiteral("backup.last");
const QString kLastSizeKey = QStringLiteral("backup.lastSize");
const QString kProblemKey = QStringLiteral("backup.problem");
const QString kFirstSeenKey = QStringLiteral("backup.firstSeen");
const QString kRemindedKey = QStringLiteral("backup.reminded");

// This thread yields to everything else: lowest CPU share and the idle I/O class, so a
// backup never slows the desktop. The thread is the backup's own, so nothing else inherits it.
void becomeBackground()
{
    const pid_t tid = pid_t(::syscall(SYS_gettid));
    (void)::setpriority(PRIO_PROCESS, id_t(tid), 19);
    constexpr int kWhoProcess = 1;    // IOPRIO_WHO_PROCESS: a thread id, 0 = this thread
    constexpr int kClassIdle = 3;     // IOPRIO_CLASS_IDLE
    constexpr int kClassShift = 13;   // IOPRIO_CLASS_SHIFT
    (void)::syscall(SYS_ioprio_set, kWhoProcess, 0, kClassIdle << kClassShift);
}

struct RunResult {
    QString path;
    qint64 size = 0;
};

BackupResult<RunResult> runBackup(QString data, QString folder, BackupKey key, QByteArray settings, QDateTime date,
                                  qint64 keep, QStringList roots, std::shared_ptr<std::atomic<bool>> stop)
{
    becomeBackground();
    backuprun::Options options;
    options.mediaRoots = roots;
    options.stop = stop.get();
    const BackupResult<QString> made = backuprun::make(data, folder, key, settings, date, options);
    if (!made)
        return std::unexpected(made.error());
    backuprun::prune(folder, keep);
    const QFileInfo info(*made);
    return RunResult{*made, info.exists() ? info.size() : 0};
}

std::optional<QDateTime> dateOf(const SettingsStore &settings, const QString &key)
{
    const auto value = settings.object(key);
    if (!value || value->typeId() != QMetaType::QDateTime || !value->toDateTime().isValid())
        return std::nullopt;
    return value->toDateTime();
}

} // namespace

BackupStore::BackupStore(SettingsStore &settings, Services services, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_services(std::move(services))
    , m_backupThread(std::make_unique<QThreadPool>())
{
    m_backupThread->setMaxThreadCount(1);
    m_keyFile = m_services.keyFile.isEmpty() ? QDir(m_services.dataFolder).filePath(QLatin1String(restorefinish::kKeyFile))
                                             : m_services.keyFile;
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        fire(QPointer<BackupStore>(this));
        armTimer();
    });
    // Snapshots a backup run left when Mivel stopped in the middle of it go first.
    if (!m_services.dataFolder.isEmpty())
        backuprun::removeLeftoverSnapshots(m_services.dataFolder);
    load();
}

BackupStore::~BackupStore()
{
    // A backup under way stops at its next chunk and removes its partial file; quitting
    // doesn't wait for a whole backup.
    m_stop->store(true);
    m_backupThread->waitForDone();
}

void BackupStore::load()
{
    const auto folder = m_settings.object(kFolderKey);
    if (folder && folder->typeId() == QMetaType::QString && !folder->toString().isEmpty())
        m_folder = folder->toString();
    m_automatic = m_settings.storedBool(kAutomaticKey, true);
    const auto keep = m_settings.object(kKeepKey);
    if (keep && (keep->typeId() == QMetaType::Int || keep->typeId() == QMetaType::LongLong))
        m_keep = keep->toLongLong();
    if (const auto last = dateOf(m_settings, kLastKey))
        m_last = *last;
    const auto size = m_settings.object(kLastSizeKey);
    if (size && (size->typeId() == QMetaType::Int || size->typeId() == QMetaType::LongLong
                 || size->typeId() == QMetaType::Double))
        m_lastSize = size->toLongLong();
    const auto problem = m_settings.object(kProblemKey);
    if (problem && problem->typeId() == QMetaType::QString)
        m_problem = problem->toString();
    QFile file(m_keyFile);
    if (file.open(QIODevice::ReadOnly))
        m_key = BackupKey::fromJson(file.read(64 * 1024));
}

void BackupStore::start()
{
    if (m_started)
        return;
    m_started = true;
    if (m_services.testRun)
        return;
    const QDateTime now = m_services.now();
    if (!dateOf(m_settings, kFirstSeenKey))
        m_settings.setValue(kFirstSeenKey, now);
    restorefinish::pruneBeforeRestoreFolders(m_services.dataFolder, now);
    armTimer();
    QPointer<BackupStore> self(this);
    QTimer::singleShot(std::chrono::seconds(kFirstCheck), this, [self] { catchUp(self); });
    // Timers stand still while the computer sleeps: a wake looks again at once.
    if (m_services.session) {
        connect(m_services.session, &SessionWatch::sleepingChanged, this, [this](bool sleeping) {
            if (sleeping)
                return;
            fire(QPointer<BackupStore>(this));
            armTimer();
        });
    }
}

void BackupStore::armTimer()
{
    const qint64 jitter = qint64(QRandomGenerator::global()->bounded(quint32(kTolerance + 1)));
    m_timer.start(std::chrono::seconds(kInterval + jitter));
}

QCoro::Task<void> BackupStore::catchUp(QPointer<BackupStore> self)
{
    if (!self)
        co_return;
    const QDateTime now = self->m_services.now();
    const bool due = self->isDue(now);
    if (due)
        co_await self->backUpNow();
}

QCoro::Task<void> BackupStore::fire(QPointer<BackupStore> self)
{
    if (!self)
        co_return;
    co_await self->scheduledRun();
}

QCoro::Task<void> BackupStore::scheduledRun()
{
    QPointer<BackupStore> self(this);
    const QDateTime now = m_services.now();
    const bool due = isDue(now);
    if (due)
        co_await backUpNow();
    if (!self)
        co_return;
    remindIfStale(m_services.now());
}

void BackupStore::setFolder(const QString &folder)
{
    const bool wasSetUp = isSetUp();
    if (folder.isEmpty())
        m_settings.remove(kFolderKey);
    else
        m_settings.setValue(kFolderKey, folder);
    if (folder == m_folder)
        return;
    m_folder = folder;
    Q_EMIT folderChanged();
    if (wasSetUp != isSetUp())
        Q_EMIT setUpChanged();
}

void BackupStore::setAutomatic(bool on)
{
    m_settings.setValue(kAutomaticKey, on);
    if (on == m_automatic)
        return;
    m_automatic = on;
    Q_EMIT automaticChanged();
}

void BackupStore::setKeep(qint64 keep)
{
    m_settings.setValue(kKeepKey, keep);
    if (keep == m_keep)
        return;
    m_keep = keep;
    Q_EMIT keepChanged();
}

void BackupStore::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    Q_EMIT runningChanged();
}

void BackupStore::setRestoring(bool restoring)
{
    if (restoring == m_restoring)
        return;
    m_restoring = restoring;
    Q_EMIT restoringChanged();
}

void BackupStore::setProblem(const std::optional<QString> &problem)
{
    if (problem)
        m_settings.setValue(kProblemKey, *problem);
    else
        m_settings.remove(kProblemKey);
    if (problem == m_problem)
        return;
    m_problem = problem;
    Q_EMIT problemChanged();
}

void BackupStore::setLast(const QDateTime &last, qint64 size)
{
    m_settings.setValue(kLastKey, last);
    m_settings.setValue(kLastSizeKey, size);
    if (last == m_last && size == m_lastSize)
        return;
    m_last = last;
    m_lastSize = size;
    Q_EMIT lastChanged();
}

void BackupStore::setKeyValue(const std::optional<BackupKey> &key)
{
    if (key == m_key)
        return;
    const bool wasSetUp = isSetUp();
    const bool had = m_key.has_value();
    m_key = key;
    if (had != m_key.has_value() || true)
        Q_EMIT keyChanged();
    if (wasSetUp != isSetUp())
        Q_EMIT setUpChanged();
}

void BackupStore::setProgress(double value)
{
    QPointer<BackupStore> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, value] {
            if (!self || self->m_progress == value)
                return;
            self->m_progress = value;
            Q_EMIT self->progressChanged();
        },
        Qt::QueuedConnection);
}

bool BackupStore::isDue(const QDateTime &now) const
{
    if (!isSetUp() || !m_automatic)
        return false;
    if (!m_last.isValid())
        return true;
    return m_last.secsTo(now) > kDue;
}

QString BackupStore::backupFolderFor(const QString &chosen)
{
    const QString clean = QDir::cleanPath(chosen);
    if (QFileInfo(clean).fileName() == QLatin1String(kFolderName))
        return clean;
    return clean + QLatin1Char('/') + QLatin1String(kFolderName);
}

BackupResult<void> BackupStore::writePrivateFile(const QString &path, const QByteArray &bytes)
{
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    for (int attempt = 0; attempt < 8; ++attempt) {
        // A name the backup run leaves out (".mivel…") while it exists.
        const QString temp = folder + QStringLiteral("/.mivel-") + target.fileName() + QLatin1Char('-')
            + QString::number(QRandomGenerator::global()->generate64(), 36) + QStringLiteral(".tmp");
        const QByteArray native = QFile::encodeName(temp);
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return std::unexpected(BackupError::system(systemMessage(errno)));
        }
        const char *p = bytes.constData();
        qsizetype left = bytes.size();
        int error = 0;
        while (left > 0) {
            const ssize_t n = ::write(fd, p, size_t(left));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                error = errno;
                break;
            }
            p += n;
            left -= n;
        }
        if (!error && ::fsync(fd) != 0)
            error = errno;
        if (::close(fd) != 0 && !error)
            error = errno;
        if (!error && ::rename(native.constData(), QFile::encodeName(path).constData()) != 0)
            error = errno;
        if (error) {
            ::unlink(native.constData());
            return std::unexpected(BackupError::system(systemMessage(error)));
        }
        return {};
    }
    return std::unexpected(BackupError::system(QStringLiteral("The key file couldn't be written.")));
}

BackupResult<void> BackupStore::saveKey(const BackupKey &key)
{
    if (auto written = writePrivateFile(m_keyFile, key.toJson()); !written)
        return written;
    setKeyValue(key);
    return {};
}

QCoro::Task<BackupResult<void>> BackupStore::setPassword(QString password)
{
    QPointer<BackupStore> self(this);
    QFuture<std::optional<BackupKey>> future = QtConcurrent::run([password] { return BackupKey::make(password); });
    const std::optional<BackupKey> made = co_await future;
    if (!self)
        co_return std::unexpected(BackupError::system(QStringLiteral("Mivel is quitting.")));
    if (!made)
        co_return std::unexpected(BackupError::system(QStringLiteral("The system's random generator failed.")));
    BackupResult<void> saved = saveKey(*made);
    co_return saved;
}

QCoro::Task<BackupResult<void>> BackupStore::setUp(QString chosenFolder, QString password)
{
    QPointer<BackupStore> self(this);
    const QString folder = backupFolderFor(chosenFolder);
    if (!QDir().mkpath(folder))
        co_return std::unexpected(BackupError::system(QStringLiteral("The folder %1 couldn't be made.").arg(folder)));
    BackupResult<void> keyed = co_await setPassword(password);
    if (!keyed)
        co_return keyed;
    if (!self)
        co_return BackupResult<void>{};
    setFolder(folder);
    co_await backUpNow();
    co_return BackupResult<void>{};
}

QByteArray BackupStore::travellingSettings() const
{
    QVariantMap carried;
    const QVariantMap all = m_settings.dictionary();
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        if (backuprun::keepsSetting(it.key()))
            carried.insert(it.key(), it.value());
    }
    return settingsplist::encode(carried).value_or(QByteArray());
}

BackupStore::Copies BackupStore::copies() const
{
    Copies found;
    if (!m_folder.isEmpty() && QFileInfo(m_folder).isDir())
        found.backups = backuprun::list(m_folder);
    if (!m_services.dataFolder.isEmpty())
        found.beforeRestore = restorefinish::beforeRestoreFolders(m_services.dataFolder);
    return found;
}

BackupResult<void> BackupStore::deleteCopies(const Copies &wanted)
{
    if (m_running || m_restoring)
        return std::unexpected(BackupError::system(
            QStringLiteral("A backup or a restore is under way; delete the backups once it's done.")));
    const Copies now = copies();
    QStringList failed;
    bool lastGone = false;
    for (const QString &path : wanted.backups) {
        if (!now.backups.contains(path))
            continue;
        if (QFile::remove(path))
            lastGone = true;
        else
            failed << path;
    }
    for (const QString &path : wanted.beforeRestore) {
        if (!now.beforeRestore.contains(path))
            continue;
        if (!QDir(path).removeRecursively())
            failed << path;
    }
    if (lastGone && backuprun::list(m_folder).isEmpty()) {
        m_settings.remove(kLastKey);
        m_settings.remove(kLastSizeKey);
        if (m_last.isValid() || m_lastSize != 0) {
            m_last = QDateTime();
            m_lastSize = 0;
            Q_EMIT lastChanged();
        }
    }
    if (!failed.isEmpty()) {
        logLine(QStringLiteral("Couldn't delete: ") + failed.join(QStringLiteral(", ")));
        return std::unexpected(
            BackupError::system(QStringLiteral("Mivel couldn't delete %1.").arg(failed.join(QStringLiteral(", ")))));
    }
    return {};
}

QCoro::Task<bool> BackupStore::backUpNow()
{
    if (m_running || m_restoring)
        co_return false;
    if (m_folder.isEmpty())
        co_return false;
    if (!m_key) {
        setProblem(BackupError::noKey().message());
        co_return false;
    }
    setRunning(true);
    QPointer<BackupStore> self(this);
    const QByteArray settings = travellingSettings();
    const QStringList roots = m_services.mediaRoots.value_or(backuprun::mediaRoots());
    QFuture<BackupResult<RunResult>> future = QtConcurrent::run(m_backupThread.get(), runBackup, m_services.dataFolder,
                                                                m_folder, *m_key, settings, m_services.now(), m_keep,
                                                                roots, m_stop);
    const BackupResult<RunResult> result = co_await future;
    if (!self)
        co_return false;
    if (result) {
        setLast(m_services.now(), result->size);
        setProblem(std::nullopt);
        setRunning(false);
        co_return true;
    }
    logLine(QStringLiteral("Backup failed: ") + result.error().message());
    setProblem(result.error().message());
    setRunning(false);
    co_return false;
}

void BackupStore::remindIfStale(const QDateTime &now)
{
    if (const auto reminded = dateOf(m_settings, kRemindedKey); reminded && reminded->secsTo(now) < kReminderGap)
        return;
    QString title;
    QString body;
    const QString connect = QStringLiteral("Connect your backup disk, or choose another folder in Settings → Backup.");
    const auto firstSeen = dateOf(m_settings, kFirstSeenKey);
    if (isSetUp()) {
        if (m_last.isValid()) {
            if (m_last.secsTo(now) <= kStale)
                return;
            title = QStringLiteral("Mivel hasn't backed up for a week");
        } else {
            // Set up, but no backup has ever finished (the first one failed): say so too.
            if (!firstSeen || firstSeen->secsTo(now) <= kReminderGap)
                return;
            title = QStringLiteral("Mivel hasn't made a backup yet");
        }
        body = m_problem.value_or(connect);
    } else {
        if (!firstSeen || firstSeen->secsTo(now) <= kReminderGap)
            return;
        title = QStringLiteral("Back up Mivel");
        body = QStringLiteral("So a new computer never starts from scratch: Settings → Backup takes a minute. "
                              "It stays private, locked with your password.");
    }
    m_settings.setValue(kRemindedKey, now);
    if (m_services.notices)
        m_services.notices->post({title, body});
}

QString BackupStore::stagingFolder() const
{
    const QString data = QDir::cleanPath(QFileInfo(m_services.dataFolder).absoluteFilePath());
    return QFileInfo(data).absolutePath() + QLatin1Char('/') + QLatin1String(restorefinish::kStagingName);
}

BackupResult<void> BackupStore::checkFreeSpace(const QString &backupFile, const QString &dataFolder,
                                               const backupreader::FreeSpace &freeSpace)
{
    const QFileInfo info(backupFile);
    const qint64 needed = info.exists() ? 2 * info.size() : 0;
    const QString parent = QFileInfo(QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath())).absolutePath();
    const std::optional<qint64> available = freeSpace ? freeSpace(parent) : std::nullopt;
    if (!available || *available >= needed)
        return {};
    return std::unexpected(BackupError::damaged(QStringLiteral("not enough free space on this computer — ")
                                                + QLocale().formattedDataSize(needed, 1, QLocale::DataSizeSIFormat)
                                                + QStringLiteral(" needed")));
}

BackupResult<backupreader::Summary> BackupStore::stageRestore(const QString &backupFile, const QString &dataFolder,
                                                              const QString &password, const QString &staging,
                                                              const std::function<void(double)> &progress,
                                                              const backupreader::FreeSpace &freeSpace)
{
    if (auto space = checkFreeSpace(backupFile, dataFolder, freeSpace); !space)
        return std::unexpected(space.error());
    const BackupResult<BackupKey> key = backupreader::key(backupFile, password);
    if (!key)
        return std::unexpected(key.error());
    backupreader::UnpackOptions options;
    options.settingsDestination = staging + QLatin1Char('/') + QLatin1String(restorefinish::kSettingsFile);
    options.progress = progress;
    options.freeSpace = freeSpace;
    const BackupResult<backupreader::Summary> summary = backupreader::unpack(backupFile, *key, staging, options);
    if (!summary)
        return summary;
    if (auto written = writePrivateFile(staging + QLatin1Char('/') + QLatin1String(restorefinish::kKeyFile),
                                        key->toJson());
        !written)
        return std::unexpected(written.error());
    // The marker says everything above is complete; a restore whose marker didn't land is not a
    // restore, and saying it worked would have the next launch throw it away.
    const QByteArray marker = QFile::encodeName(staging + QLatin1Char('/') + QLatin1String(restorefinish::kMarker));
    const int fd = ::open(marker.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::unexpected(BackupError::system(systemMessage(errno)));
    const bool synced = ::fsync(fd) == 0;
    const int syncError = errno;
    ::close(fd);
    if (!synced)
        return std::unexpected(BackupError::system(systemMessage(syncError)));
    const int dir = ::open(QFile::encodeName(staging).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return summary;
}

QCoro::Task<BackupResult<backupreader::Summary>> BackupStore::restore(QString backupFile, QString password)
{
    if (m_restoring)
        co_return std::unexpected(BackupError::damaged(QStringLiteral("a restore is already running")));
    setRestoring(true);
    if (m_progress != 0) {
        m_progress = 0;
        Q_EMIT progressChanged();
    }
    QPointer<BackupStore> self(this);
    const QString staging = stagingFolder();
    const QString data = m_services.dataFolder;
    const backupreader::FreeSpace freeSpace = m_services.freeSpace;
    // Progress hops to this thread, at most every half percent.
    auto last = std::make_shared<std::atomic<int>>(-1);
    std::function<void(double)> progress = [self, last](double value) {
        const int step = int(value * 200);
        if (step == last->exchange(step) && value < 1.0)
            return;
        if (self)
            self->setProgress(value);
    };
    QFuture<BackupResult<backupreader::Summary>> future
        = QtConcurrent::run(stageRestore, backupFile, data, password, staging, progress, freeSpace);
    const BackupResult<backupreader::Summary> result = co_await future;
    if (!self)
        co_return result;
    if (result && m_progress != 1.0) {
        m_progress = 1.0;
        Q_EMIT progressChanged();
    }
    setRestoring(false);
    co_return result;
}

QString BackupStore::relaunchScript(qint64 pid)
{
    return QStringLiteral("while /bin/kill -0 %1 2>/dev/null; do /bin/sleep 0.2; done; exec \"$0\"").arg(pid);
}

void BackupStore::relaunch()
{
    const QString program = QCoreApplication::applicationFilePath();
    if (!QProcess::startDetached(QStringLiteral("/bin/sh"),
                                 {QStringLiteral("-c"), relaunchScript(QCoreApplication::applicationPid()), program}))
        logLine(QStringLiteral("Mivel couldn't arrange to start again; start it yourself to finish the restore."));
    if (m_services.quit)
        m_services.quit();
    else
        QCoreApplication::quit();
}

} // namespace mivel
