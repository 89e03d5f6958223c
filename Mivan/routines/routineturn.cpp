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

QCoro::Task<RoutineRunner::TurnResult> runInChat(ChatTurnParts parts, QString prompt, RoutineRunner::TurnAbout about,
                                                  ToolContextPtr context)
{
    auto chat = std::make_unique<Chat>(nullptr, parts.journal, parts.socketPath, parts.ports);
    chat->setOrigin(automationOrigin(about.name));
    // Nothing the user has in front of them has to do with a routine that started by itself.
    chat->setShareContext(false);
    // The run may use the web, the computer and the files whatever the panel's switches say;
    // the panel's stored ones stay as they are.
    chat->setPersistsToggles(false);
    chat->setAllowWeb(true);
    chat->setAllowComputer(true);
    chat->setAllowFiles(true);
    chat->setExtraInstructions(automationInstructions(about));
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

QString automationOrigin(const QString &name)
{
    return name.isEmpty() ? QString::fromLatin1(kAutomationOrigin) : QLatin1String(kAutomationOrigin) + QStringLiteral(" \u00B7 ") + name;
}

QString automationInstructions(const RoutineRunner::TurnAbout &about)
{
    return QStringLiteral("This is the automation \u201C") + about.name + QStringLiteral("\u201D (") + about.trigger
        + QStringLiteral("), running in the background: nobody is watching the panel. Do the task completely with your "
                         "tools. Finish with one or two plain sentences saying what you did, which become the "
                         "notification. If there was nothing to do, say so in a few words.");
}

RoutineRunner::Turn chatTurn(ChatTurnParts parts)
{
    return [parts](QString prompt, RoutineRunner::TurnAbout about, ToolContextPtr context) {
        return runInChat(parts, std::move(prompt), std::move(about), std::move(context));
    };
}

} // namespace mivel
