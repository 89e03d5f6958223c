#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>

class QSocketNotifier;

namespace mivel {

// One change of one file (never of a folder) that a watched tree saw.
struct FileChange {
    enum Flag { Created = 1, Removed = 2, Renamed = 4 };
    QString path;
    int flags = 0;
    QString movedFrom; // for a file moved within the watched trees: where it was
    bool operator==(const FileChange &) const = default;
};

// Files created, removed and moved in whole folder trees, through Linux inotify. Every folder
// of a tree gets a watch of its own; folders that appear later are watched as they appear, and
// the files already inside them when they are found are reported too (as created, or as moved
// when the folder was moved in), so that nothing written between a folder's creation and its
// watch is missed. A root that doesn't exist yet is watched for from its parent folder.
// Changes are handed out in batches: the first change of a batch starts the latency, and all
// changes until it ends form one batch.
//
// Lives on one thread (start it there); its signal can be connected across threads.
class InotifyWatcher : public QObject
{
    Q_OBJECT
public:
    // True for a folder not to watch (nor anything below it).
    using FolderFilter = std::function<bool(const QString &folder)>;

    static constexpr int kDeepest = 32; // folders below this depth are not watched

    InotifyWatcher(QStringList roots, FolderFilter skip, std::chrono::milliseconds latency, QObject *parent = nullptr);
    ~InotifyWatcher() override;

    // Opens inotify and watches the trees; false when inotify can't be opened.
    bool start();
    // The folders watched now.
    [[nodiscard]] int watchCount() const { return int(m_paths.size()); }
    // A watch could not be added because the user's inotify watch limit was reached.
    [[nodiscard]] bool limitReached() const { return m_limitReached; }

Q_SIGNALS:
    void changed(const QList<mivel::FileChange> &batch);

private:
    void readEvents();
    void watchTree(const QString &folder, int depth, int reportFlags);
    int addWatch(const QString &folder);
    void unwatchTree(const QString &folder);
    void watchMissingRoot(const QString &root);
    [[nodiscard]] int depthOf(const QString &path) const;
    void queue(const QString &path, int flags, const QString &movedFrom = {});
    void flush();

    QStringList m_roots;
    FolderFilter m_skip;
    QTimer m_latency;
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QHash<int, QString> m_paths;     // watch descriptor -> folder
    QHash<QString, int> m_watches;   // folder -> watch descriptor
    QHash<int, QStringList> m_awaited; // parent's watch -> roots not there yet
    QHash<quint32, QString> m_movedFrom; // rename cookie -> the file's old path
    QList<FileChange> m_pending;
    bool m_limitReached = false;
};

} // namespace mivel
