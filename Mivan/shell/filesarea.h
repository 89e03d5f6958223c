#pragma once

// The user's files as an area of the root: the agent's tools that find, trash, show, open,
// tidy, rename, move, de-duplicate, convert, zip and write files, and undo the last change.

#include "app/area.h"

#include <memory>

namespace mivel {

struct DesktopServices;
class DesktopLauncher;
class FileIndex;
class UndoJournal;

class FilesArea final : public Area
{
public:
    FilesArea(DesktopServices &desktop, UndoJournal &journal);
    ~FilesArea() override;

    [[nodiscard]] QString name() const override { return QStringLiteral("files"); }
    void addTools(ToolCatalogue &catalogue) override;

private:
    DesktopServices &m_desktop;
    UndoJournal &m_journal;
    std::unique_ptr<DesktopLauncher> m_launcher;
    std::unique_ptr<FileIndex> m_tracker;
    std::unique_ptr<FileIndex> m_plocate;
    std::unique_ptr<FileIndex> m_index; // Tracker's miner first, then plocate
};

} // namespace mivel
