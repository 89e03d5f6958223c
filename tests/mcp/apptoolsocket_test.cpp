// The tool socket as the app wires it, through the real executable's bridges and the official
// MCP SDK client: a coding-agent run reaches its own chat turn through "--mcp-bridge", and an
// outside app starts the app itself through "--mcp", uses its memory tools, and is refused once
// sharing is off.
#include "agent/chat/runregistry.h"
#include "app/environment.h"
#include "app/settingsstore.h"
#include "app/undojournal.h"
#include "mcp/apptoolsocket.h"
#include "mcp/facts.h"
#include "mcp/facttools.h"
#include "mcp/fakemcphandler.h"
#include "mcp/mcptestsupport.h"
#include "mcp/sdkclient.h"
#include "mcp/socketserver.h"
#include "mcp/unixsocket.h"
#include "support/testenv.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

using namespace mivel;
using namespace mivel::test;

namespace {

TEST(AppToolSocket, ACodingAgentRunReachesItsOwnTurnThroughTheBridge)
{
    if (!sdkAvailable())
        GTEST_SKIP() << "node or the MCP SDK is missing";
    TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("test"));
    UndoJournal journal(std::nullopt);
    RunRegistry runs;
    const QString token = RunRegistry::newRunToken();
    auto turn = std::make_shared<FakeContext>(QStringLiteral("the turn"));
    runs.add(token, turn);
    runs.add(RunRegistry::newRunToken(), std::make_shared<FakeContext>(QStringLiteral("another turn")));
    const ToolRegistry registry({std::make_shared<EchoTool>(QStringLiteral("find_files"))}, ToolRegistry::Connection::Local);
    auto services = std::make_shared<AppToolSocketServices>(
        [registry] { return registry; }, settings, journal, std::make_shared<FakeApprovals>(),
        [&runs](const QString &runToken) { return runs.context(runToken); });
    auto socket = makeToolSocket(folder.file(QStringLiteral("mcp.sock")), services, settings);
    ASSERT_TRUE(socket->start());

    const QJsonObject result = sdkClient({QStringLiteral("--mcp-bridge"), socket->path(), token}, QStringLiteral("find_files"));
    ASSERT_FALSE(result.contains("error")) << result.value("error").toString().toStdString();
    EXPECT_EQ(result.value("serverInfo").toObject().value("name").toString(), "mivan");
    EXPECT_EQ(toolNames(result), QStringList{"find_files"});
    EXPECT_EQ(callText(result), R"(find_files ran for the turn with {"text":"hello"})");

    // Once the turn is over its token opens nothing.
    runs.remove(token);
    const QJsonObject ended = sdkClient({QStringLiteral("--mcp-bridge"), socket->path(), token}, QStringLiteral("find_files"));
    EXPECT_TRUE(ended.contains("error"));
}

// The running app behind a socket path: its process id, from the socket's peer credentials.
std::optional<pid_t> appAt(const QString &path)
{
    const auto fd = connectToolSocket(path);
    if (!fd)
        return std::nullopt;
    ucred credentials{};
    socklen_t length = sizeof credentials;
    const bool known = ::getsockopt(*fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0;
    ::close(*fd);
    return known ? std::optional<pid_t>(credentials.pid) : std::nullopt;
}

void quitApp(const QString &socketPath)
{
    if (const auto pid = appAt(socketPath)) {
        ::kill(*pid, SIGTERM);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(socketPath); }, 10000)) << "the app removes its socket";
    }
}

TEST(RealApp, AnOutsideAppStartsMivelUsesItsMemoryAndIsRefusedWhenSharingIsOff)
{
    if (!sdkAvailable())
        GTEST_SKIP() << "node or the MCP SDK is missing";
    // The app and the bridge of a test run keep to the test-run folder and settings suite.
    const QString runFolder = testRunFolder();
    const QString socketPath = runFolder + QStringLiteral("/mcp.sock");
    ASSERT_FALSE(appAt(socketPath)) << "no app runs yet";
    Facts facts(runFolder + QStringLiteral("/facts.json"));
    ASSERT_TRUE(facts.locked([](Facts::Held &held) {
        return held.save({Fact{QUuid::createUuid(), QStringLiteral("The gym is FitOne"), QDateTime::currentDateTimeUtc()}});
    }));
    {
        SettingsStore suite(settingsFolder(), QLatin1String(kTestRunSettingsDomain));
        suite.setValue(QLatin1String(kSharingSetting), true);
        suite.sync();
    }

    const QJsonObject shared = sdkClient({QStringLiteral("--selftest"), QStringLiteral("--mcp")}, QStringLiteral("list_facts"));
    EXPECT_FALSE(shared.contains("error")) << shared.value("error").toString().toStdString()
                                           << shared.value("stderr").toString().toStdString();
    EXPECT_EQ(shared.value("serverInfo").toObject().value("name").toString(), "mivan-memory");
    const QStringList tools = toolNames(shared);
    EXPECT_TRUE(tools.contains("list_facts") && tools.contains("remember")) << tools.join(' ').toStdString();
    EXPECT_FALSE(tools.contains("run_command") || tools.contains("forget_fact")) << tools.join(' ').toStdString();
    EXPECT_EQ(callText(shared), R"({"facts":["The gym is FitOne"]})");
    ASSERT_TRUE(appAt(socketPath)) << "the bridge started the app";
    quitApp(socketPath);

    {
        SettingsStore suite(settingsFolder(), QLatin1String(kTestRunSettingsDomain));
        suite.setValue(QLatin1String(kSharingSetting), false);
        suite.sync();
    }
    const QJsonObject refused = sdkClient({QStringLiteral("--selftest"), QStringLiteral("--mcp")}, QStringLiteral("list_facts"));
    // It names the file this run's sharing setting lives in: the test run's own settings.
    const QString said = refused.value("error").toString();
    EXPECT_TRUE(said.contains("Mivel's memory isn't shared with other apps.")) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("set \"ext.enabled\": true in %1/%2.json.")
                                  .arg(settingsFolder(), QLatin1String(kTestRunSettingsDomain))))
        << said.toStdString();
    quitApp(socketPath);
}

} // namespace
