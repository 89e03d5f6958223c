#pragma once

// The saved modes a chat can run as a turn of its own: a request that names one ("Focus mode",
// "/night") runs that mode in the chat, with its approvals asked in the turn and its changes
// undone from the turn's done card. The app hands in its saved modes and their runner; the
// chat makes no engine request for such a turn.

#include "agent/tools/toolcontext.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace mivel {

// A saved mode, as a chat names it, and the places of the steps to run (none: all of them).
struct ChatMode {
    QUuid id;
    QString name;
    QList<int> steps;
    bool operator==(const ChatMode &) const = default;
};

// What a mode's run did.
struct ChatModeRun {
    QString summary;               // "3 steps done", "2 done · couldn't: Volume 20% (…)"
    QStringList failed;            // each step that failed, in words with its reason
    std::optional<QUuid> undoID;   // the journal entry that reverses the run; none: nothing to undo
    QList<int> failedSteps;        // the places in the mode's steps of those that failed
};

class ChatModes
{
public:
    virtual ~ChatModes() = default;
    // The saved mode the user's text names; none when it names none.
    [[nodiscard]] virtual std::optional<ChatMode> named(const QString &text) const = 0;
    // Runs the mode: its approvals are asked in `parent` (the turn's context) and its changes
    // recorded under `origin`. Never fails to its caller: failed steps are in the result.
    [[nodiscard]] virtual QCoro::Task<ChatModeRun> run(ChatMode mode, ToolContextPtr parent, QString origin) = 0;
};

} // namespace mivel
