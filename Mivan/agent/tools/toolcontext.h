#pragma once

// Where one tool call acts: a chat turn, an outside MCP client, a mode, a window without a chat.
// Implemented by the subsystems that own those places; contexts are shared objects, kept by
// shared pointer while their calls run.

#include "agent/tools/card.h"
#include "agent/tools/tooltypes.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

namespace mivel {

class RunHandle;
class UndoJournal;

class ToolContext
{
public:
    virtual ~ToolContext() = default;

    // Puts a result card into the current chat turn (nothing where there is no chat).
    virtual QCoro::Task<void> show(Card card) = 0;
    // False where show() puts a card nowhere (an outside client): tools need not make one.
    [[nodiscard]] virtual bool showsCards() const { return true; }

    // Asks the user (or approves by the context's own rules) and answers. Must not approve a
    // request that is dangerous or carries a mustAsk reason without the user.
    virtual QCoro::Task<bool> confirm(ConfirmRequest request) = 0;

    // The undo journal that records what the call changes.
    [[nodiscard]] virtual UndoJournal &journal() = 0;

    // Who asked: a chat, an outside client's name, a mode, a window.
    [[nodiscard]] virtual QString origin() const = 0;

    // The handle whose cancel stops the work this context started (a chat turn's stop button);
    // none where nothing can stop it. Tools that start processes end them when it is cancelled.
    [[nodiscard]] virtual std::shared_ptr<RunHandle> runHandle() const { return nullptr; }

    // A tool says it recorded the undo-journal entry `id`. The registry ties such entries to
    // the call that made them even while other calls write to the same journal; entries nobody
    // named are tied to a call only when no other call ran on that journal meanwhile.
    virtual void madeUndoEntry(const QUuid &id) { (void)id; }

    // The request approved before this call ran, as the user saw it; none when nothing was
    // asked. Tools whose request lists what they will change act on exactly that list.
    [[nodiscard]] virtual std::optional<ConfirmRequest> approvedRequest() const { return std::nullopt; }

    // The chat turn this call belongs to; none outside a chat (an outside client, a mode).
    // Approvals the user gives "for this turn" are remembered under it.
    [[nodiscard]] virtual std::optional<QUuid> turn() const { return std::nullopt; }
};

using ToolContextPtr = std::shared_ptr<ToolContext>;

} // namespace mivel
