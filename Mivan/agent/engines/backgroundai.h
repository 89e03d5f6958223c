#pragma once

// The AI turns nobody waits for in the panel: reading mail, documents and short texts into
// findings. One runs at a time in the whole process, each within a time limit, on the user's
// engine in a tool-free, low-effort form; every way one can fail folds into one of six problems
// with a message for the user, the last of which is kept for the mailbox reader to show.

#include "agent/engines/engine.h"
#include "agent/engines/enginesettings.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace mivel {

class BackgroundAITurns;

class BackgroundAI
{
public:
    BackgroundAI() = delete;

    struct Problem {
        enum class Kind { NeedsToolFreeEngine, NotReady, NotSignedIn, RateLimited, Offline, NoAnswer };
        Kind kind = Kind::NoAnswer;
        QString text; // the engine's name, or the health summary; empty for the other kinds

        [[nodiscard]] static Problem needsToolFreeEngine(QString engineName) { return {Kind::NeedsToolFreeEngine, std::move(engineName)}; }
        [[nodiscard]] static Problem notReady(QString summary) { return {Kind::NotReady, std::move(summary)}; }
        [[nodiscard]] static Problem of(Kind kind) { return {kind, {}}; }

        [[nodiscard]] QString message() const;
        bool operator==(const Problem &) const = default;
    };

    // The limits the callers pass: the mail-reading pipeline and the mailbox reader, and the
    // text classifier.
    static constexpr std::chrono::milliseconds kReadingLimit{180000};
    static constexpr std::chrono::milliseconds kClassifierLimit{40000};

    // The system instruction of every background turn.
    [[nodiscard]] static QString jsonOnlyInstruction();

    // The work of one turn: the prompt, and a handle that is cancelled when the time limit
    // passes (the work must then end its engine run; collectAnswer does).
    using Work = std::function<QCoro::Task<std::optional<QString>>(QString prompt, std::shared_ptr<RunHandle> stop)>;

    // Takes the process's one background turn (waiting behind earlier askers), runs `work` within
    // `limit`, gives the turn back once the work has ended, and answers what the work gave, or
    // nothing when the limit passed first. Never fails.
    // `turns` (the app's one) must outlive the task.
    [[nodiscard]] static QCoro::Task<std::optional<QString>> ask(BackgroundAITurns &turns, Work work, QString prompt,
                                                                 std::chrono::milliseconds limit);

    // One background turn on `engine`: refused for an engine that can't answer without tools,
    // not run when the engine isn't ready, retried once on the fuller background engine when the
    // model was refused. Records the outcome as the last problem (nothing after a success).
    [[nodiscard]] static QCoro::Task<std::optional<QString>> answer(QString prompt, EnginePtr engine, QString model,
                                                                    std::shared_ptr<RunHandle> stop = RunHandle::make());

    // Runs one lean engine turn and gathers its text. A turn stopped through `stop` (its time
    // limit passed) fails with Cancelled, whatever text it had gathered.
    [[nodiscard]] static QCoro::Task<std::expected<QString, EngineFailure>> collectAnswer(
        QString prompt, EnginePtr engine, QString model, std::shared_ptr<RunHandle> stop = RunHandle::make());

    // The usual work of the callers: nothing at once in a test run; otherwise the light
    // background engine's answer.
    [[nodiscard]] static QCoro::Task<std::optional<QString>> answerWithChosenEngine(QString prompt,
                                                                                    std::shared_ptr<RunHandle> stop);

    [[nodiscard]] static Problem problemFor(const EngineFailure &failure);
    // Stores the outcome of a turn; a new problem (not the one already stored) is also logged.
    static void report(std::optional<Problem> problem);
    [[nodiscard]] static std::optional<Problem> lastProblem();

    // Where the engine and model for background work come from: the root sets the app's engine
    // settings' backgroundEngine (tests set their own); without a choice there is no engine.
    using EngineChoice = std::function<EngineSettings::Background(EngineSettings::Workload)>;
    static void setEngineChoice(EngineChoice choice);
    // The engine and model chosen for `workload` (main thread); none without a choice.
    [[nodiscard]] static std::optional<EngineSettings::Background> chosenEngine(EngineSettings::Workload workload);
    // Where a new problem is written ("your AI: " and its message): the trips log.
    static void setProblemLog(std::function<void(const QString &line)> log);
};

} // namespace mivel
