#pragma once

// Finding the user's files by size, name, extension and modification date. A name or
// extension query asks the file index first (fileindex.h); the index's paths are read and
// filtered again here. When no index can answer for the folder in full, or nothing it listed
// passes, a time-boxed walk of the folder answers instead. The user's hidden files, its Trash
// and (unless asked) its program data are left out.

#include "agent/chat/fileitem.h"
#include "agent/tools/tooltypes.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <chrono>
#include <expected>
#include <optional>

namespace mivel {

class DesktopEntries;
struct DesktopEntry;
class FileIndex;

namespace FileSearch {

enum class Sort { Size, Date, Name };

struct Query {
    QString folder; // absolute, cleaned
    std::optional<qint64> minBytes;
    std::optional<qint64> maxBytes;
    std::optional<QString> nameContains;
    QStringList extensions; // lower case, no leading dot
    std::optional<qint64> modifiedWithinDays;
    std::optional<qint64> olderThanDays;
    bool includeLibrary = false; // also the programs' data: ~/.cache, ~/.config, ~/.local
    Sort sort = Sort::Size;
    qint64 limit = 50;
};

struct Result {
    QList<FileItem> items; // the first max(limit, 1) matches in sort order
    qint64 totalCount = 0;
    qint64 totalBytes = 0;
    double seconds = 0;
    bool usedIndex = false;
    // The walk ran out of time: the matches are those found before it stopped.
    bool cut = false;
};

inline constexpr std::chrono::seconds kWalkBudget{6};

// The home folder, cleaned.
[[nodiscard]] QString home();

// Programs' data the search leaves out unless asked (the stand-ins for a Mac's Library) and
// the Trash, which it always leaves out (a hidden folder).
[[nodiscard]] bool isExcluded(const QString &path);

// Whether one file passes every filter of the query at `now`.
[[nodiscard]] bool matches(const FileItem &item, const Query &query, const QDateTime &now);

struct WalkResult {
    QList<FileItem> items;
    bool cut = false;
};
// Walks the folder (hidden entries and, unless asked, the programs' data pruned), never
// following symbolic links, checking the clock every 500 entries.
[[nodiscard]] WalkResult walk(const Query &query, const QDateTime &now, std::chrono::milliseconds budget);

// The whole search; blocking (call it on a worker thread). `index` may be null.
[[nodiscard]] std::expected<Result, ToolError> run(const Query &query, const QDateTime &now, FileIndex *index,
                                                   std::chrono::milliseconds budget = kWalkBudget);

} // namespace FileSearch

// The installed application for a name: a path to a ".desktop" file that exists, else the
// entry whose name or id equals the name (ignoring case, ".desktop" dropped), else the first,
// in id order, whose name or id contains it. Entries hidden from menus are passed over.
[[nodiscard]] std::optional<DesktopEntry> findApplication(const QString &name, DesktopEntries &entries);

} // namespace mivel
