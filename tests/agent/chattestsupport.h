#pragma once

// Doubles for the conversation's tests: an engine that plays a script (events, tool calls made
// through a tool host under the request's run token, a wait until stopped, a failure), a tool
// that shows a card and may record an undo entry, services with a private settings store and
// run registry (ChatDoubles), and a helper that runs the event loop until something holds.

#include "agent/chat/chat.h"
#include "platform/signalwait.h"
#include "chatdoubles.h"
#include "agent/chat/runregistry.h"
#include "agent/engines/detachedtask.h"
#include "agent/engines/engine.h"
#include "agent/engines/toolhost.h"
#include "agent/tools/mivantool.h"
#include "app/settingsstore.h"
#include "app/undoer.h"
#include "app/undojournal.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <variant>

namespace mivel::test {

// Runs the event loop until `done` holds or `timeout` passes; returns whether it holds.
inline bool runUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeout.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// One step of a script.
struct ToolCallStep {
    QString id;
    QString name;
    QJsonObject arguments;
};
struct HangStep {}; // waits until the run is stopped, then ends with the cancelled failure
using ScriptStep = std::variant<EngineEvent, ToolCallStep, HangStep, EngineFailure>;

// What the engine saw.
struct EngineRecord {
    QList<EngineRequest> requests;
    QList<ToolReply> replies;
};

inline QCoro::Task<void> pause(std::chrono::milliseconds time)
{
    co_await mivel::sleepFor(time);
}

inline EngineStream playScript(QList<ScriptStep> steps, EngineRequest request, std::shared_ptr<RunHandle> handle,
                               std::shared_ptr<ToolHost> host, std::shared_ptr<EngineRecord> record)
{
    for (const ScriptStep &step : steps) {
        if (handle->isCancelled()) {
            EngineResult stopped = std::unexpected(EngineFailure::cancelled());
            co_yield stopped;
            co_return;
        }
        if (const auto *event = std::get_if<EngineEvent>(&step)) {
            EngineResult result = *event;
            co_yield result;
        } else if (const auto *call = std::get_if<ToolCallStep>(&step)) {
            EngineResult started = EngineEvent::toolStarted(call->id, call->name);
            co_yield started;
            auto calling = awaitDetached(host->run(request, call->name, call->arguments));
            std::optional<ToolReply> reply = co_await calling;
            ToolReply got = reply.value_or(ToolReply{QStringLiteral("Mivel lost track of this conversation."), true});
            record->replies << got;
            EngineResult finished = EngineEvent::toolFinished(call->id, got.isError);
            co_yield finished;
        } else if (std::holds_alternative<HangStep>(step)) {
            while (!handle->isCancelled())
                co_await pause(std::chrono::milliseconds(5));
            EngineResult stopped = std::unexpected(EngineFailure::cancelled());
            co_yield stopped;
            co_return;
        } else {
            EngineResult failed = std::unexpected(std::get<EngineFailure>(step));
            co_yield failed;
            co_return;
        }
    }
}

class ScriptedChatEngine final : public Engine
{
public:
    explicit ScriptedChatEngine(QList<ScriptStep> steps, std::shared_ptr<ToolHost> host = nullptr,
                                QString id = QStringLiteral("scripted"))
        : m_steps(std::move(steps))
        , m_host(std::move(host))
        , m_id(std::move(id))
    {
    }
    // What the engine calls itself and its models, as a real engine's menu and label show them.
    QString shownName = QStringLiteral("Scripted");
    QList<EngineModel> shownModels;
    QString id() const override { return m_id; }
    QString name() const override { return shownName; }
    QList<EngineModel> models() const override { return shownModels; }
    bool readsWithoutTools() const override { return true; }
    QCoro::Task<EngineHealth> health(std::shared_ptr<RunHandle> = nullptr) const override { return ready(); }
    EngineStream stream(EngineRequest request, std::shared_ptr<RunHandle> handle) const override
    {
        record->requests << request;
        return playScript(m_steps, std::move(request), std::move(handle), m_host, record);
    }

    std::shared_ptr<EngineRecord> record = std::make_shared<EngineRecord>();

private:
    static QCoro::Task<EngineHealth> ready() { co_return EngineHealth{true, QStringLiteral("ready"), std::nullopt}; }

    QList<ScriptStep> m_steps;
    std::shared_ptr<ToolHost> m_host;
    QString m_id;
};

// A tool that shows a card (when given), may ask first and may record an undo entry.
class CardTool final : public MivanTool
{
public:
    CardTool(QString name, Risk risk, std::optional<Card> card, QString reply = QStringLiteral("ok"))
        : MivanTool(ToolTraits{std::move(name), QStringLiteral("A tool for tests."), risk, risk == Risk::Safe})
        , m_card(std::move(card))
        , m_reply(std::move(reply))
    {
    }

    std::expected<std::optional<ConfirmRequest>, ToolError> confirmation(const ToolArguments &) const override
    {
        return ask;
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments, ToolContext &context) const override
    {
        std::optional<Card> card = m_card;
        if (recordMove) {
            const QUuid id = context.journal().recordMoves(QStringLiteral("Moved 1 item to the Trash"),
                                                           {UndoJournal::Move{*recordMove, *recordMove + QStringLiteral(".trashed"), std::nullopt}});
            context.madeUndoEntry(id);
            if (card)
                if (auto *done = std::get_if<Card::Done>(&card->value))
                    done->undoID = id;
        }
        if (card) {
            QCoro::Task<void> showing = context.show(*card);
            co_await std::move(showing);
        }
        co_return ToolReply{m_reply, false};
    }

    std::optional<ConfirmRequest> ask;
    std::optional<QString> recordMove; // records a move of this path and links the done card to it

private:
    std::optional<Card> m_card;
    QString m_reply;
};

// A chat on the doubles of ChatDoubles with an undo journal in memory; finished conversations
// go to the store in memory (`store.saves` counts them).
struct ChatFixture : ChatDoubles {
    UndoJournal journal{std::nullopt};

    [[nodiscard]] std::unique_ptr<Chat> chat(EnginePtr engine)
    {
        return std::make_unique<Chat>(std::move(engine), journal, QStringLiteral("/run/mcp.sock"), ports());
    }
};

// Puts an undo-journal entry back through a real Undoer, as the app's ChatUndo does: the number
// of things put back, or why not.
inline std::function<QCoro::Task<std::expected<int, QString>>(QUuid)> undoThrough(Undoer &undoer)
{
    return [&undoer](QUuid id) -> QCoro::Task<std::expected<int, QString>> {
        return [](Undoer *undoer, QUuid id) -> QCoro::Task<std::expected<int, QString>> {
            QCoro::Task<std::expected<UndoReport, UndoError>> undoing = undoer->undo(id);
            const std::expected<UndoReport, UndoError> report = co_await std::move(undoing);
            if (!report)
                co_return std::unexpected(report.error().message);
            co_return report->restored;
        }(&undoer, id);
    };
}

} // namespace mivel::test
