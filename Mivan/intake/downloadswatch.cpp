#include "intake/downloadswatch.h"

#include "app/settingsstore.h"
#include "intake/filerouter.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace mivel {

// ---- the scan -----------------------------------------------------------------------------

DownloadsScan::DownloadsScan(SettingsStore &settings, QString folder, std::function<bool()> automatic, Route route)
    : m_settings(settings)
    , m_folder(std::move(folder))
    , m_automatic(std::move(automatic))
    , m_route(std::move(route))
{
}

std::mutex &DownloadsScan::scanLock()
{
    static std::mutex lock;
    return lock;
}

QString DownloadsScan::seenEntry(const QFileInfo &file)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(file.absoluteFilePath());
    const qulonglong inode = ::lstat(name.constData(), &st) == 0 ? qulonglong(st.st_ino) : 0;
    return file.absoluteFilePath() + QLatin1Char('\t') + QString::number(inode) + QLatin1Char(':')
           + QString::number(file.size()) + QLatin1Char(':')
           + QString::number(file.lastModified().toUTC().toMSecsSinceEpoch());
}

bool DownloadsScan::isNewFile(const QFileInfo &file, const QSet<QString> &seen, const QDateTime &now)
{
    if (!routedFileKinds().contains(file.suffix().toLower()))
        return false;
    if (file.isSymLink() || !file.isFile())
        return false;
    // An empty file is taken once it has stayed empty a minute with no download beside it
    // (a browser makes the final name empty while the ".part" file fills), so that it is told.
    if (file.size() < 1) {
        const QDateTime modified = file.lastModified().toUTC();
        if (!modified.isValid() || modified.toMSecsSinceEpoch() >= now.toMSecsSinceEpoch() - kEmptyForMs)
            return false;
        for (const char *part : {".part", ".crdownload", ".download"})
            if (QFileInfo::exists(file.absoluteFilePath() + QLatin1String(part)))
                return false;
    }
    if (file.fileName().endsWith(QLatin1String(".download")))
        return false;
    if (seen.contains(seenEntry(file)))
        return false;
    const QDateTime modified = file.lastModified().toUTC();
    if (!modified.isValid() || modified.toMSecsSinceEpoch() >= now.toMSecsSinceEpoch() - kStillArrivingMs)
        return false;
    QDateTime added = file.metadataChangeTime().toUTC();
    if (!added.isValid())
        added = file.birthTime().toUTC();
    return added.isValid() && added > now.addSecs(-kNewForSeconds);
}

QStringList DownloadsScan::newFiles(const QFileInfoList &listing, SettingsStore &settings, const QDateTime &now)
{
    QStringList seenList;
    if (const std::optional<QVariant> stored = settings.object(QLatin1String(kSeenKey));
        stored && (stored->typeId() == QMetaType::QStringList || stored->typeId() == QMetaType::QVariantList))
        seenList = stored->toStringList();
    const QSet<QString> seen(seenList.cbegin(), seenList.cend());

    QStringList found;
    for (const QFileInfo &file : listing) {
        if (isNewFile(file, seen, now)) {
            found << file.absoluteFilePath();
            seenList << seenEntry(file);
        }
    }
    if (found.isEmpty())
        return found;
    if (seenList.size() > kMostSeen) {
        // Entries of files still here and young enough to be routed stay; the oldest of the
        // others go first.
        QSet<QString> keep;
        for (const QFileInfo &file : listing) {
            QDateTime added = file.metadataChangeTime().toUTC();
            if (!added.isValid())
                added = file.birthTime().toUTC();
            if (added.isValid() && added > now.addSecs(-kNewForSeconds))
                keep.insert(seenEntry(file));
        }
        qsizetype excess = seenList.size() - kMostSeen;
        QStringList trimmed;
        trimmed.reserve(seenList.size());
        for (const QString &entry : std::as_const(seenList)) {
            if (excess > 0 && !keep.contains(entry)) {
                --excess;
                continue;
            }
            trimmed << entry;
        }
        seenList = std::move(trimmed);
    }
    settings.setValue(QLatin1String(kSeenKey), seenList);
    return found;
}

QFileInfoList DownloadsScan::listing(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return {};
    // Hidden files are left out; folders and links fail the new-file test.
    return dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

QCoro::Task<int> DownloadsScan::scan(QDateTime now)
{
    if (m_automatic && !m_automatic())
        co_return 0;
    SettingsStore *settings = &m_settings;
    const QString folder = m_folder;
    QFuture<QStringList> picking = QtConcurrent::run([settings, folder, now] {
        const QFileInfoList entries = listing(folder);
        std::lock_guard<std::mutex> locked(scanLock());
        return newFiles(entries, *settings, now);
    });
    const QStringList files = co_await picking;
    int routed = 0;
    for (const QString &file : files) {
        if (!m_route)
            break;
        auto routing = m_route(file, now);
        co_await std::move(routing);
        ++routed;
    }
    co_return routed;
}

// ---- the watcher --------------------------------------------------------------------------

namespace {

constexpr uint32_t kMask = IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF
                           | IN_MOVE_SELF;

// Lives on the watcher's thread: reads the events and keeps the burst's timers.
class WatchWorker : public QObject
{
public:
    WatchWorker(std::chrono::milliseconds quiet, std::chrono::milliseconds longest, std::function<void()> burst)
        : m_longest(longest)
        , m_burst(std::move(burst))
        , m_quiet(this) // moves to the watcher's thread with its owner
    {
        m_quiet.setSingleShot(true);
        m_quiet.setInterval(quiet);
        QObject::connect(&m_quiet, &QTimer::timeout, this, [this] { fire(); });
    }

    ~WatchWorker() override
    {
        delete m_notifier;
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool open(const QString &folder)
    {
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd < 0)
            return false;
        const QByteArray name = QFile::encodeName(folder);
        if (::inotify_add_watch(m_fd, name.constData(), kMask | IN_ONLYDIR) < 0) {
            ::close(m_fd);
            m_fd = -1;
            return false;
        }
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier, &QSocketNotifier::activated, this, [this] { read(); });
        return true;
    }

private:
    void read()
    {
        alignas(inotify_event) char buffer[64 * 1024];
        bool any = false;
        for (;;) {
            const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            if (length < 0 && errno == EINTR)
                continue;
            if (length <= 0)
                break;
            // Every event (an overflow too) means: look at the folder again.
            any = true;
        }
        if (!any)
            return;
        if (!m_burstStarted.isValid())
            m_burstStarted.start();
        if (m_burstStarted.elapsed() >= m_longest.count())
            fire();
        else
            m_quiet.start();
    }

    void fire()
    {
        m_quiet.stop();
        m_burstStarted.invalidate();
        m_burst();
    }

    std::chrono::milliseconds m_longest;
    std::function<void()> m_burst;
    QTimer m_quiet;
    QElapsedTimer m_burstStarted;
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace

DownloadsWatch::DownloadsWatch(QString folder, std::function<void()> changed, std::chrono::milliseconds quiet,
                               std::chrono::milliseconds longestWait, QObject *parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_changed(std::move(changed))
    , m_quiet(quiet)
    , m_longestWait(longestWait)
{
}

DownloadsWatch::~DownloadsWatch()
{
    if (!m_thread)
        return;
    QObject *worker = m_worker;
    QMetaObject::invokeMethod(worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

bool DownloadsWatch::start()
{
    if (m_thread)
        return true;
    const QString folder = QFileInfo(m_folder).canonicalFilePath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    auto thread = std::make_unique<QThread>();
    thread->setObjectName(QStringLiteral("mivel.downloads.watch"));
    QPointer<DownloadsWatch> self(this);
    auto *worker = new WatchWorker(m_quiet, m_longestWait, [self] {
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                if (!self)
                    return;
                ++self->m_bursts;
                if (self->m_changed)
                    self->m_changed();
            },
            Qt::QueuedConnection);
    });
    worker->moveToThread(thread.get());
    thread->start();
    bool opened = false;
    QMetaObject::invokeMethod(worker, [worker, folder, &opened] { opened = worker->open(folder); },
                              Qt::BlockingQueuedConnection);
    if (!opened) {
        QMetaObject::invokeMethod(worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
        thread->quit();
        thread->wait();
        return false;
    }
    m_worker = worker;
    m_thread = thread.release();
    return true;
}

} // namespace mivel
