#include "shell/journalundo.h"

#include "platform/desktopnotifications.h"

namespace mivel {

QCoro::Task<void> undoNewestChange(UndoJournal &journal, Undoer &undoer, DesktopNotifications *notices)
{
    const std::optional<UndoJournal::Entry> newest = journal.lastUndoable();
    if (!newest)
        co_return;
    const auto done = co_await undoer.undo(newest->id);
    if (!notices)
        co_return;
    if (!done) {
        notices->post({QStringLiteral("Couldn't undo"), done.error().message});
        co_return;
    }
    const QString problems = done->message();
    notices->post({problems.isEmpty() ? QStringLiteral("Undone") : QStringLiteral("Partly undone"),
                   problems.isEmpty() ? newest->title : problems});
}

} // namespace mivel
