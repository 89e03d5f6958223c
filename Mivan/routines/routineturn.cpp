#include "routines/routineturn.h"

#include "agent/chat/chat.h"
#include "agent/chat/donestate.h"
#include "agent/chat/textblock.h"
#include "platform/signalwait.h"

#include <QTimer>

namespace mivel {

namespace {

// The run's answer: what the agent wrote, and whether it broke off.
RoutineRunner::TurnResult resultOf(const TurnPtr &turn, ToolContext &context)
{
    RoutineRunner::TurnResult result;
    if (!turn) {
        result.answer = QStringLiteral("The automation didn't start.");
        result.failed = true;
        return result;
    }
    QStringList said;
    QStringList errors;
    for (const ChatItem &item : turn->items()) {
        if (const TextBlock *text = item.textBlock(); text && !text->text().trimmed().isEmpty())
            said << text->text().trimmed();
        else if (const std::optional<QString> error = item.errorMessage())
            errors << *error;
        else if (const DoneState *done = item.doneState(); done && done->undoID())
            context.madeUndoEntry(*done->undoID());
    }
    result.failed = !errors.isEmpty();
    result.answer = (said + errors).join(u'\n');
    return result;
}

QCoro::Task<RoutineRunner::TurnResult> runInChat(ChatTurnParts parts, QString prompt, ToolContextPtr context)
{
    auto chat = std::make_unique<Chat>(nullptr, parts.journal, parts.socketPath, parts.ports);
    chat->setOrigin(QLatin1String(kAutomationOrigin));
    // Nothing the user has in front of them has to do with a routine that started by itself.
    chat->setShareContext(false);
    // The routine's switches are the defaults; the panel's stored ones stay as they are.
    chat->setPersistsToggles(false);
    chat->setApprover([context](ConfirmRequest request) { return context->confirm(std::move(request)); });

    // The finished hook runs inside the chat's own work: the turn is read, and the chat let go,
    // only once the event loop comes back to this frame.
    QTimer finished;
    finished.setSingleShot(true);
    TurnPtr turn;
    chat->setOnTurnFinished([&finished, &turn](const TurnPtr &done) {
        turn = done;
        finished.start(0);
    });
    {
        SignalWait wait(parts.limit);
        wait.on(&finished, &QTimer::timeout).startWith([&] { chat->send(prompt); });
        if (co_await wait == SignalWait::Result::TimedOut) {
            SignalWait stopped(std::chrono::seconds(10));
            stopped.on(&finished, &QTimer::timeout).startWith([&] { chat->cancelRun(); });
            co_await stopped;
            chat->setOnTurnFinished({});
            RoutineRunner::TurnResult late = resultOf(turn, *context);
            late.failed = true;
            late.answer = QStringLiteral("It took too long and was stopped.")
                + (late.answer.isEmpty() ? QString() : u'\n' + late.answer);
            if (parts.ports.store)
                late.chat = chat->chatID();
            co_return late;
        }
    }
    chat->setOnTurnFinished({});
    RoutineRunner::TurnResult result = resultOf(turn, *context);
    if (parts.ports.store)
        result.chat = chat->chatID();
    co_return result;
}

} // namespace

RoutineRunner::Turn chatTurn(ChatTurnParts parts)
{
    return [parts](QString prompt, ToolContextPtr context) { return runInChat(parts, std::move(prompt), std::move(context)); };
}

} // namespace mivel
