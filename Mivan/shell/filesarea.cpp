#include "shell/filesarea.h"

#include "agent/tools/toolcatalogue.h"
#include "files/desktoplauncher.h"
#include "files/fileindex.h"
#include "files/filetools.h"
#include "files/trackerindex.h"
#include "shell/desktopservices.h"

namespace mivel {

FilesArea::FilesArea(DesktopServices &desktop, UndoJournal &journal)
    : m_desktop(desktop)
    , m_journal(journal)
    , m_launcher(std::make_unique<FreedesktopLauncher>())
    , m_tracker(std::make_unique<TrackerIndex>())
    , m_plocate(std::make_unique<PlocateIndex>())
    , m_index(std::make_unique<IndexChain>(QList<FileIndex *>{m_tracker.get(), m_plocate.get()}))
{
}

FilesArea::~FilesArea() = default;

void FilesArea::addTools(ToolCatalogue &catalogue)
{
    catalogue.addTools([this] {
        FileToolEnv env;
        env.trash = &m_desktop.trash;
        env.undoer = &m_desktop.undoer;
        env.journal = &m_journal;
        env.entries = &m_desktop.entries;
        env.launcher = m_launcher.get();
        env.index = m_index.get();
        return fileTools(env);
    });
}

} // namespace mivel
