#pragma once

#include "app/undoer.h"

#include <QCoro/QCoroTask>

namespace mivel {

class DesktopNotifications;

// Undo while the panel has no conversation to undo in: puts back the newest change in the undo
// journal that is not undone yet (one an outside AI app made through the tool socket, say) and
// tells the user in a notice how it went. Does nothing when there is nothing to undo.
QCoro::Task<void> undoNewestChange(UndoJournal &journal, Undoer &undoer, DesktopNotifications *notices);

} // namespace mivel
