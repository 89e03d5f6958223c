#pragma once

#include "memory/memorytypes.h"
#include "platform/inotifywatcher.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>
#include <optional>

namespace mivel {

// Where a downloaded file came from (platform/fileorigin.h in the app; a table in tests).
using OriginLookup = std::function<std::optional<QString>(const QString &path)>;

// The rows of one batch of file changes: the first change of each path counts; ignored paths
// (hidden, temporary, dependency and build folders) are dropped; a file that exists now was
// "added", or "moved here" when it was renamed or moved in, else it was "removed". A file inside
// `downloads` that knows where it came from gets " from " and the address. A file renamed from
// a temporary name in the same batch (a download finishing: "report.pdf.crdownload" ->
// "report.pdf") was added rather than moved. Folders with more than 8 rows become one summary row.
[[nodiscard]] QList<FileEvent> fileEventRows(const QList<FileChange> &changes, const QString &downloads,
                                             const OriginLookup &origin);

// The file recorder's half that runs off the main thread: it watches the folders on a thread
// of its own, makes the rows there (existence tests and extended attributes touch the disk)
// and hands each batch's rows to the thread it was made on, in order.
class FileEventRecorder : public QObject
{
    Q_OBJECT
public:
    static constexpr int kLatencyMs = 2000;

    // `folders` whole trees; `downloads` the folder whose files carry their origin.
    FileEventRecorder(QStringList folders, QString downloads, OriginLookup origin, int latencyMs = kLatencyMs,
                      QObject *parent = nullptr);
    ~FileEventRecorder() override;

    // The user's Downloads, Desktop and Documents folders (XDG user folders), in that order.
    [[nodiscard]] static QStringList defaultFolders();
    [[nodiscard]] static QString defaultDownloads();

    // Starts watching; `started` follows once the trees are watched.
    void start();

Q_SIGNALS:
    // `ok` false: inotify couldn't be opened and no file events come this run.
    void started(bool ok, int watchedFolders);
    void rows(const QList<mivel::FileEvent> &rows);

private:
    QStringList m_folders;
    QString m_downloads;
    OriginLookup m_origin;
    int m_latencyMs;
    QThread m_thread;
    bool m_running = false;
};

} // namespace mivel
