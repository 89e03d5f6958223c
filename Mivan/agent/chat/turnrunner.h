#pragma once

// The work of a chat's requests: a request becomes a Turn, its prompt is composed (what the
// user did since the last reply, the selected text, the attachments), the engine, model and
// effort are chosen, the turn's tool context is registered under a fresh run token, and the
// engine runs; its events are folded into the turn's items. It also answers the turn's
// confirmations (the approver, autopilot or the user) and closes finished turns. Part of a
// Chat, which it works on through its public interface.

#include "agent/chat/turn.h"
#include "agent/engines/engine.h"
#include "agent/tools/toolcontext.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace mivel {

class Chat;

class TurnRunner
{
public:
    using Approver = std::function<QCoro::Task<bool>(ConfirmRequest request)>;
    using TurnFinishedHook = std::function<void(const TurnPtr &turn)>;

    // `chat` owns the runner.
    explicit TurnRunner(Chat &chat);
    TurnRunner(const TurnRunner &) = delete;
    TurnRunner &operator=(const TurnRunner &) = delete;

    // A new request of `text` (already trimmed, not blank) on the chat's state.
    void send(const QString &text);
    // Stops the current engine run and declines the last turn's open confirmations.
    void cancel();
    // The most recent engine run's handle; none before the first.
    [[nodiscard]] const std::shared_ptr<RunHandle> &handle() const { return m_handle; }

    // Applies one engine event to `turn`, in the order the engine sent them.
    void apply(const EngineEvent &event, const TurnPtr &turn);
    // Closes a turn: not running, pending confirmations declined, tool rows finished; then
    // saves the chat or calls the finished hook.
    void finishTurn(const TurnPtr &turn);

    [[nodiscard]] QString systemPrompt(bool voice, std::optional<QString> recentActivity = std::nullopt) const;

    [[nodiscard]] const Approver &approver() const { return m_approver; }
    void setApprover(Approver approver) { m_approver = std::move(approver); }
    void setOnTurnFinished(TurnFinishedHook hook) { m_onTurnFinished = std::move(hook); }

    // Adds a confirmation item and answers it (approver, autopilot or the user).
    [[nodiscard]] static QCoro::Task<bool> confirm(QPointer<Chat> chat, ConfirmRequest request, TurnPtr turn);
    // Answers every pending confirmation of the turn with false.
    static void declinePendingConfirmations(const TurnPtr &turn);

private:
    struct Run;
    [[nodiscard]] static QCoro::Task<void> runEngine(QPointer<Chat> chat, std::shared_ptr<Run> run);
    [[nodiscard]] EnginePtr chooseEngine(const QString &text) const;
    [[nodiscard]] bool autopilot() const;

    Chat &m_chat;
    std::shared_ptr<RunHandle> m_handle;
    Approver m_approver;
    TurnFinishedHook m_onTurnFinished;
};

} // namespace mivel
