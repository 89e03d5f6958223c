// Running a mode through the real tool registry: steps in order with their arguments, an
// ordinary confirmation approved by the mode itself, one that must always be asked put to the
// user (the parent chat, else the notifier's question) and not run on "no", failures with the
// first 120 characters of their error, one undo group of what the steps changed, and the
// stored mode's last run.
#include "app/undojournal.h"
#include "routines/moderunner.h"
#include "support/coro.h"
#include "tooltestsupport.h"

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

QCoro::Task<bool> answer(bool yes, QList<ConfirmRequest> *asked, ConfirmRequest request)
{
    *asked << request;
    co_return yes;
}

class ModeRun : public ::testing::Test
{
protected:
    ModeRun()
    {
        dark = std::make_shared<ScriptedTool>(QStringLiteral("system_settings"), Risk::Safe);
        dark->work = [this](const ToolArguments &args, ToolContext &context) -> std::expected<ToolReply, ToolError> {
            order << args.value(QLatin1String("setting")).toString();
            const QUuid entry = context.journal().recordGroup(QStringLiteral("Dark mode on"), {});
            context.madeUndoEntry(entry);
            return ToolReply{QStringLiteral("ok"), false};
        };
        tidy = std::make_shared<ScriptedTool>(QStringLiteral("tidy_folder"), Risk::Change);
        tidy->asks = askWithTitle(QStringLiteral("Tidy Downloads?"));
        tidy->work = [this](const ToolArguments &, ToolContext &) -> std::expected<ToolReply, ToolError> {
            order << QStringLiteral("tidy");
            return ToolReply{QStringLiteral("ok"), false};
        };
        shortcut = std::make_shared<ScriptedTool>(QStringLiteral("run_shortcut"), Risk::Change);
        shortcut->asks = askWithTitle(QStringLiteral("Run the shortcut?"));
        shortcut->mustAsk = [](const ToolArguments &) { return std::optional<QString>(QStringLiteral("a shortcut can do anything")); };
        broken = std::make_shared<ScriptedTool>(QStringLiteral("music"), Risk::Safe);
        broken->work = [](const ToolArguments &, ToolContext &) -> std::expected<ToolReply, ToolError> {
            return std::unexpected(ToolError{QString(200, u'x')});
        };
    }

    ModeRunner runner(bool yes)
    {
        ModeRunner::Parts parts{ToolRegistry({dark, tidy, shortcut, broken}, ToolRegistry::Connection::Local), journal, &store};
        parts.ask = [this, yes](ConfirmRequest request) { return answer(yes, &asked, std::move(request)); };
        parts.clock = [] { return QDateTime::fromSecsSinceEpoch(1781600000); };
        return ModeRunner(std::move(parts));
    }

    Mode night()
    {
        Mode m;
        m.id = QUuid::createUuid();
        m.name = QStringLiteral("Night");
        m.steps = {{QStringLiteral("system_settings"), QStringLiteral(R"({"setting":"dark_mode","value":"on"})")},
                   {QStringLiteral("tidy_folder"), QStringLiteral("{}")},
                   {QStringLiteral("run_shortcut"), QStringLiteral(R"({"name":"Lights"})")},
                   {QStringLiteral("music"), QStringLiteral(R"({"action":"pause"})")},
                   {QStringLiteral("system_settings"), QStringLiteral("unreadable")}};
        return m;
    }

    UndoJournal journal{std::nullopt};
    ModeStore store{std::nullopt};
    std::shared_ptr<ScriptedTool> dark, tidy, shortcut, broken;
    QStringList order;
    QList<ConfirmRequest> asked;
};

TEST_F(ModeRun, StepsInOrderAndWhatMustBeAskedIsRefusedOnNo)
{
    const Mode mode = night();
    ASSERT_TRUE(store.upsert(mode));
    ModeRunner run = runner(false);
    const ModeOutcome outcome = await(run.run(mode, nullptr));
    EXPECT_EQ(order, (QStringList{QStringLiteral("dark_mode"), QStringLiteral("tidy"), QString()}))
        << "the unreadable arguments ran with none";
    EXPECT_EQ(shortcut->runs, 0) << "declined: not run";
    ASSERT_EQ(asked.size(), 1) << "only the must-ask step is put to the user";
    EXPECT_EQ(asked.first().title, QStringLiteral("Run the shortcut?"));
    EXPECT_EQ(outcome.done, (QStringList{QStringLiteral("Dark mode on"), QStringLiteral("Tidy folder"), QStringLiteral("System settings")}));
    ASSERT_EQ(outcome.failed.size(), 2);
    EXPECT_TRUE(outcome.failed[0].startsWith(QStringLiteral("Run shortcut (The user declined: Run the shortcut?")));
    EXPECT_EQ(outcome.failed[1], QStringLiteral("Pause music (") + QString(120, u'x') + QStringLiteral(")"));
    EXPECT_EQ(outcomeSummary(outcome).left(17), QStringLiteral("3 done \u00B7 couldn't"));

    ASSERT_TRUE(outcome.undoID);
    const auto group = journal.entry(*outcome.undoID);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->title, QStringLiteral("Night mode"));
    EXPECT_EQ(group->children.value_or(QList<QUuid>{}).size(), 2) << "one entry for each dark-mode step";
    EXPECT_EQ(store.find(mode.id)->lastRun, QDateTime::fromSecsSinceEpoch(1781600000));
}

TEST_F(ModeRun, ApprovedItRunsAndAChatParentIsAskedInstead)
{
    Mode mode = night();
    mode.steps = {mode.steps[2]};
    ModeRunner run = runner(true);
    EXPECT_EQ(await(run.run(mode, nullptr)).done, QStringList{QStringLiteral("Run shortcut")});
    EXPECT_EQ(shortcut->runs, 1);

    auto chat = std::make_shared<FakeToolContext>(&journal);
    chat->approve = false;
    const ModeOutcome refused = await(run.run(mode, chat, QStringLiteral("Home")));
    EXPECT_EQ(chat->asked.size(), 1) << "the chat's own question, not the notifier's";
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(refused.failed.size(), 1);
    EXPECT_EQ(shortcut->runs, 1);
    EXPECT_FALSE(refused.undoID);
    EXPECT_FALSE(store.find(mode.id)) << "a mode not stored is not stored by running it";
}

} // namespace
