// Background AI turns: one at a time, within a time limit, with every failure folded into a
// problem for the user.
#include "agent/engines/backgroundai.h"
#include "agent/engines/backgroundaiturns.h"
#include "agent/engines/claudecodeengine.h"
#include "agent/engines/codexengine.h"

#include "app/settingsstore.h"
#include "clienginesupport.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <QElapsedTimer>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;
using namespace std::chrono_literals;
using Problem = BackgroundAI::Problem;

namespace {

// What a scripted engine saw.
struct EngineLog {
    QList<EngineRequest> requests;
    int healthChecks = 0;
    bool sawCancel = false;
};

struct Script {
    QString name = QStringLiteral("Scripted");
    bool readsWithoutTools = true;
    EngineHealth health{true, QStringLiteral("Scripted 1.0"), std::nullopt};
    QList<EngineEvent> events;
    std::optional<EngineFailure> failure;
    std::chrono::milliseconds hang{0}; // after the events, wait this long (or until cancelled)
    std::chrono::milliseconds healthHang{0}; // the readiness check takes this long (or until stopped)
};

EngineStream scriptedStream(Script script, std::shared_ptr<RunHandle> handle, std::shared_ptr<EngineLog> log)
{
    for (const EngineEvent &event : script.events)
        co_yield EngineResult(event);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < script.hang.count() && !handle->isCancelled())
        co_await sleepFor(10ms);
    if (handle->isCancelled()) {
        log->sawCancel = true;
        co_yield EngineResult(std::unexpected(EngineFailure::cancelled()));
        co_return;
    }
    if (script.failure) {
        co_yield EngineResult(std::unexpected(*script.failure));
        co_return;
    }
    co_yield EngineResult(EngineEvent::finished(QStringLiteral("scripted-model")));
}

class ScriptedEngine final : public Engine
{
public:
    explicit ScriptedEngine(Script script)
        : m_script(std::move(script))
    {
    }
    QString id() const override { return QStringLiteral("scripted"); }
    QString name() const override { return m_script.name; }
    QList<EngineModel> models() const override { return {{QStringLiteral("scripted-model"), QStringLiteral("Scripted")}}; }
    bool readsWithoutTools() const override { return m_script.readsWithoutTools; }
    QCoro::Task<EngineHealth> health(std::shared_ptr<RunHandle> handle = nullptr) const override
    {
        ++m_log->healthChecks;
        if (m_script.healthHang > 0ms)
            return slowCheck(m_script.health, m_script.healthHang, std::move(handle));
        return readyNow(m_script.health);
    }
    EngineStream stream(EngineRequest request, std::shared_ptr<RunHandle> handle) const override
    {
        m_log->requests.append(request);
        return scriptedStream(m_script, std::move(handle), m_log);
    }
    [[nodiscard]] std::shared_ptr<EngineLog> log() const { return m_log; }

private:
    static QCoro::Task<EngineHealth> readyNow(EngineHealth health) { co_return health; }
    static QCoro::Task<EngineHealth> slowCheck(EngineHealth health, std::chrono::milliseconds time,
                                               std::shared_ptr<RunHandle> handle)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < time.count() && !(handle && handle->isCancelled()))
            co_await sleepFor(10ms);
        if (handle && handle->isCancelled())
            co_return EngineHealth{false, QStringLiteral("check stopped"), std::nullopt};
        co_return health;
    }

    Script m_script;
    std::shared_ptr<EngineLog> m_log = std::make_shared<EngineLog>();
};

std::shared_ptr<ScriptedEngine> scripted(Script script)
{
    return std::make_shared<ScriptedEngine>(std::move(script));
}

Script answering(const QString &text)
{
    Script s;
    s.events = {EngineEvent::session(QStringLiteral("s")), EngineEvent::text(text)};
    return s;
}

Script failing(EngineFailure failure)
{
    Script s;
    s.failure = std::move(failure);
    return s;
}

std::optional<QString> answer(const EnginePtr &engine, const QString &model = QStringLiteral("m"))
{
    return await(BackgroundAI::answer(QStringLiteral("Read this mail"), engine, model));
}

class BackgroundTurns : public ::testing::Test
{
protected:
    BackgroundAITurns turns;
    void SetUp() override
    {
        BackgroundAI::report(std::nullopt);
        BackgroundAI::setProblemLog([log = m_logged](const QString &line) { log->append(line); });
    }
    void TearDown() override
    {
        BackgroundAI::setProblemLog({});
        BackgroundAI::setEngineChoice({});
        BackgroundAI::report(std::nullopt);
    }
    std::shared_ptr<QStringList> m_logged = std::make_shared<QStringList>();
};

// A work that records when it starts and ends, and takes `time`.
QCoro::Task<std::optional<QString>> recordedWork(std::shared_ptr<QStringList> log, QString name,
                                                 std::chrono::milliseconds time)
{
    log->append(QStringLiteral("start ") + name);
    co_await sleepFor(time);
    log->append(QStringLiteral("end ") + name);
    co_return name;
}

BackgroundAI::Work recording(std::shared_ptr<QStringList> log, QString name, std::chrono::milliseconds time)
{
    return [log, name, time](QString, std::shared_ptr<RunHandle>) { return recordedWork(log, name, time); };
}

QCoro::Task<std::optional<QString>> answerWork(EnginePtr engine, QString prompt, std::shared_ptr<RunHandle> stop)
{
    co_return co_await BackgroundAI::answer(prompt, engine, QStringLiteral("claude-haiku-5-5"), stop);
}

BackgroundAI::Work answeringWith(EnginePtr engine)
{
    return [engine](QString prompt, std::shared_ptr<RunHandle> stop) { return answerWork(engine, prompt, stop); };
}

} // namespace

TEST_F(BackgroundTurns, ASuccessfulTurnIsLeanAndClearsTheLastProblem)
{
    BackgroundAI::report(Problem::of(Problem::Kind::Offline));
    const auto engine = scripted(answering(QStringLiteral("{\"kind\":\"bill\"}")));
    EXPECT_EQ(answer(engine, QStringLiteral("claude-haiku-5-5")), std::optional<QString>(QStringLiteral("{\"kind\":\"bill\"}")));
    EXPECT_FALSE(BackgroundAI::lastProblem());
    ASSERT_EQ(engine->log()->requests.size(), 1);
    const EngineRequest &r = engine->log()->requests.first();
    EXPECT_EQ(r.prompt, QStringLiteral("Read this mail"));
    EXPECT_EQ(r.systemPrompt, BackgroundAI::jsonOnlyInstruction());
    EXPECT_EQ(r.model, QStringLiteral("claude-haiku-5-5"));
    EXPECT_EQ(r.effort, QStringLiteral("low"));
    EXPECT_TRUE(r.lean);
    EXPECT_FALSE(r.allowWeb || r.allowFileReading || r.allowComputer);
    EXPECT_FALSE(r.resume);
    EXPECT_TRUE(r.socketPath.isEmpty() && r.runToken.isEmpty() && r.images.isEmpty());
}

TEST_F(BackgroundTurns, EveryFailureBecomesAProblemWithItsMessage)
{
    struct Case {
        const char *name;
        Script script;
        Problem problem;
        QString message;
    };
    Script notReady;
    notReady.health = {false, QStringLiteral("Ollama isn't running"), std::nullopt};
    Script toolsOnly;
    toolsOnly.events = {EngineEvent::toolStarted(QStringLiteral("1"), QStringLiteral("find_files")),
                        EngineEvent::toolFinished(QStringLiteral("1"), false)};
    const QList<Case> cases = {
        {"not ready", notReady, Problem::notReady(QStringLiteral("Ollama isn't running")),
         QStringLiteral("Your AI isn't ready: Ollama isn't running.")},
        {"program vanished", failing(EngineFailure::notInstalled(QStringLiteral("Codex CLI isn't installed."))),
         Problem::notReady(QStringLiteral("Codex CLI isn't installed.")), QStringLiteral("Your AI isn't ready: Codex CLI isn't installed..")},
        {"signed out", failing(EngineFailure::notSignedIn(QStringLiteral("x"))), Problem::of(Problem::Kind::NotSignedIn),
         QStringLiteral("Your AI needs you to sign in. Nothing is read until then.")},
        {"rate limited", failing(EngineFailure::rateLimited(QStringLiteral("x"))), Problem::of(Problem::Kind::RateLimited),
         QStringLiteral("Your AI has hit its limit. Mivel tries again later.")},
        {"offline", failing(EngineFailure::offline(QStringLiteral("x"))), Problem::of(Problem::Kind::Offline),
         QStringLiteral("Your AI can't be reached right now. Mivel tries again later.")},
        {"other failure", failing(EngineFailure::failed(QStringLiteral("boom"))), Problem::of(Problem::Kind::NoAnswer),
         QStringLiteral("Your AI didn't answer last time. Mivel tries again later.")},
        {"tool events only", toolsOnly, Problem::of(Problem::Kind::NoAnswer),
         QStringLiteral("Your AI didn't answer last time. Mivel tries again later.")},
    };
    for (const Case &c : cases) {
        const auto engine = scripted(c.script);
        EXPECT_FALSE(answer(engine)) << c.name;
        EXPECT_EQ(BackgroundAI::lastProblem(), std::optional<Problem>(c.problem)) << c.name;
        EXPECT_EQ(BackgroundAI::lastProblem()->message(), c.message) << c.name;
    }
    EXPECT_TRUE(scripted(notReady)->log()->requests.isEmpty());
}

TEST_F(BackgroundTurns, AnEngineThatKeepsAShellIsNeverGivenMail)
{
    FakePrograms programs;
    TempFolder folder;
    const QString marker = folder.file(QStringLiteral("ran"));
    programs.add(QStringLiteral("codex"), "touch '" + marker.toUtf8() + "'\n");
    EXPECT_FALSE(answer(std::make_shared<CodexEngine>()));
    const auto problem = BackgroundAI::lastProblem();
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->message(),
              QStringLiteral("Codex always keeps a shell, so Mivel doesn't give it your mail to read on its own. Choose another engine to turn this on."));
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(BackgroundTurns, ARefusedModelIsRetriedOnceOnTheFullerEngine)
{
    const auto fuller = scripted(answering(QStringLiteral("{}")));
    std::optional<EngineSettings::Workload> asked;
    BackgroundAI::setEngineChoice([&](EngineSettings::Workload w) {
        asked = w;
        return EngineSettings::Background{fuller, QStringLiteral("full-model")};
    });
    EXPECT_EQ(answer(scripted(failing(EngineFailure::failed(QStringLiteral("API Error: model not found"))))),
              std::optional<QString>(QStringLiteral("{}")));
    EXPECT_EQ(asked, std::optional(EngineSettings::Workload::Full));
    ASSERT_EQ(fuller->log()->requests.size(), 1);
    EXPECT_EQ(fuller->log()->requests.first().model, QStringLiteral("full-model"));
    EXPECT_EQ(fuller->log()->healthChecks, 0) << "the retry skips the readiness check";

    const auto limited = scripted(failing(EngineFailure::rateLimited(QStringLiteral("429"))));
    BackgroundAI::setEngineChoice([&](EngineSettings::Workload) { return EngineSettings::Background{limited, QString()}; });
    EXPECT_FALSE(answer(scripted(failing(EngineFailure::failed(QStringLiteral("model not found"))))));
    EXPECT_EQ(BackgroundAI::lastProblem(), std::optional(Problem::of(Problem::Kind::RateLimited)));
    EXPECT_EQ(limited->log()->requests.size(), 1) << "no third attempt";
}

TEST_F(BackgroundTurns, ARepeatedProblemIsLoggedOnce)
{
    const auto offline = scripted(failing(EngineFailure::offline(QStringLiteral("ENOTFOUND"))));
    (void)answer(offline);
    (void)answer(offline);
    EXPECT_EQ(*m_logged, QStringList{"your AI: Your AI can't be reached right now. Mivel tries again later."});
    (void)answer(scripted(answering(QStringLiteral("ok"))));
    (void)answer(offline);
    EXPECT_EQ(m_logged->size(), 2) << "logged again after a success cleared it";
}

TEST_F(BackgroundTurns, TurnsRunOneAtATimeInTheOrderAsked)
{
    auto log = std::make_shared<QStringList>();
    auto first = BackgroundAI::ask(turns, recording(log, QStringLiteral("a"), 60ms), QString(), 5000ms);
    auto second = BackgroundAI::ask(turns, recording(log, QStringLiteral("b"), 10ms), QString(), 5000ms);
    auto third = BackgroundAI::ask(turns, recording(log, QStringLiteral("c"), 10ms), QString(), 5000ms);
    EXPECT_EQ(turns.waiting(), 2);
    EXPECT_EQ(await(std::move(third)), std::optional<QString>(QStringLiteral("c")));
    EXPECT_EQ(await(std::move(first)), std::optional<QString>(QStringLiteral("a")));
    EXPECT_EQ(await(std::move(second)), std::optional<QString>(QStringLiteral("b")));
    EXPECT_EQ(*log, (QStringList{"start a", "end a", "start b", "end b", "start c", "end c"}));
    EXPECT_FALSE(turns.busy());
}

TEST_F(BackgroundTurns, ATimedOutTurnGivesNothingAndCountsAsNoAnswer)
{
    Script slow;
    slow.events = {EngineEvent::text(QStringLiteral("{\"half\":"))};
    slow.hang = 30000ms;
    const auto engine = scripted(slow);
    auto log = std::make_shared<QStringList>();
    QElapsedTimer timer;
    timer.start();
    auto timedOut = BackgroundAI::ask(turns, answeringWith(engine), QStringLiteral("Read this mail"), 200ms);
    auto next = BackgroundAI::ask(turns, recording(log, QStringLiteral("next"), 0ms), QString(), 5000ms);
    EXPECT_FALSE(await(std::move(timedOut)));
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_TRUE(engine->log()->sawCancel) << "the engine's run was stopped";
    // Part of an answer is no answer: the time-out is what the user hears about.
    EXPECT_EQ(BackgroundAI::lastProblem(), std::optional(Problem::of(Problem::Kind::NoAnswer)));
    EXPECT_EQ(await(std::move(next)), std::optional<QString>(QStringLiteral("next"))) << "the turn passed on";
}

TEST_F(BackgroundTurns, AReadinessCheckThatHangsEndsWithTheTurnsTimeLimit)
{
    Script stuck = answering(QStringLiteral("{}"));
    stuck.healthHang = 30000ms;
    const auto engine = scripted(stuck);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(await(BackgroundAI::ask(turns, answeringWith(engine), QStringLiteral("Read this mail"), 200ms)));
    EXPECT_LT(timer.elapsed(), 5000) << "the check was stopped with the turn";
    EXPECT_TRUE(engine->log()->requests.isEmpty()) << "no turn starts after a stopped check";
    // A check cut short says nothing about the engine: the time-out is what the user hears about.
    EXPECT_EQ(BackgroundAI::lastProblem(), std::optional(Problem::of(Problem::Kind::NoAnswer)));
}

TEST_F(BackgroundTurns, ATimedOutClaudeCodeRunLeavesNoProcessBehind)
{
    forgetClaudeProgramAnswers();
    FakePrograms programs;
    FakeAgent agent(programs, QStringLiteral("claude"),
                    "sleep 300 & echo $! > \"$run/grandchild\"\n"
                    "echo '{\"type\":\"stream_event\",\"event\":{\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":\"{\"}}}'\n"
                    "wait\n");
    settingsDefaults().setValue(QStringLiteral("claudePath"), agent.path());
    const auto result = await(BackgroundAI::ask(turns, answeringWith(std::make_shared<ClaudeCodeEngine>()), QStringLiteral("Read"), 1500ms));
    settingsDefaults().remove(QStringLiteral("claudePath"));
    forgetClaudeProgramAnswers();
    EXPECT_FALSE(result);
    ASSERT_EQ(agent.runs(), 1);
    EXPECT_TRUE(waitUntilGone(agent.grandchild()));
    EXPECT_EQ(BackgroundAI::lastProblem(), std::optional(Problem::of(Problem::Kind::NoAnswer)));
}
