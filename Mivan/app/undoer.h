#pragma once

// Undoing one entry of the undo journal: its grouped entries, created calendar events and
// reminders, what it closed, settings, completed reminders, moved events, forgotten facts, the
// features' own records and files.

#include "app/undojournal.h"
#include "app/undoservices.h"

#include <QCoro/QCoroTask>
#include <QMutex>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <expected>

namespace mivel {

class Trash;

// An undo that could not start or put nothing back; the message is shown as it is.
struct UndoError {
    QString message;
};

// What an undo put back.
struct UndoReport {
    int restored = 0;     // things put back
    QStringList problems; // what was not put back, in the order it came up
    // Some of it could still be put back but failed: the entry stays open, holding only what
    // failed, so undoing it again retries just that.
    bool retryable = false;

    // Something was put back and something was not.
    [[nodiscard]] bool partial() const { return restored > 0 && !problems.isEmpty(); }
    // For the user: empty when everything went back.
    [[nodiscard]] QString message() const;
};

class Undoer
{
public:
    // What undoing reaches beyond the journal. A missing service (null) makes its part of an
    // entry fail, to be retried once it is there.
    struct Services {
        Trash *trash = nullptr;
        EventStore *events = nullptr;
        SettingRestorer *settings = nullptr;
        FactsRestorer *facts = nullptr;
        AppOpener *opener = nullptr;
        RecordRestorers *records = nullptr;
    };

    Undoer(UndoJournal &journal, Services services);

    // Puts back the entry with `id`. Never blocks the event loop on an outside program; file
    // and calendar work runs on the calling thread. An entry already being undone is refused.
    QCoro::Task<std::expected<UndoReport, UndoError>> undo(QUuid id);

private:
    struct Walk;
    QCoro::Task<void> undoChildren(Walk &walk);
    QCoro::Task<void> reopen(Walk &walk);
    QCoro::Task<void> restoreSettings(Walk &walk);
    void removeEvents(Walk &walk);
    void reopenReminders(Walk &walk);
    void removeReminders(Walk &walk);
    void moveEventsBack(Walk &walk);
    void restoreFacts(Walk &walk);
    void restoreRecords(Walk &walk);
    void putFilesBack(Walk &walk);

    bool begin(const QUuid &id);
    void end(const QUuid &id);

    UndoJournal &m_journal;
    Services m_services;
    QMutex m_lock; // guards m_running
    QSet<QUuid> m_running;
};

} // namespace mivel
