#pragma once

// The Trash and undo as a chat uses them from its cards: moving files to the Trash with one
// undo entry, and putting an undo entry back.

#include "app/fileactions.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <expected>

namespace mivel {

class UndoJournal;

class ChatUndo
{
public:
    virtual ~ChatUndo() = default;
    // Moves the files to the Trash recording one entry in `journal`. Called off the main
    // thread: it must not touch objects of the main thread other than the journal.
    [[nodiscard]] virtual FileActions::TrashOutcome trash(const QStringList &paths, UndoJournal &journal) = 0;
    // Puts back an undo-journal entry: the number of things put back, or why it failed.
    [[nodiscard]] virtual QCoro::Task<std::expected<int, QString>> undo(QUuid id) = 0;
};

} // namespace mivel
