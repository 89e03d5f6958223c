#include "paperwork/documentfinder.h"

#include "paperwork/documentreading.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace mivel {
namespace {

namespace fs = std::filesystem;

QDateTime fromFileTime(fs::file_time_type t)
{
    const auto system = std::chrono::file_clock::to_sys(t);
    const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(system.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
}

} // namespace

const QStringList &documentExtensions()
{
    static const QStringList extensions{"pdf", "jpg", "jpeg", "png", "heic"};
    return extensions;
}

QStringList documentFolders(const QString &home)
{
    const QString cleanHome = QDir::cleanPath(home);
    const std::pair<QStandardPaths::StandardLocation, const char *> places[] = {
        {QStandardPaths::DownloadLocation, "Downloads"},
        {QStandardPaths::DocumentsLocation, "Documents"},
        {QStandardPaths::DesktopLocation, "Desktop"}};
    QStringList folders;
    for (const auto &[location, name] : places) {
        QString folder = QDir::cleanPath(QStandardPaths::writableLocation(location));
        // A user folder outside the home, or the home itself, is not where this looks.
        if (folder.isEmpty() || folder == cleanHome || !folder.startsWith(cleanHome + QLatin1Char('/')))
            folder = cleanHome + QLatin1Char('/') + QLatin1String(name);
        folders << folder;
    }
    return folders;
}

QList<DocumentCandidate> documentFiles(const QStringList &folders, const QStringList &extensions)
{
    QList<DocumentCandidate> all;
    for (const QString &folder : folders) {
        std::error_code ec;
        // Never follows a directory link (the default), and links are skipped below as well.
        fs::recursive_directory_iterator it(fs::path(folder.toStdString()), fs::directory_options::skip_permission_denied,
                                            ec);
        if (ec)
            continue;
        int count = 0;
        for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
            if (ec)
                break;
            const int depth = it.depth() + 1;
            const fs::directory_entry &entry = *it;
            const std::string name = entry.path().filename().string();
            std::error_code sec;
            const fs::file_status status = entry.symlink_status(sec);
            if (sec)
                continue;
            if (name.starts_with('.') || fs::is_symlink(status)) {
                if (fs::is_directory(status))
                    it.disable_recursion_pending();
                continue;
            }
            if (fs::is_directory(status)) {
                if (depth >= kDocumentWalkDepth)
                    it.disable_recursion_pending();
                continue;
            }
            if (!fs::is_regular_file(status))
                continue;
            const QString extension = QString::fromStdString(entry.path().extension().string()).mid(1).toLower();
            if (!extensions.contains(extension))
                continue;
            if (count >= kMostCandidatesPerFolder)
                break;
            DocumentCandidate candidate;
            candidate.path = QString::fromStdString(entry.path().string());
            std::error_code tec;
            const fs::file_time_type modified = entry.last_write_time(tec);
            if (!tec)
                candidate.modified = fromFileTime(modified);
            all << candidate;
            ++count;
        }
    }
    std::stable_sort(all.begin(), all.end(), [](const DocumentCandidate &a, const DocumentCandidate &b) {
        if (!b.modified.isValid())
            return a.modified.isValid();
        return a.modified.isValid() && a.modified > b.modified;
    });
    return all;
}

QCoro::Task<QList<LifeDocument>> scanForDocuments(QString home, QDateTime now, DocumentFinderParts parts)
{
    const QStringList folders = documentFolders(home);
    QFuture<QList<DocumentCandidate>> walking =
        QtConcurrent::run([folders] { return documentFiles(folders, documentExtensions()); });
    QList<DocumentCandidate> candidates = co_await walking;
    if (candidates.size() > kMostFilesRead)
        candidates.resize(kMostFilesRead);

    QList<LifeDocument> found;
    // (each awaited task is named first: g++ 12 may destroy temporaries of a co_await twice)
    const int total = int(candidates.size());
    int done = 0;
    for (const DocumentCandidate &candidate : std::as_const(candidates)) {
        const QString path = candidate.path;
        std::optional<QString> text;
        if (parts.text) {
            QCoro::Task<std::optional<QString>> reading = parts.text(path);
            text = co_await std::move(reading);
        }
        ++done;
        if (parts.progress)
            parts.progress(done, total);
        if (!text || text->trimmed().isEmpty())
            continue;
        const QString name = QFileInfo(path).completeBaseName();
        // The zone read and the file hashed on a worker. A zone that passes its check digits
        // says what the document is: its kind, title and date stand, and its text (the number
        // and the holder's names) never goes to the AI.
        QFuture<std::optional<LifeDocument>> zoneReading =
            QtConcurrent::run([text = *text, name, path] { return readDocument(text, name, path); });
        std::optional<LifeDocument> zoned = co_await zoneReading;
        if (zoned) {
            zoned->added = now;
            found << *zoned;
            continue;
        }
        if (!parts.read)
            continue;
        QCoro::Task<QList<DocumentVerdict>> asking = parts.read(path, name, *text, now);
        const QList<DocumentVerdict> verdicts = co_await std::move(asking);
        const DocumentVerdict *chosen = nullptr;
        for (const DocumentVerdict &v : verdicts)
            if (v.kind == QLatin1String("document") && v.certainty.value_or(QString()) != QLatin1String("no")
                && v.owner.value_or(QString()) != QLatin1String("other")) {
                chosen = &v;
                break;
            }
        if (!chosen || !chosen->documentKind)
            continue;
        const std::optional<LifeDocument::Kind> kind = LifeDocument::kindFromRaw(*chosen->documentKind);
        if (!kind || *kind == LifeDocument::Kind::Other)
            continue;
        std::optional<LifeDocument> document;
        document.emplace();
        document->kind = *kind;
        document->file = path;
        document->added = now;
        document->title = LifeDocument::kindTitle(*kind);
        if (chosen->due && chosen->due->isValid())
            document->expires = chosen->due;
        found << *document;
    }
    co_return DocumentStore::deduplicate(found);
}

} // namespace mivel
