// Quiet tool runs through the real registry: each way a run fails sets the flag with the words
// the callers read (an unknown name, a declined confirmation, a change with nothing to confirm,
// the tool's own failure), a success clears it, and nothing is run that wasn't approved.
#include "agent/tools/toolcatalogue.h"
#include "routines/routinerunner.h"
#include "support/coro.h"
#include "tooltestsupport.h"

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

TEST(RunToolQuietly, FailuresAndSuccessAsCallersReadThem)
{
    auto asking = std::make_shared<ScriptedTool>(QStringLiteral("tidy_folder"), Risk::Change);
    asking->asks = askWithTitle(QStringLiteral("Tidy Downloads?"));
    auto silent = std::make_shared<ScriptedTool>(QStringLiteral("silent_change"), Risk::Change);
    auto failing = std::make_shared<ScriptedTool>(QStringLiteral("look_up"), Risk::Safe);
    failing->work = [](const ToolArguments &, ToolContext &) -> std::expected<ToolReply, ToolError> {
        return std::unexpected(ToolError{QStringLiteral("No such folder.")});
    };
    auto reporting = std::make_shared<ScriptedTool>(QStringLiteral("report"), Risk::Safe);
    reporting->work = [](const ToolArguments &, ToolContext &) -> std::expected<ToolReply, ToolError> {
        return ToolReply{QStringLiteral("Nothing to report."), true};
    };
    auto fine = std::make_shared<ScriptedTool>(QStringLiteral("fine"), Risk::Safe);
    const ToolRegistry registry({asking, silent, failing, reporting, fine}, ToolRegistry::Connection::Local);

    struct Case {
        const char *name;
        bool approve;
        QuietRun expected;
    };
    const QList<Case> cases{
        {"missing", true, {QStringLiteral("Unknown tool missing."), true}},
        {"tidy_folder", false,
         {QStringLiteral("The user declined: Tidy Downloads? Nothing was changed. Don't retry unless they ask."), true}},
        {"silent_change", true,
         {QStringLiteral("silent_change can change things but gave nothing to confirm, so it was not run."), true}},
        {"look_up", true, {QStringLiteral("No such folder."), true}},
        {"report", true, {QStringLiteral("Nothing to report."), true}},
        {"fine", true, {QStringLiteral("done"), false}},
        {"tidy_folder", true, {QStringLiteral("done"), false}},
    };
    for (const Case &c : cases) {
        auto context = std::make_shared<FakeToolContext>();
        context->approve = c.approve;
        EXPECT_EQ(await(runToolQuietly(QString::fromLatin1(c.name), {}, context, registry)), c.expected) << c.name;
    }
    // Declined once and approved once: run once. The silent change never ran.
    EXPECT_EQ(asking->runs, 1);
    EXPECT_EQ(silent->runs, 0);
}

} // namespace
