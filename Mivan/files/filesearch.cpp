#include "files/filesearch.h"

#include "files/fileindex.h"
#include "platform/desktopentries.h"

#include <QCollator>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mivel::FileSearch {
namespace {

bool hasHiddenComponent(const QString &path)
{
    for (const QStringView part : QStringView(path).split(QLatin1Char('/'))) {
        if (part.startsWith(QLatin1Char('.')) && part != QLatin1String("."))
            return true;
    }
    return false;
}

std::optional<FileItem> regularFile(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec, Qt::UTC)
                                   .addMSecs(st.st_mtim.tv_nsec / 1000000);
    return FileItem::fromPath(path, st.st_size, modified);
}

// Programs' data under the home folder, left out unless asked.
const QStringList &dataFolders()
{
    static const QStringList folders{QStringLiteral(".cache"), QStringLiteral(".config"), QStringLiteral(".local")};
    return folders;
}

// One of those folders itself (~/.cache, ~/.config, ~/.local).
bool isDataFolder(const QString &path)
{
    const QString h = home();
    for (const QString &folder : dataFolders())
        if (path == h + QLatin1Char('/') + folder)
            return true;
    return false;
}

// The desktop's Trash, which programs' data holds and no search ever reaches.
bool isInTrash(const QString &path)
{
    const QString trash = home() + QStringLiteral("/.local/share/Trash");
    return path == trash || path.startsWith(trash + QLatin1Char('/'));
}

struct Walker {
    const Query &query;
    const QDateTime &now;
    QElapsedTimer clock;
    std::chrono::milliseconds budget;
    qint64 entries = 0;
    bool cut = false;
    QList<FileItem> found;

    bool nameMayMatch(const QString &fileName) const
    {
        if (!query.extensions.isEmpty()) {
            const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
            if (dot < 0 || !query.extensions.contains(fileName.mid(dot + 1).toLower()))
                return false;
        }
        return !query.nameContains || fileName.contains(*query.nameContains, Qt::CaseInsensitive);
    }

    // false: stop everything
    bool visit(int dirFd, const QString &path)
    {
        DIR *dir = ::fdopendir(dirFd);
        if (!dir) {
            ::close(dirFd);
            return true;
        }
        bool goOn = true;
        while (dirent *entry = ::readdir(dir)) {
            const char *name = entry->d_name;
            // Hidden, "." and ".."; programs' data folders under the home folder when asked.
            if (name[0] == '.'
                && !(query.includeLibrary && name[1] != '\0' && name[1] != '.' && isDataFolder(path + QLatin1Char('/') + QFile::decodeName(name))))
                continue;
            if (++entries % 500 == 0 && clock.elapsed() > budget.count()) {
                cut = true;
                goOn = false;
                break;
            }
            unsigned char type = entry->d_type;
            const QString fileName = QFile::decodeName(name);
            // The cheap filters first, on the name alone, before the file is read.
            if (type == DT_REG && !nameMayMatch(fileName))
                continue;
            const QString child = path == QLatin1String("/") ? QLatin1Char('/') + fileName
                                                             : path + QLatin1Char('/') + fileName;
            struct stat st {};
            if (type == DT_UNKNOWN || type == DT_REG) {
                if (::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
            }
            if (type == DT_DIR) {
                if ((!query.includeLibrary && isExcluded(child)) || isInTrash(child))
                    continue;
                const int fd = ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (fd < 0)
                    continue;
                if (!visit(fd, child)) {
                    goOn = false;
                    break;
                }
                continue;
            }
            if (type != DT_REG)
                continue;
            // The cheap filters first, on the name and size alone; the item is made for those
            // that pass them.
            if ((query.minBytes && !(st.st_size > *query.minBytes)) || (query.maxBytes && !(st.st_size < *query.maxBytes)))
                continue;
            if (!nameMayMatch(fileName))
                continue;
            const QDateTime modified = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec, Qt::UTC)
                                           .addMSecs(st.st_mtim.tv_nsec / 1000000);
            const FileItem item = FileItem::fromPath(child, st.st_size, modified);
            if (matches(item, query, now))
                found << item;
        }
        ::closedir(dir);
        return goOn;
    }
};

bool hasFilter(const Query &q)
{
    return q.minBytes || q.maxBytes || q.nameContains || !q.extensions.isEmpty() || q.modifiedWithinDays
           || q.olderThanDays;
}

QDateTime daysBefore(const QDateTime &now, qint64 days)
{
    // Days far beyond any file date clamp to the range a date can hold.
    const qint64 limit = 1000000LL * 365;
    const qint64 bounded = std::clamp<qint64>(days, -limit, limit);
    return now.addSecs(-bounded * 86400);
}

} // namespace

QString home()
{
    static const QString path = QDir::cleanPath(QDir::homePath());
    return path;
}

bool isExcluded(const QString &path)
{
    const QString h = home();
    for (const QString &folder : dataFolders()) {
        const QString f = h + QLatin1Char('/') + folder;
        if (path == f || path.startsWith(f + QLatin1Char('/')))
            return true;
    }
    return false;
}

bool matches(const FileItem &item, const Query &query, const QDateTime &now)
{
    const QString path = item.path();
    if (!query.includeLibrary && isExcluded(path))
        return false;
    // Hidden files, and everything in a hidden folder, never match, nor anything in the Trash;
    // the part of the path above the searched folder doesn't count, nor, when programs' data is
    // asked for, the data folder itself (~/.cache is hidden by its name alone).
    if (isInTrash(path))
        return false;
    QString below = path.startsWith(query.folder + QLatin1Char('/')) ? path.mid(query.folder.size() + 1) : path;
    if (query.includeLibrary && isExcluded(path)) {
        const QString h = home() + QLatin1Char('/');
        const QString inData = path.mid(h.size()).section(QLatin1Char('/'), 1);
        if (inData.size() < below.size())
            below = inData;
    }
    if (hasHiddenComponent(below) || QFileInfo(path).fileName().startsWith(QLatin1Char('.')))
        return false;
    if (query.minBytes && !(item.bytes > *query.minBytes))
        return false;
    if (query.maxBytes && !(item.bytes < *query.maxBytes))
        return false;
    if (query.nameContains && !item.name().contains(*query.nameContains, Qt::CaseInsensitive))
        return false;
    if (!query.extensions.isEmpty() && !query.extensions.contains(QFileInfo(path).suffix().toLower()))
        return false;
    if (query.modifiedWithinDays && item.modified && *item.modified < daysBefore(now, *query.modifiedWithinDays))
        return false;
    if (query.olderThanDays && item.modified && !(*item.modified < daysBefore(now, *query.olderThanDays)))
        return false;
    return true;
}

WalkResult walk(const Query &query, const QDateTime &now, std::chrono::milliseconds budget)
{
    Walker walker{query, now, {}, budget};
    walker.clock.start();
    const int fd = ::open(QFile::encodeName(query.folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {};
    walker.visit(fd, query.folder);
    return {walker.found, walker.cut};
}

std::expected<Result, ToolError> run(const Query &query, const QDateTime &now, FileIndex *index,
                                     std::chrono::milliseconds budget)
{
    if (!hasFilter(query))
        return std::unexpected(ToolError{QStringLiteral(
            "Give at least one filter (size, name, type or date), or the search would list every file.")});
    QElapsedTimer clock;
    clock.start();

    Result result;
    QList<FileItem> matched;
    if (index && (query.nameContains || !query.extensions.isEmpty())) {
        IndexQuery asked{QFileInfo(query.folder).canonicalFilePath(), query.nameContains.value_or(QString()),
                         query.extensions};
        if (!asked.folder.isEmpty()) {
            if (const auto paths = index->candidates(asked)) {
                // The index lists real paths; report them under the folder as it was asked.
                const QString shownRoot = query.folder;
                for (const QString &path : *paths) {
                    if (path != asked.folder && !path.startsWith(asked.folder == QLatin1String("/") ? asked.folder : asked.folder + QLatin1Char('/')))
                        continue;
                    const QString shown = asked.folder == shownRoot ? path : shownRoot + path.mid(asked.folder.size());
                    const auto item = regularFile(shown);
                    if (item && matches(*item, query, now))
                        matched << *item;
                }
                result.usedIndex = !matched.isEmpty();
            }
        }
    }
    if (matched.isEmpty()) {
        WalkResult walked = walk(query, now, budget);
        matched = std::move(walked.items);
        result.cut = walked.cut;
        result.usedIndex = false;
    }

    switch (query.sort) {
    case Sort::Size:
        std::stable_sort(matched.begin(), matched.end(),
                         [](const FileItem &a, const FileItem &b) { return a.bytes > b.bytes; });
        break;
    case Sort::Date:
        std::stable_sort(matched.begin(), matched.end(), [](const FileItem &a, const FileItem &b) {
            if (!a.modified || !b.modified)
                return a.modified.has_value() && !b.modified.has_value();
            return *a.modified > *b.modified;
        });
        break;
    case Sort::Name: {
        QCollator collator(QLocale(QLocale::English));
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(matched.begin(), matched.end(), [&](const FileItem &a, const FileItem &b) {
            return collator.compare(a.name(), b.name()) < 0;
        });
        break;
    }
    }
    for (const FileItem &item : std::as_const(matched))
        result.totalBytes += item.bytes;
    result.totalCount = matched.size();
    const qint64 keep = std::max<qint64>(query.limit, 1);
    result.items = matched.mid(0, std::min<qint64>(keep, matched.size()));
    result.seconds = clock.elapsed() / 1000.0;
    return result;
}

} // namespace mivel::FileSearch

namespace mivel {

std::optional<DesktopEntry> findApplication(const QString &name, DesktopEntries &entries)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QList<DesktopEntry> all = entries.all();
    if (trimmed.endsWith(QLatin1String(".desktop")) && trimmed.contains(QLatin1Char('/'))) {
        const QString path = QDir::cleanPath(trimmed.startsWith(QLatin1Char('~')) ? QDir::homePath() + trimmed.mid(1) : trimmed);
        for (const DesktopEntry &entry : std::as_const(all))
            if (QDir::cleanPath(entry.path) == path)
                return entry;
        return std::nullopt;
    }
    QString want = trimmed.toLower();
    want.remove(QStringLiteral(".desktop"));
    for (const DesktopEntry &entry : std::as_const(all)) {
        if (entry.noDisplay)
            continue;
        if (entry.name.toLower() == want || entry.id.toLower() == want)
            return entry;
    }
    for (const DesktopEntry &entry : std::as_const(all)) {
        if (entry.noDisplay)
            continue;
        if (entry.name.toLower().contains(want) || entry.id.toLower().contains(want))
            return entry;
    }
    return std::nullopt;
}

} // namespace mivel
