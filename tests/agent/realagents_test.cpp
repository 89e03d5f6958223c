// The command lines the engines build, started with the real Claude Code and Codex programs
// from npm (tests/agent/install-agent-clis.sh). Nobody is signed in here, so every run must end
// with the program's own sign-in complaint: an option the program doesn't know would end it
// with a usage error instead.
#include "agent/engines/claudecodeengine.h"
#include "agent/engines/childrunshared.h"
#include "agent/engines/codexengine.h"
#include "agent/engines/codexstream.h"

#include "app/environment.h"
#include "app/settingsstore.h"
#include "clienginesupport.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

QString installed(const char *program)
{
#ifdef MIVEL_AGENT_CLIS_DIR
    const QString path = QStringLiteral(MIVEL_AGENT_CLIS_DIR "/node_modules/.bin/") + QLatin1String(program);
    if (QFileInfo(path).isExecutable())
        return path;
#else
    Q_UNUSED(program)
#endif
    return {};
}

// No key from the developer's environment may sign the programs in.
void withoutCredentials()
{
    for (const char *name : {"ANTHROPIC_API_KEY", "ANTHROPIC_AUTH_TOKEN", "CLAUDE_CODE_OAUTH_TOKEN", "OPENAI_API_KEY", "CODEX_API_KEY"})
        qunsetenv(name);
}

EngineRequest fullRequest(const TempFolder &folder)
{
    EngineRequest r;
    r.prompt = QStringLiteral("Where is my passport scan?");
    r.systemPrompt = QStringLiteral("You are Mivel.");
    r.model = QStringLiteral("claude-sonnet-5-5");
    r.effort = QStringLiteral("medium");
    r.allowWeb = true;
    r.allowFileReading = true;
    r.allowComputer = true;
    r.socketPath = appFolder() + QStringLiteral("/mcp.sock");
    r.runToken = QStringLiteral("run\"token\\1");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString png = folder.file(QStringLiteral("photo.png"));
    image.save(png);
    r.images = {png};
    return r;
}

} // namespace

TEST(RealAgent, ClaudeCodeTakesBothFormsOfOurCommandLine)
{
    const QString claude = installed("claude");
    if (claude.isEmpty())
        GTEST_SKIP() << "run tests/agent/install-agent-clis.sh (build target agent-clis) to test against Claude Code";
    ASSERT_NE(bridgeExecutable(), ownExecutablePath()) << "a real agent must never start this test program";
    withoutCredentials();
    forgetClaudeProgramAnswers();
    settingsDefaults().setValue(QStringLiteral("claudePath"), claude);
    const ClaudeCodeEngine engine(ClaudeCodeEngine::UserMcp::Included);

    const EngineHealth health = await(engine.health());
    EXPECT_TRUE(health.ready);
    EXPECT_EQ(health.summary, QStringLiteral("Claude Code 2.1.351"));
    EXPECT_TRUE(await(supportsPromptFile(claude))) << "its help must name the system-prompt file option";
    EXPECT_TRUE(await(supportsNoSessionPersistence(claude)));

    TempFolder folder;
    const EngineFailure signIn =
        EngineFailure::notSignedIn(QStringLiteral("Claude Code needs you to sign in. Open a terminal, run “claude” once and log in."));
    StreamOutcome out = runTurn(engine, fullRequest(folder));
    ASSERT_TRUE(out.failure);
    EXPECT_EQ(*out.failure, signIn) << out.failure->message.toStdString();
    ASSERT_FALSE(out.events.isEmpty());
    EXPECT_TRUE(out.events.first().is<EngineEvent::Session>()) << "the program accepted the command line and started";
    const EngineRequest full = fullRequest(folder);
    EXPECT_TRUE(bridgeCalls().contains(QStringList{QStringLiteral("--mcp-bridge"), full.socketPath, full.runToken}))
        << "Claude Code started the app's MCP bridge as configured";

    EngineRequest lean = fullRequest(folder);
    lean.lean = true;
    lean.model = QStringLiteral("claude-haiku-5-5");
    out = runTurn(engine, lean);
    ASSERT_TRUE(out.failure);
    EXPECT_EQ(*out.failure, signIn) << out.failure->message.toStdString();

    settingsDefaults().remove(QStringLiteral("claudePath"));
    forgetClaudeProgramAnswers();
}

TEST(RealAgent, CodexTakesOurCommandLineAndReadsStandardInput)
{
    const QString codex = installed("codex");
    if (codex.isEmpty())
        GTEST_SKIP() << "run tests/agent/install-agent-clis.sh (build target agent-clis) to test against Codex";
    ASSERT_NE(bridgeExecutable(), ownExecutablePath()) << "a real agent must never start this test program";
    withoutCredentials();
    forgetCodexProgramAnswers();
    EXPECT_TRUE(await(codexReadsStdin(codex)));

    const QString link = QDir::homePath() + QStringLiteral("/.local/bin/codex");
    QDir().mkpath(QFileInfo(link).absolutePath());
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(codex, link));
    TempFolder folder;
    EngineRequest r = fullRequest(folder);
    r.resume = std::nullopt;
    const StreamOutcome out = runTurn(CodexEngine(), r);
    QFile::remove(link);
    ASSERT_TRUE(out.failure);
    EXPECT_EQ(*out.failure, EngineFailure::notSignedIn(codexSignInMessage())) << out.failure->message.toStdString();
}
