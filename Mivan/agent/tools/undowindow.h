#pragma once

// Ties undo-journal entries to the tool call that made them. A window is open while one call's
// tool runs; when it closes it gives the entries that call made. Journals are shared (chat
// turns, outside clients and modes write to the same one) and a call may wait minutes for the
// user, so "everything added since the call began" is only trusted while no other call ran on
// the same journal; otherwise only the entries the tool named (ToolContext::madeUndoEntry) count.

#include "app/undojournal.h"

#include <QList>
#include <QSet>
#include <QUuid>

#include <memory>

namespace mivel {

class UndoWindow
{
public:
    // Takes the snapshot (under the journal's lock) and marks every other open window on the
    // same journal as overlapped, and this one when others are open.
    explicit UndoWindow(UndoJournal &journal);
    ~UndoWindow();
    UndoWindow(const UndoWindow &) = delete;
    UndoWindow &operator=(const UndoWindow &) = delete;

    // The entries the call made, in journal order: the entries in `named` added since the
    // window opened together with the entries they group; when `named` is empty and no other
    // window overlapped this one, every entry added since it opened. Closes the window.
    [[nodiscard]] QList<UndoJournal::Entry> close(const QSet<QUuid> &named);

    // Whether another call ran on the same journal while this window was open (so far).
    [[nodiscard]] bool overlapped() const;

    // How many windows are open on `journal` (for tests).
    [[nodiscard]] static int openOn(const UndoJournal &journal);

private:
    struct Mark;
    void unregister();

    UndoJournal &m_journal;
    QList<UndoJournal::Entry> m_before;
    std::shared_ptr<Mark> m_mark;
    bool m_open = true;
};

} // namespace mivel
