#pragma once

// The Downloads watcher and the scan that picks the files that arrived there.
//
// DownloadsWatch watches one folder (not its subfolders) with inotify on a thread of its own:
// files created, moved in, written and closed, or deleted. Once the folder has been quiet for
// 2.5 s (and at the latest 30 s after the first change of a burst that never stops) it tells
// its owner on the owner's thread; a storm of thousands of files is one call.
//
// DownloadsScan lists the folder's top level (hidden files, folders and links left out), picks
// the new files under one process-wide lock and remembers them in "files.seen" before handing
// each one, in listing order and one at a time, to the router. A file is new when:
//   - its lower-cased extension is one the router reads;
//   - it is a regular file whose name doesn't end in ".download"; an empty one only once it has
//     been empty a minute with no ".part", ".crdownload" or ".download" beside it (the router
//     then tells that it couldn't be read);
//   - it was last written at least 2 s before the scan (else it is still arriving);
//   - it was added to the folder (its change time, else its birth) less than 24 hours ago;
//   - its identity (path, inode, size and modification time) isn't remembered: next month's
//     "statement.pdf" saved over this month's is a new file, the same file seen again is not.
// Files skipped are not remembered and are looked at again by the next scan. "files.seen" keeps
// the newest 600 entries, except that entries of files still in the folder and younger than a
// day are never dropped (a folder of 3,000 new files doesn't make the first 2,400 new again).

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QFileInfo>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

namespace mivel {

class SettingsStore;

class DownloadsScan
{
public:
    static constexpr int kMostSeen = 600;
    static constexpr qint64 kStillArrivingMs = 2000;
    static constexpr qint64 kEmptyForMs = 60'000;
    static constexpr qint64 kNewForSeconds = 86'400;
    static constexpr auto kSeenKey = "files.seen";

    // Routes one new file (the scan waits for it before the next).
    using Route = std::function<QCoro::Task<void>(QString path, QDateTime now)>;

    // `folder`: the folder scanned; `automatic`: whether files are read on their own now.
    DownloadsScan(SettingsStore &settings, QString folder, std::function<bool()> automatic, Route route);

    [[nodiscard]] const QString &folder() const { return m_folder; }

    // Lists the folder off the calling thread, then routes each new file; the number routed.
    // Nothing is listed or remembered while files aren't read on their own.
    QCoro::Task<int> scan(QDateTime now);

    // The entry "files.seen" keeps for a file: its absolute path, a tab, and "inode:size:mtime".
    [[nodiscard]] static QString seenEntry(const QFileInfo &file);
    // The test for one file of the listing.
    [[nodiscard]] static bool isNewFile(const QFileInfo &file, const QSet<QString> &seen, const QDateTime &now);
    // Picks the new files of a listing and remembers them; hold scanLock() while calling it.
    [[nodiscard]] static QStringList newFiles(const QFileInfoList &listing, SettingsStore &settings, const QDateTime &now);
    // The one lock over choosing new files and rewriting "files.seen".
    static std::mutex &scanLock();
    // The folder's top level as the scan sees it.
    [[nodiscard]] static QFileInfoList listing(const QString &folder);

private:
    SettingsStore &m_settings;
    QString m_folder;
    std::function<bool()> m_automatic;
    Route m_route;
};

class DownloadsWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kQuiet{2500};
    static constexpr std::chrono::milliseconds kLongestWait{30000};

    // `changed` runs on this object's thread once a burst of changes is over.
    DownloadsWatch(QString folder, std::function<void()> changed, std::chrono::milliseconds quiet = kQuiet,
                   std::chrono::milliseconds longestWait = kLongestWait, QObject *parent = nullptr);
    ~DownloadsWatch() override;

    // Starts watching; a second call does nothing. False when the folder can't be watched (it
    // doesn't exist, or inotify can't be opened); a later call tries again.
    bool start();
    [[nodiscard]] bool watching() const { return m_thread != nullptr; }
    [[nodiscard]] const QString &folder() const { return m_folder; }
    // How many times `changed` ran.
    [[nodiscard]] int bursts() const { return m_bursts; }

private:
    QString m_folder;
    std::function<void()> m_changed;
    std::chrono::milliseconds m_quiet;
    std::chrono::milliseconds m_longestWait;
    QThread *m_thread = nullptr;
    QObject *m_worker = nullptr;
    int m_bursts = 0;
};

} // namespace mivel
