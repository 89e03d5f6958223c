// Running routines through the real tool registry with a scripted agent turn: approval "ask"
// puts every change to the user and a "no" runs nothing; approval "auto" approves ordinary
// changes but still asks before anything dangerous or must-ask; runs are kept with their
// status, summary and undo entries, one at a time in order, the routine's last run stamped,
// and the result told with its undo entries.
#include "app/undojournal.h"
#include "routines/routineexecution.h"
#include "routines/routinerunner.h"
#include "routines/routinestore.h"
#include "support/coro.h"
#include "support/wait.h"
#include "tooltestsupport.h"

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

// An agent turn that calls each named tool once, then says what it did.
QCoro::Task<RoutineRunner::TurnResult> callTools(QStringList tools, ToolRegistry registry, QStringList *prompts, QString prompt,
                                                 ToolContextPtr context)
{
    *prompts << prompt;
    QStringList said;
    for (const QString &tool : tools) {
        QCoro::Task<QuietRun> calling = runToolQuietly(tool, {}, context, registry);
        const QuietRun run = co_await std::move(calling);
        said << tool + (run.failed ? QStringLiteral(" refused") : QStringLiteral(" ok"));
    }
    co_return RoutineRunner::TurnResult{said.join(QStringLiteral(", ")), false};
}

QCoro::Task<bool> answer(QList<bool> *answers, QStringList *asked, QString title, QString body)
{
    *asked << title + QStringLiteral(" | ") + body;
    co_return answers->isEmpty() ? false : answers->takeFirst();
}

struct Told {
    QString title, body;
    QList<QUuid> undo;
};

class RoutineRuns : public ::testing::Test
{
protected:
    RoutineRuns()
    {
        tidy = std::make_shared<ScriptedTool>(QStringLiteral("tidy_folder"), Risk::Change);
        tidy->asks = askWithTitle(QStringLiteral("Tidy Downloads?"));
        tidy->work = [](const ToolArguments &, ToolContext &context) -> std::expected<ToolReply, ToolError> {
            context.madeUndoEntry(context.journal().recordGroup(QStringLiteral("Tidied Downloads"), {}));
            return ToolReply{QStringLiteral("ok"), false};
        };
        command = std::make_shared<ScriptedTool>(QStringLiteral("run_command"), Risk::Dangerous);
        command->asks = askWithTitle(QStringLiteral("Run a command?"));
        send = std::make_shared<ScriptedTool>(QStringLiteral("send_message"), Risk::Change);
        send->asks = askWithTitle(QStringLiteral("Send the message?"));
        send->mustAsk = [](const ToolArguments &) { return std::optional<QString>(QStringLiteral("it sends your words to someone")); };
        registry = std::make_unique<ToolRegistry>(QList<ToolPtr>{tidy, command, send}, ToolRegistry::Connection::Local);
    }

    void make(QStringList tools)
    {
        RoutineRunner::Parts parts{store, journal};
        parts.turn = [this, tools](QString prompt, RoutineRunner::TurnAbout, ToolContextPtr context) {
            runningNow << runner->current();
            return callTools(tools, *registry, &prompts, std::move(prompt), std::move(context));
        };
        parts.ask = [this](QString title, QString body) { return answer(&answers, &asked, std::move(title), std::move(body)); };
        parts.tell = [this](QString title, QString body, QList<QUuid> undo, std::optional<QUuid>) { told << Told{title, body, undo}; };
        parts.clock = [] { return QDateTime::fromSecsSinceEpoch(1781600000); };
        runner = std::make_unique<RoutineRunner>(std::move(parts));
    }

    Routine routine(Approval approval)
    {
        Routine r;
        r.id = QUuid::createUuid();
        r.name = QStringLiteral("Tidy");
        r.instruction = QStringLiteral("Tidy my Downloads folder");
        r.trigger = Trigger::daily(9, 0);
        r.approval = approval;
        r.created = QDateTime::fromSecsSinceEpoch(1781500000);
        EXPECT_TRUE(store.upsert(r));
        return r;
    }

    void runAndWait(const Routine &r, const QString &reason, qsizetype runsAfter)
    {
        runner->enqueue(r, reason);
        ASSERT_TRUE(test::waitUntil([&] { return store.runs().size() == runsAfter; }));
    }

    UndoJournal journal{std::nullopt};
    RoutineStore store{std::nullopt};
    std::shared_ptr<ScriptedTool> tidy, command, send;
    std::unique_ptr<ToolRegistry> registry;
    std::unique_ptr<RoutineRunner> runner;
    QStringList prompts, asked;
    QList<bool> answers;
    QList<Told> told;
    QList<std::optional<QUuid>> runningNow;
};

TEST_F(RoutineRuns, AskApprovalAsksBeforeAChangeAndNoRunsNothing)
{
    make({QStringLiteral("tidy_folder")});
    const Routine r = routine(Approval::Ask);
    answers = {false};
    runAndWait(r, QStringLiteral("Every day at 09:00"), 1);
    EXPECT_EQ(prompts, QStringList{QStringLiteral("\u26A1 Tidy: Tidy my Downloads folder\n(Triggered: Every day at 09:00)")});
    EXPECT_EQ(asked, QStringList{QStringLiteral("\u26A1 Tidy: Tidy Downloads? | ")});
    EXPECT_EQ(tidy->runs, 0);
    const RoutineRun run = store.runs().first();
    EXPECT_EQ(run.routineID, r.id);
    EXPECT_EQ(run.status, QStringLiteral("done"));
    EXPECT_EQ(run.summary, QStringLiteral("tidy_folder refused"));
    EXPECT_TRUE(run.undoIDs.isEmpty());
    EXPECT_EQ(store.routines().first().lastRun, QDateTime::fromSecsSinceEpoch(1781600000));
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first().title, QStringLiteral("\u26A1 Tidy"));
    EXPECT_TRUE(told.first().undo.isEmpty());

    answers = {true};
    runAndWait(r, QStringLiteral("Run by hand"), 2);
    EXPECT_EQ(tidy->runs, 1);
    EXPECT_EQ(store.runs().last().undoIDs.size(), 1);
    EXPECT_EQ(told.last().undo, store.runs().last().undoIDs) << "the result comes with its Undo";
}

TEST_F(RoutineRuns, AutoApprovalStillAsksBeforeCodeOrDataLeaving)
{
    make({QStringLiteral("tidy_folder"), QStringLiteral("run_command"), QStringLiteral("send_message")});
    const Routine r = routine(Approval::Auto);
    answers = {false, true};
    runAndWait(r, QStringLiteral("Run by hand"), 1);
    EXPECT_EQ(tidy->runs, 1) << "an ordinary change the routine may approve itself";
    EXPECT_EQ(command->runs, 0) << "declined";
    EXPECT_EQ(send->runs, 1) << "approved";
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("\u26A1 Tidy: Run a command?")));
    EXPECT_EQ(asked[1], QStringLiteral("\u26A1 Tidy: Send the message? | Asked because it sends your words to someone."));
    EXPECT_EQ(store.runs().first().summary, QStringLiteral("tidy_folder ok, run_command refused, send_message ok"));
}

TEST_F(RoutineRuns, OneAtATimeInOrderWithoutAnAnswerNothingRuns)
{
    make({QStringLiteral("run_command")});
    const Routine first = routine(Approval::Auto);
    Routine second = routine(Approval::Auto);
    second.name = QStringLiteral("Second");
    ASSERT_TRUE(store.upsert(second));
    runner->enqueue(first, QStringLiteral("a"));
    runner->enqueue(second, QStringLiteral("b"));
    ASSERT_TRUE(test::waitUntil([&] { return store.runs().size() == 2; }));
    EXPECT_EQ(runningNow, (QList<std::optional<QUuid>>{first.id, second.id}));
    EXPECT_EQ(store.runs()[0].routineName, QStringLiteral("Tidy"));
    EXPECT_EQ(store.runs()[1].routineName, QStringLiteral("Second"));
    EXPECT_EQ(command->runs, 0) << "no answers: no";
    EXPECT_FALSE(runner->current());
}

} // namespace
