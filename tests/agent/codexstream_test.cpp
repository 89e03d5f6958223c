// Codex's output lines (item and message forms) and the judgement of how a run ended.
#include "agent/engines/codexstream.h"

#include "clienginesupport.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

QList<EngineEvent> parseFixture(const QString &name, CodexLineState &state)
{
    QList<EngineEvent> events;
    for (QByteArray line : readFixture(name).split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1); // as the line reader does
        events += parseCodexLine(QString::fromUtf8(line), state);
    }
    return events;
}

} // namespace

TEST(CodexStream, ARecordedItemFormTurn)
{
    CodexLineState state;
    EXPECT_EQ(described(parseFixture(QStringLiteral("cli/codex-item-turn.jsonl"), state)),
              (QStringList{
                  R"(session("0199a213-81c0-7800-8aa1-bbab2a035a53"))",
                  R"(toolStarted("item_0", "run_command"))",
                  R"(toolFinished("item_0", ok))",
                  R"(toolStarted("item_2", "find_files"))",
                  R"(toolFinished("item_2", ok))",
                  R"(toolStarted("item_3", "WebSearch"))",
                  R"(toolFinished("item_3", ok))",
                  "text(\"It is in Documents: passport.pdf.\n\")",
                  "text(\"Anything else?\n\")",
              }));
    EXPECT_TRUE(state.sawOutput);
    EXPECT_FALSE(state.failureText);
    EXPECT_FALSE(state.model);
}

TEST(CodexStream, ARecordedMessageFormTurn)
{
    CodexLineState state;
    EXPECT_EQ(described(parseFixture(QStringLiteral("cli/codex-message-turn.jsonl"), state)),
              (QStringList{
                  R"(session("67e55044-10b1-426f-9247-bb680e5fe0c8"))",
                  R"(toolStarted("call_7", "list_events"))",
                  R"(toolFinished("call_7", error))",
                  "text(\"I couldn't read your calendar.\n\")",
              }));
    EXPECT_EQ(state.model, std::optional<QString>(QStringLiteral("gpt-5-codex")));
    const auto judged = judgeCodexRun(state, 0, QString(), false);
    ASSERT_TRUE(judged);
    EXPECT_EQ(*judged, EngineEvent::finished(QStringLiteral("gpt-5-codex")));
}

TEST(CodexStream, ItemEdgeCases)
{
    CodexLineState state;
    EXPECT_TRUE(parseCodexLine(R"({"type":"thread.started"})", state).isEmpty());
    EXPECT_TRUE(parseCodexLine(R"({"type":"item.completed","item":{"id":"m","type":"agent_message","text":""}})", state).isEmpty());
    EXPECT_FALSE(state.sawOutput) << "an empty answer is no output";
    EXPECT_TRUE(parseCodexLine(R"({"type":"item.started","item":{"id":"m","type":"agent_message","text":"x"}})", state).isEmpty());
    EXPECT_EQ(described(parseCodexLine(R"({"type":"item.completed","item":{"id":"c","item_type":"mcp_tool_call","status":"failed"}})", state)),
              QStringList{R"(toolFinished("c", error))"});
    EXPECT_EQ(described(parseCodexLine(R"({"type":"item.completed","item":{"id":"c","type":"mcp_tool_call","status":"completed","error":null}})", state)),
              QStringList{R"(toolFinished("c", error))"})
        << "an error key, even null, marks the call failed";
    EXPECT_EQ(described(parseCodexLine(R"({"type":"item.started","item":{"id":"c","type":"mcp_tool_call"}})", state)),
              QStringList{R"(toolStarted("c", "tool"))"});

    // Items without an id get a fresh one at start and another at completion.
    const auto started = parseCodexLine(R"({"type":"item.started","item":{"type":"web_search"}})", state);
    const auto finished = parseCodexLine(R"({"type":"item.completed","item":{"type":"web_search"}})", state);
    ASSERT_EQ(started.size(), 1);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_FALSE(started[0].as<EngineEvent::ToolStarted>()->id.isEmpty());
    EXPECT_NE(started[0].as<EngineEvent::ToolStarted>()->id, finished[0].as<EngineEvent::ToolFinished>()->id);

    EXPECT_EQ(described(parseCodexLine(R"({"msg":{"type":"mcp_tool_call_end","call_id":"k","result":{"Ok":{}}}})", state)),
              QStringList{R"(toolFinished("k", ok))"});
    EXPECT_EQ(described(parseCodexLine(R"({"msg":{"type":"mcp_tool_call_begin"}})", state)), QStringList{R"(toolStarted("", "tool"))"});
    EXPECT_TRUE(parseCodexLine(R"({"msg":"text","type":"thread.started","thread_id":"t"})", state).size() == 1)
        << "a msg that is no object: the item form is read";
}

TEST(CodexStream, FailuresReportedOnTheOutput)
{
    CodexLineState state;
    (void)parseCodexLine(R"({"type":"turn.failed","error":{}})", state);
    EXPECT_EQ(state.failureText, std::optional<QString>(QStringLiteral("Codex failed.")));
    (void)parseCodexLine(R"({"type":"error","message":"stream disconnected"})", state);
    EXPECT_EQ(state.failureText, std::optional<QString>(QStringLiteral("stream disconnected")));
    (void)parseCodexLine(R"({"type":"item.completed","item":{"id":"e","type":"error"}})", state);
    EXPECT_FALSE(state.failureText) << "an error item without a message clears the failure";
    (void)parseCodexLine(R"({"msg":{"type":"stream_error"}})", state);
    EXPECT_EQ(state.failureText, std::optional<QString>(QStringLiteral("Codex failed.")));

    CodexLineState limit;
    (void)parseFixture(QStringLiteral("cli/codex-usage-limit.jsonl"), limit);
    EXPECT_TRUE(limit.sawOutput);
    const auto judged = judgeCodexRun(limit, 0, QString(), false);
    ASSERT_FALSE(judged) << "a reported failure wins over exit 0 and text already shown";
    EXPECT_EQ(judged.error(), EngineFailure::rateLimited(
                                  QStringLiteral("You've hit your usage limit. Upgrade to Pro or try again in 3 hours.")));
}

TEST(CodexJudgement, EndsOfARun)
{
    CodexLineState answered;
    answered.sawOutput = true;
    EXPECT_TRUE(judgeCodexRun(answered, 1, QString(), false)) << "exit 1 after an answer still succeeds";
    EXPECT_EQ(judgeCodexRun(answered, 0, QString(), true).error(), EngineFailure::cancelled());

    const CodexLineState silent;
    EXPECT_EQ(*judgeCodexRun(silent, 0, QString(), false), EngineEvent::finished(std::nullopt));
    EXPECT_EQ(judgeCodexRun(silent, 1, QString(), false).error(), EngineFailure::failed(QStringLiteral("Codex stopped (exit 1).")));
    EXPECT_EQ(judgeCodexRun(silent, 1, QStringLiteral("Error: Not logged in. Run `codex login`"), false).error(),
              EngineFailure::notSignedIn(codexSignInMessage()));
    EXPECT_EQ(judgeCodexRun(silent, 2, QStringLiteral("error sending request: ECONNRESET\n"), false).error(),
              EngineFailure::offline(QStringLiteral("error sending request: ECONNRESET")));
}
