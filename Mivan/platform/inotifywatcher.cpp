#include "platform/inotifywatcher.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <cerrno>
#include <climits>

#include <sys/inotify.h>
#include <unistd.h>

namespace mivel {
namespace {

Q_LOGGING_CATEGORY(lcFileEvents, "mivel.platform.files")

constexpr uint32_t kFolderMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;
// Added to whatever the parent is watched for already.
constexpr uint32_t kParentMask = IN_CREATE | IN_MOVED_TO | IN_ONLYDIR | IN_DONT_FOLLOW | IN_MASK_ADD;

QString parentOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

bool isInside(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

InotifyWatcher::InotifyWatcher(QStringList roots, FolderFilter skip, std::chrono::milliseconds latency, QObject *parent)
    : QObject(parent)
    , m_roots(std::move(roots))
    , m_skip(std::move(skip))
    , m_latency(this) // a child, so that it moves to the watcher's thread with it
{
    m_latency.setSingleShot(true);
    m_latency.setInterval(latency);
    connect(&m_latency, &QTimer::timeout, this, &InotifyWatcher::flush);
}

InotifyWatcher::~InotifyWatcher()
{
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

bool InotifyWatcher::start()
{
    if (m_fd >= 0)
        return true;
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) {
        qCWarning(lcFileEvents) << "inotify can't be opened:" << qt_error_string(errno);
        return false;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read);
    connect(m_notifier, &QSocketNotifier::activated, this, &InotifyWatcher::readEvents);
    for (QString &root : m_roots) {
        root = QDir::cleanPath(root);
        // Watched from its parent too, so that it is found again when it is made anew.
        watchMissingRoot(root);
        if (QFileInfo(root).isDir())
            watchTree(root, 0, 0);
    }
    return true;
}

int InotifyWatcher::addWatch(const QString &folder)
{
    const QByteArray name = QFile::encodeName(folder);
    const int wd = ::inotify_add_watch(m_fd, name.constData(), kFolderMask);
    if (wd < 0) {
        if (errno == ENOSPC && !m_limitReached) {
            m_limitReached = true;
            qCWarning(lcFileEvents) << "The inotify watch limit is reached; folders from" << folder
                                    << "on aren't watched (raise fs.inotify.max_user_watches).";
        }
        return -1;
    }
    // The same folder under a new name (moved within the tree) keeps its descriptor.
    if (const QString old = m_paths.value(wd); !old.isEmpty() && old != folder)
        m_watches.remove(old);
    m_paths.insert(wd, folder);
    m_watches.insert(folder, wd);
    return wd;
}

void InotifyWatcher::watchTree(const QString &folder, int depth, int reportFlags)
{
    if (depth > kDeepest || (m_skip && m_skip(folder)))
        return;
    if (addWatch(folder) < 0)
        return;
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink()) {
            if (reportFlags)
                queue(entry.absoluteFilePath(), reportFlags);
            continue;
        }
        if (entry.isDir())
            watchTree(entry.absoluteFilePath(), depth + 1, reportFlags);
        else if (reportFlags)
            queue(entry.absoluteFilePath(), reportFlags);
    }
}

void InotifyWatcher::unwatchTree(const QString &folder)
{
    for (auto it = m_watches.begin(); it != m_watches.end();) {
        if (isInside(it.key(), folder)) {
            ::inotify_rm_watch(m_fd, it.value());
            m_paths.remove(it.value());
            it = m_watches.erase(it);
        } else {
            ++it;
        }
    }
}

void InotifyWatcher::watchMissingRoot(const QString &root)
{
    const QString parent = parentOf(root);
    if (!QFileInfo(parent).isDir())
        return;
    const QByteArray name = QFile::encodeName(parent);
    const int wd = ::inotify_add_watch(m_fd, name.constData(), kParentMask);
    if (wd < 0)
        return;
    m_awaited[wd] << root;
}

void InotifyWatcher::readEvents()
{
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length <= 0)
            return;
        for (ssize_t offset = 0; offset < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            offset += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                qCWarning(lcFileEvents) << "Some file events were lost (the inotify queue overflowed).";
                continue;
            }
            const QString name = event->len ? QFile::decodeName(event->name) : QString();
            if (const auto awaited = m_awaited.constFind(event->wd); awaited != m_awaited.constEnd()) {
                if (!(event->mask & IN_ISDIR) || name.isEmpty())
                    continue;
                const QString path = m_paths.contains(event->wd)
                    ? m_paths.value(event->wd) + QLatin1Char('/') + name
                    : parentOf(awaited->constFirst()) + QLatin1Char('/') + name;
                if (awaited->contains(path) && !m_watches.contains(path))
                    watchTree(path, 0, (event->mask & IN_MOVED_TO) ? FileChange::Renamed : FileChange::Created);
                if (!m_paths.contains(event->wd))
                    continue;
            }
            if (event->mask & IN_IGNORED) {
                if (const QString folder = m_paths.take(event->wd); !folder.isEmpty())
                    m_watches.remove(folder);
                continue;
            }
            const QString folder = m_paths.value(event->wd);
            if (folder.isEmpty() || name.isEmpty())
                continue;
            const QString path = folder + QLatin1Char('/') + name;
            if (event->mask & IN_ISDIR) {
                if (event->mask & IN_CREATE)
                    watchTree(path, depthOf(path), FileChange::Created);
                else if (event->mask & IN_MOVED_TO)
                    watchTree(path, depthOf(path), FileChange::Renamed);
                else if (event->mask & (IN_DELETE | IN_MOVED_FROM))
                    unwatchTree(path);
                continue;
            }
            if (event->mask & IN_CREATE) {
                queue(path, FileChange::Created);
            } else if (event->mask & IN_DELETE) {
                queue(path, FileChange::Removed);
            } else if (event->mask & IN_MOVED_FROM) {
                if (m_movedFrom.size() > 1024)
                    m_movedFrom.clear(); // the other halves went outside the trees
                m_movedFrom.insert(event->cookie, path);
                queue(path, FileChange::Renamed);
            } else if (event->mask & IN_MOVED_TO) {
                queue(path, FileChange::Renamed, m_movedFrom.take(event->cookie));
            }
        }
    }
}

int InotifyWatcher::depthOf(const QString &path) const
{
    for (const QString &root : m_roots)
        if (isInside(path, root))
            return int(path.count(QLatin1Char('/')) - root.count(QLatin1Char('/')));
    return 0;
}

void InotifyWatcher::queue(const QString &path, int flags, const QString &movedFrom)
{
    m_pending.append(FileChange{path, flags, movedFrom});
    if (!m_latency.isActive())
        m_latency.start();
}

void InotifyWatcher::flush()
{
    if (m_pending.isEmpty())
        return;
    Q_EMIT changed(std::exchange(m_pending, {}));
}

} // namespace mivel
