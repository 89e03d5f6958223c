#pragma once

// The files area's agent tools, in the catalogue's order: finding, trashing, showing and
// opening files and undoing the last change; then organizing, renaming, moving, duplicates,
// converting, zipping and writing files.

#include "agent/tools/mivantool.h"

#include <QList>

namespace mivel {

class DesktopEntries;
class DesktopLauncher;
class FileIndex;
class Trash;
class Undoer;
class UndoJournal;

// What the file tools reach of the app; the composition root fills it. Each must outlive the
// tools.
struct FileToolEnv {
    Trash *trash = nullptr;
    Undoer *undoer = nullptr;
    UndoJournal *journal = nullptr; // the app's one journal, which the undoer works on
    DesktopEntries *entries = nullptr;
    DesktopLauncher *launcher = nullptr;
    FileIndex *index = nullptr; // may be null: the search walks
};

[[nodiscard]] QList<ToolPtr> fileTools(const FileToolEnv &env);

// Why opening `target` (with `app`, when given) could run code, or empty when it can't.
[[nodiscard]] QString openRisk(const QString &target, const QString &app);

} // namespace mivel
