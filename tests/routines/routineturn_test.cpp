// A routine started by the scheduler runs as one agent turn of a chat no window draws, against a
// scripted engine calling real tools through the registry: what changes things asks through
// the notifier's question (a "no" runs nothing, whatever the autopilot setting), the run is kept
// with the undo entries its done cards carry, and its chat is saved under the "⚡ <name>: …"
// title the recent lists leave out.
#include "agent/chat/savedchat.h"
#include "agent/tools/registrytoolhost.h"
#include "agent/tools/toolregistry.h"
#include "chattestsupport.h"
#include "routines/routineexecution.h"
#include "routines/routinescheduler.h"
#include "routines/routinestore.h"
#include "routines/routineturn.h"
#include "support/wait.h"
#include "tooltestsupport.h"

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

QCoro::Task<bool> answerWith(bool yes, QStringList *asked, QString title)
{
    *asked << title;
    co_return yes;
}

struct Told {
    QString title, body;
    QList<QUuid> undo;
    std::optional<QUuid> chat;
};

class RoutineTurns : public ::testing::Test
{
protected:
    RoutineTurns()
    {
        Card::Done done{QStringLiteral("Moved 1 item to the Trash"), QStringLiteral("old.iso"), std::nullopt,
                        {QUrl::fromLocalFile(QStringLiteral("/home/tester/Downloads/old.iso"))}};
        trash = std::make_shared<CardTool>(QStringLiteral("trash_files"), Risk::Change, Card{done},
                                           QStringLiteral("Moved old.iso"));
        ConfirmRequest moving;
        moving.title = QStringLiteral("Move old.iso to the Trash?");
        moving.confirmLabel = QStringLiteral("Move");
        trash->ask = moving;
        trash->recordMove = QStringLiteral("/home/tester/Downloads/old.iso");
        command = std::make_shared<ScriptedTool>(QStringLiteral("run_command"), Risk::Dangerous);
        command->asks = askWithTitle(QStringLiteral("Run du -sh?"));
        ToolRegistry::Services services;
        services.activityLog = activity;
        registry = std::make_unique<ToolRegistry>(QList<ToolPtr>{trash, command}, ToolRegistry::Connection::Local, services);
        host = std::make_shared<RegistryToolHost>(*registry, [this](const QString &token) { return fx.runs.context(token); });
    }

    void useScript(QList<ScriptStep> steps)
    {
        engine = std::make_shared<ScriptedChatEngine>(std::move(steps), host);
        fx.engines.engine = engine;
    }

    void makeRunner(bool yes)
    {
        RoutineRunner::Parts parts{store, fx.journal, chatTurn({fx.ports(), fx.journal, QStringLiteral("/run/mcp.sock")})};
        parts.ask = [this, yes](QString title, QString) { return answerWith(yes, &asked, std::move(title)); };
        parts.tell = [this](QString title, QString body, QList<QUuid> undo, std::optional<QUuid> chat) {
            told << Told{title, body, undo, chat};
        };
        runner = std::make_unique<RoutineRunner>(std::move(parts));
        scheduler = std::make_unique<RoutineScheduler>(RoutineScheduler::Parts{
            store, [this](const Routine &r, const QString &why) { runner->enqueue(r, why); }, [this] { return now; }});
    }

    Routine hourly(Approval approval)
    {
        Routine r;
        r.id = QUuid::createUuid();
        r.name = QStringLiteral("Tidy");
        r.instruction = QStringLiteral("Clear old installers out of Downloads");
        r.trigger = Trigger::every(60);
        r.approval = approval;
        r.created = now.addSecs(-3700);
        EXPECT_TRUE(store.upsert(r));
        return r;
    }

    QList<ScriptStep> trashing()
    {
        return {EngineEvent::text(QStringLiteral("Clearing Downloads. ")),
                ToolCallStep{QStringLiteral("t1"), QStringLiteral("trash_files"), {}},
                EngineEvent::text(QStringLiteral("Moved old.iso to the Trash.")),
                EngineEvent::finished(QStringLiteral("model-x"))};
    }

    ChatFixture fx;
    std::shared_ptr<RecordingActivityLog> activity = std::make_shared<RecordingActivityLog>();
    RoutineStore store{std::nullopt};
    std::shared_ptr<CardTool> trash;
    std::shared_ptr<ScriptedTool> command;
    std::unique_ptr<ToolRegistry> registry;
    std::shared_ptr<RegistryToolHost> host;
    std::shared_ptr<ScriptedChatEngine> engine;
    std::unique_ptr<RoutineRunner> runner;
    std::unique_ptr<RoutineScheduler> scheduler;
    QDateTime now = QDateTime::fromSecsSinceEpoch(1781600000);
    QStringList asked;
    QList<Told> told;
};

// What the user says to the question decides whether the change is made; either way one turn
// runs, the run is kept and the chat is saved where History finds it.
TEST_F(RoutineTurns, AScheduledRoutineRunsOneWindowlessTurnAndAsksBeforeItChangesAnything)
{
    struct Case {
        const char *name;
        bool yes;
        int moves; // undo journal entries the trash made
    };
    for (const Case &c : {Case{"no", false, 0}, Case{"yes", true, 1}}) {
        SCOPED_TRACE(c.name);
        fx.store.chats.clear();
        asked.clear();
        told.clear();
        const qsizetype entriesBefore = fx.journal.entries().size();
        const qsizetype runsBefore = store.runs().size();
        useScript(trashing());
        makeRunner(c.yes);
        const Routine routine = hourly(Approval::Ask);

        scheduler->check(now);
        ASSERT_EQ(runner->current(), std::optional<QUuid>(routine.id)) << "the due routine was handed to the runner";
        EXPECT_FALSE(runner->enqueue(routine, QStringLiteral("Run by hand"))) << "a routine running is not queued again";
        ASSERT_TRUE(test::waitUntil([&] { return store.runs().size() == runsBefore + 1; }));

        ASSERT_EQ(engine->record->requests.size(), 1) << "one turn";
        EXPECT_TRUE(engine->record->requests.first().prompt.startsWith(
            QStringLiteral("\u26A1 Tidy: Clear old installers out of Downloads\n(Triggered: Every 1 hour")));
        EXPECT_EQ(asked, QStringList{QStringLiteral("\u26A1 Tidy: Move old.iso to the Trash?")});
        EXPECT_EQ(fx.journal.entries().size() - entriesBefore, c.moves);

        const RoutineRun run = store.runs().last();
        EXPECT_EQ(run.routineID, routine.id);
        EXPECT_EQ(run.status, QStringLiteral("done"));
        EXPECT_TRUE(run.summary.contains(QStringLiteral("Moved old.iso to the Trash.")));
        EXPECT_EQ(run.undoIDs.size(), c.moves) << "the done card's undo entry is the run's";
        ASSERT_EQ(store.routines().last().lastRun, std::optional<QDateTime>(run.started));

        ASSERT_EQ(fx.store.chats.size(), 1) << "the run's chat is kept";
        const SavedChat &saved = fx.store.chats.first();
        EXPECT_TRUE(SavedChat::isLightning(saved.title)) << saved.title.toStdString();
        EXPECT_TRUE(saved.title.startsWith(QStringLiteral("\u26A1 Tidy: ")));
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told.first().title, QStringLiteral("\u26A1 Tidy"));
        EXPECT_EQ(told.first().chat, std::optional<QUuid>(saved.id)) << "the notice opens the run's chat";
        EXPECT_EQ(told.first().undo, run.undoIDs);
        store.upsert([&] {
            Routine off = store.routines().last();
            off.enabled = false;
            return off;
        }());
    }
}

// A run works unwatched with every kind of tool, whatever the panel's switches, is told so with
// its name and trigger, and what it does is known by the automation's name; the panel's
// switches stay as the user left them.
TEST_F(RoutineTurns, ARunIsToldItRunsUnwatchedAndMayUseEveryKindOfTool)
{
    fx.settings.setValue(QStringLiteral("allowWeb"), false);
    fx.settings.setValue(QStringLiteral("allowComputer"), false);
    fx.settings.setValue(QStringLiteral("allowFiles"), false);
    const QVariantMap settingsBefore = fx.settings.dictionary();
    useScript(trashing());
    makeRunner(true);
    runner->enqueue(hourly(Approval::Ask), QStringLiteral("Run by hand"));
    ASSERT_TRUE(test::waitUntil([&] { return store.runs().size() == 1; }));

    ASSERT_EQ(engine->record->requests.size(), 1);
    const EngineRequest &request = engine->record->requests.first();
    EXPECT_TRUE(request.allowWeb);
    EXPECT_TRUE(request.allowComputer);
    EXPECT_TRUE(request.allowFileReading);
    EXPECT_TRUE(request.systemPrompt.contains(
        QStringLiteral("This is the automation \u201CTidy\u201D (Every 1 hour), running in the background: nobody is "
                       "watching the panel.")))
        << request.systemPrompt.toStdString();
    const QList<ActivityEntry> done = activity->entries();
    ASSERT_FALSE(done.isEmpty());
    EXPECT_EQ(done.first().origin, QStringLiteral("Automation \u00B7 Tidy"));
    EXPECT_EQ(fx.settings.dictionary(), settingsBefore) << "no switch was written";
}

// Autopilot lets chats make ordinary changes unasked; a routine's turn still asks before code
// runs, and with no answer nothing runs.
TEST_F(RoutineTurns, CodeAsksEvenOnAutopilotAndAnAutomaticRoutine)
{
    fx.settings.setValue(QStringLiteral("pro.autonomy"), QStringLiteral("act"));
    useScript({ToolCallStep{QStringLiteral("t1"), QStringLiteral("run_command"), {}},
               ToolCallStep{QStringLiteral("t2"), QStringLiteral("trash_files"), {}},
               EngineEvent::text(QStringLiteral("Couldn't look, but tidied.")), EngineEvent::finished(QStringLiteral("m"))});
    makeRunner(false);
    const Routine routine = hourly(Approval::Auto);
    runner->enqueue(routine, QStringLiteral("Run by hand"));
    ASSERT_TRUE(test::waitUntil([&] { return store.runs().size() == 1; }));
    EXPECT_EQ(command->runs, 0) << "declined";
    EXPECT_EQ(asked, QStringList{QStringLiteral("\u26A1 Tidy: Run du -sh?")}) << "the ordinary change was the routine's to approve";
    EXPECT_EQ(fx.journal.entries().size(), 1);
    EXPECT_EQ(store.runs().first().undoIDs.size(), 1);
}

// A turn the engine can't give fails the run, and says why.
TEST_F(RoutineTurns, AnEngineFailureIsAFailedRun)
{
    useScript({EngineEvent::text(QStringLiteral("Starting")), EngineFailure::failed(QStringLiteral("The engine is out of credit."))});
    makeRunner(true);
    runner->enqueue(hourly(Approval::Ask), QStringLiteral("Run by hand"));
    ASSERT_TRUE(test::waitUntil([&] { return store.runs().size() == 1; }));
    EXPECT_EQ(store.runs().first().status, QStringLiteral("failed"));
    EXPECT_TRUE(store.runs().first().summary.contains(QStringLiteral("out of credit")));
}

// A turn that never ends is stopped at its limit.
TEST_F(RoutineTurns, ATurnPastItsLimitIsStopped)
{
    useScript({HangStep{}});
    RoutineRunner::Parts parts{store, fx.journal,
                               chatTurn({fx.ports(), fx.journal, QString(), std::chrono::milliseconds(200)})};
    runner = std::make_unique<RoutineRunner>(std::move(parts));
    runner->enqueue(hourly(Approval::Ask), QStringLiteral("Run by hand"));
    ASSERT_TRUE(test::waitUntil([&] { return store.runs().size() == 1; }));
    EXPECT_EQ(store.runs().first().status, QStringLiteral("failed"));
    EXPECT_TRUE(store.runs().first().summary.startsWith(QStringLiteral("It took too long")));
}

} // namespace
