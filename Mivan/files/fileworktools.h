#pragma once

// The tools that change or inspect the user's files in bulk: organize_folder, rename_files,
// move_files, find_duplicates, convert_images, compress_files and write_file, with what they
// share: the free-name rule and the batch move that records one undo entry. Nothing of theirs
// ever replaces an existing item: moves go through renameat2(RENAME_NOREPLACE) (or a copy and
// a removal across file systems), new files are made with O_EXCL.

#include "agent/tools/mivantool.h"
#include "app/undojournal.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace mivel {

class Trash;

struct FileWorkEnv {
    Trash *trash = nullptr; // write_file puts a replaced file here
};

[[nodiscard]] QList<ToolPtr> fileWorkTools(const FileWorkEnv &env);

// `path` when nothing is there, else the first of "base 2.ext" … "base 999.ext" that is free;
// `path` itself when all are taken (the move or write then fails, never replaces).
[[nodiscard]] QString freeDestination(const QString &path);

struct MovePair {
    QString from;
    QString to;
};
struct MovesDone {
    int moved = 0;
    QStringList failures; // "<name>: <why>", in pair order
    std::optional<QUuid> undoID;
};
// Moves each pair to a free name beside its `to` (making missing folders), skipping protected
// sources and destinations, and records one undo entry titled `title` for all that moved. The
// folders it makes, and `foldersMade` (made by the caller for these moves, outermost first), go
// into the entry too, so that undoing removes them once they are empty again.
MovesDone applyMoves(const QList<MovePair> &pairs, const QString &title, UndoJournal &journal,
                     const QStringList &foldersMade = {});

// The folders missing above and at `folder`, outermost first.
[[nodiscard]] QStringList missingFolders(const QString &folder);

// The subfolder a file goes to when a folder is tidied by kind: "Installers", "Images",
// "Videos", "Audio", "PDFs", "Spreadsheets", "Presentations", "Archives", "Code", "Documents"
// or "Other".
[[nodiscard]] QString kindFolder(const QString &fileName);

// Whether a file name carries a copy mark: "invoice (1).pdf", "invoice(2).pdf", "invoice copy.pdf",
// "invoice - Copy.pdf", "invoice (copy).pdf", "invoice (another copy).pdf", "invoice (3rd
// copy).pdf", "Copy of invoice.pdf" (letter case ignored). "invoice-1.pdf" carries none.
[[nodiscard]] bool hasCopyMark(const QString &fileName);

// The copy of a group of identical files that is kept: the oldest of those without a copy mark,
// else the oldest of all (a copy without a date counts as the newest).
[[nodiscard]] qsizetype keptCopy(const QList<FileItem> &group);

// Duplicate files below a folder: groups of two or more distinct files (hard links to one
// file count once) of equal size and SHA-256, on the folder's own file system, links not
// followed, hidden entries and secret places (app/secretplaces.h) left out, at most kMaxItems
// entries looked at.
struct DuplicateScan {
    static constexpr qint64 kMaxItems = 50000;
    QList<QList<FileItem>> groups; // each in walk order
    QList<qsizetype> kept;         // per group, the index of the copy kept (keptCopy)
    QList<FileItem> extras;        // all but the kept copy of each group, largest first
    bool cut = false;              // stopped at kMaxItems
    qint64 hashedBytes = 0;
};
[[nodiscard]] DuplicateScan scanDuplicates(const QString &folder, qint64 minBytes, int threads = 4);

} // namespace mivel
