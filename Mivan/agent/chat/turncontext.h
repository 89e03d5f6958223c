#pragma once

// The tool context of one chat turn: a tool's cards become items of the turn, its requests for
// approval become confirmation items answered by the chat's approver, by autopilot or by the
// user, and its changes go to the chat's undo journal under the chat's origin. It holds the chat
// and the turn weakly: once either is gone cards are dropped and every request is declined.
// Tools may call it from any thread; it does its work on the main thread.

#include "agent/chat/turn.h"
#include "agent/tools/toolcontext.h"

#include <QPointer>
#include <QString>

#include <memory>

namespace mivel {

class Chat;
class RunHandle;
class UndoJournal;

class TurnContext final : public ToolContext
{
public:
    // `origin` is the chat's at this moment; `handle` stops what the turn's tools started.
    TurnContext(Chat &chat, const TurnPtr &turn, UndoJournal &journal, std::shared_ptr<RunHandle> handle = nullptr);

    QCoro::Task<void> show(Card card) override;
    QCoro::Task<bool> confirm(ConfirmRequest request) override;
    UndoJournal &journal() override { return m_journal; }
    QString origin() const override { return m_origin; }
    std::shared_ptr<RunHandle> runHandle() const override { return m_handle; }
    std::optional<QUuid> turn() const override { return m_turnId; }

private:
    QPointer<Chat> m_chat;
    std::weak_ptr<Turn> m_turn;
    const std::optional<QUuid> m_turnId;
    UndoJournal &m_journal;
    const QString m_origin;
    const std::shared_ptr<RunHandle> m_handle;
};

// Resumes the awaiting coroutine on the main thread (at once when it is already there).
struct ResumeOnMainThread {
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> awaiting) const;
    void await_resume() const noexcept {}
};

} // namespace mivel
