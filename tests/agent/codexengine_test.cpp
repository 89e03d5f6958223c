// The Codex engine against a fake "codex" that prints recorded event streams.
#include "agent/engines/codexengine.h"
#include "agent/engines/childrunshared.h"
#include "agent/engines/codexcommandline.h"
#include "agent/engines/codexstream.h"

#include "app/environment.h"
#include "clienginesupport.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

const QByteArray kStdinHelp = "Arguments:\n  [PROMPT]  If not provided as an argument (or if `-` is used), instructions are read from STDIN\n";
const QByteArray kOldHelp = "Arguments:\n  [PROMPT]  Initial instructions for the agent\n";

QByteArray fixture(const char *name)
{
    return catFixture(QStringLiteral("cli/%1").arg(QLatin1String(name)));
}

EngineRequest request()
{
    EngineRequest r;
    r.prompt = QStringLiteral("What is on my calendar?");
    r.systemPrompt = QStringLiteral("You are Mivel.");
    r.effort = QStringLiteral("medium");
    r.allowComputer = true;
    r.socketPath = appFolder() + QStringLiteral("/mcp.sock");
    r.runToken = QStringLiteral("run-token-2");
    return r;
}

// Puts the fake at ~/.local/bin/codex, one of the places Codex is looked for.
class CodexEngineTest : public ::testing::Test
{
protected:
    void SetUp() override { forgetCodexProgramAnswers(); }
    void TearDown() override
    {
        QFile::remove(installedPath());
        forgetCodexProgramAnswers();
    }
    static QString installedPath() { return QDir::homePath() + QStringLiteral("/.local/bin/codex"); }
    static bool systemHasCodex()
    {
        return isExecutableFile(QStringLiteral("/usr/local/bin/codex"))
            || isExecutableFile(QStringLiteral("/home/linuxbrew/.linuxbrew/bin/codex"));
    }
    FakeAgent &install(const QByteArray &body, const QByteArray &help = kStdinHelp)
    {
        m_agent.emplace(m_programs, QStringLiteral("codex"), body, help);
        QDir().mkpath(QFileInfo(installedPath()).absolutePath());
        QFile::remove(installedPath());
        QFile::link(m_agent->path(), installedPath());
        return *m_agent;
    }

    FakePrograms m_programs;
    std::optional<FakeAgent> m_agent;
    CodexEngine m_engine;
};

} // namespace

TEST_F(CodexEngineTest, ATurnReadsItsPromptFromStandardInput)
{
    if (systemHasCodex())
        GTEST_SKIP() << "Codex is installed system-wide here";
    FakeAgent &agent = install(fixture("codex-item-turn.jsonl"));
    const EngineRequest r = request();
    const StreamOutcome out = runTurn(m_engine, r);
    ASSERT_FALSE(out.failure) << out.failure->message.toStdString();
    EXPECT_EQ(out.events.first(), EngineEvent::session(QStringLiteral("0199a213-81c0-7800-8aa1-bbab2a035a53")));
    EXPECT_EQ(out.events.last(), EngineEvent::finished(std::nullopt));
    EXPECT_EQ(out.text(), QStringLiteral("It is in Documents: passport.pdf.\nAnything else?\n"));
    EXPECT_EQ(agent.arguments(), codexArguments(r, bridgeExecutable(), CodexPromptPlace::StandardInput));
    EXPECT_EQ(agent.file(QStringLiteral("stdin")), codexPromptText(r).toUtf8());
    EXPECT_EQ(agent.file(QStringLiteral("cwd")).trimmed(), (appFolder() + QStringLiteral("/workspace")).toUtf8());
    EXPECT_EQ(agent.environment().value(QStringLiteral("MCP_TOOL_TIMEOUT")), QStringLiteral("900000"));
}

TEST_F(CodexEngineTest, AnOlderProgramTakesThePromptAsItsLastArgument)
{
    if (systemHasCodex())
        GTEST_SKIP() << "Codex is installed system-wide here";
    FakeAgent &agent = install(fixture("codex-message-turn.jsonl"), kOldHelp);
    const EngineRequest r = request();
    const StreamOutcome out = runTurn(m_engine, r);
    ASSERT_FALSE(out.failure);
    EXPECT_EQ(out.events.last(), EngineEvent::finished(QStringLiteral("gpt-5-codex")));
    EXPECT_EQ(agent.arguments().last(), codexPromptText(r));
    EXPECT_EQ(agent.file(QStringLiteral("stdinkind")), "/dev/null\n");
    ASSERT_FALSE(runTurn(m_engine, r).failure);
    EXPECT_EQ(agent.helpProbes(), 1) << "the probe's answer is kept per program";
}

TEST_F(CodexEngineTest, FailuresOfARun)
{
    if (systemHasCodex())
        GTEST_SKIP() << "Codex is installed system-wide here";
    struct Case {
        const char *name;
        QByteArray body;
        EngineFailure failure;
    };
    const QList<Case> cases = {
        {"usage limit", fixture("codex-usage-limit.jsonl"),
         EngineFailure::rateLimited(QStringLiteral("You've hit your usage limit. Upgrade to Pro or try again in 3 hours."))},
        {"not logged in", "echo 'Error: Not logged in. Run `codex login` or set CODEX_API_KEY.' >&2\nexit 1\n",
         EngineFailure::notSignedIn(codexSignInMessage())},
        {"silent exit 1", "exit 1\n", EngineFailure::failed(QStringLiteral("Codex stopped (exit 1)."))},
    };
    for (const Case &c : cases) {
        install(c.body);
        const StreamOutcome out = runTurn(m_engine, request());
        ASSERT_TRUE(out.failure) << c.name;
        EXPECT_EQ(*out.failure, c.failure) << c.name << ": " << out.failure->message.toStdString();
    }
}

TEST_F(CodexEngineTest, CancellingEndsTheRunAndEverythingItStarted)
{
    if (systemHasCodex())
        GTEST_SKIP() << "Codex is installed system-wide here";
    FakeAgent &agent = install("sleep 300 & echo $! > \"$run/grandchild\"\n"
                               "echo '{\"type\":\"thread.started\",\"thread_id\":\"t-1\"}'\nwait\n");
    auto handle = RunHandle::make();
    const StreamOutcome out = runTurn(m_engine, request(), handle, [handle](const EngineEvent &) {
        handle->cancel();
        return true;
    });
    EXPECT_EQ(out.described(), QStringList{R"(session("t-1"))"});
    ASSERT_TRUE(out.failure);
    EXPECT_TRUE(out.failure->isCancelled());
    EXPECT_TRUE(waitUntilGone(agent.grandchild()));

    auto early = RunHandle::make();
    early->cancel();
    const int before = agent.runs();
    const StreamOutcome none = runTurn(m_engine, request(), early);
    ASSERT_TRUE(none.failure);
    EXPECT_TRUE(none.failure->isCancelled());
    EXPECT_EQ(agent.runs(), before) << "a handle cancelled first starts nothing";
}

TEST_F(CodexEngineTest, NotInstalled)
{
    if (systemHasCodex())
        GTEST_SKIP() << "Codex is installed system-wide here";
    const QByteArray oldShell = qgetenv("SHELL");
    qputenv("SHELL", m_programs.add(QStringLiteral("fakeshell"), "echo /usr/share/doc/codex\n").toUtf8());
    const EngineHealth health = await(m_engine.health());
    const StreamOutcome out = runTurn(m_engine, request());
    qputenv("SHELL", oldShell);
    EXPECT_EQ(health, (EngineHealth{false, QStringLiteral("Codex CLI isn't installed"),
                                    QStringLiteral("Install it (npm install -g @openai/codex), then run “codex login” in a terminal.")}));
    ASSERT_TRUE(out.failure);
    EXPECT_EQ(*out.failure, EngineFailure::notInstalled(
                                QStringLiteral("Codex CLI isn't installed. Install it, run “codex login” once in a terminal, then try again.")));
    install("exit 0\n");
    EXPECT_EQ(await(m_engine.health()), (EngineHealth{true, QStringLiteral("Codex CLI"), std::nullopt}));
}
