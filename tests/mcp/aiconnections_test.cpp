#include "app/settingsstore.h"
#include "mcp/aiconnections.h"
#include "mcp/toolsocket.h"
#include "support/coro.h"
#include "support/fakeprograms.h"
#include "support/testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace mivel;
using namespace mivel::test;

namespace {

using App = AIConnections::App;

mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

class AIConnectionsTest : public ::testing::Test
{
protected:
    QByteArray read(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QJsonObject servers(const QString &path) const
    {
        return QJsonDocument::fromJson(read(path)).object().value("mcpServers").toObject();
    }
    std::expected<void, QString> set(App app, bool on) { return await(connections.set(app, on)); }

    TempFolder folder;
    SettingsStore settings{folder.file("settings"), "test"};
    AIConnections::Places places{folder.file("home"), folder.file("config"), {folder.file("apps")}};
    std::optional<QString> claude;
    AIConnections connections{settings, places, [this]() -> QCoro::Task<std::optional<QString>> { return found(claude); }};
    const QString desktop = folder.file("config/Claude/claude_desktop_config.json");
    const QString cursor = folder.file("home/.cursor/mcp.json");
    const QJsonObject entry = AIConnections::serverEntry();

private:
    static QCoro::Task<std::optional<QString>> found(std::optional<QString> path) { co_return path; }
};

TEST_F(AIConnectionsTest, ConnectingCursorWithoutAFileMakesOneAndSwitchesSharingOn)
{
    EXPECT_FALSE(await(connections.isInstalled(App::Cursor)));
    EXPECT_FALSE(connections.isConnected(App::Cursor));
    ASSERT_TRUE(set(App::Cursor, true));
    EXPECT_EQ(QJsonDocument::fromJson(read(cursor)).object(),
              (QJsonObject{{"mcpServers", QJsonObject{{"mivan-memory", entry}}}}));
    EXPECT_EQ(modeOf(cursor), 0600u);
    EXPECT_FALSE(QFileInfo::exists(cursor + ".mivan-backup")) << "nothing to back up";
    EXPECT_TRUE(settings.boolValue(QLatin1String(kSharingSetting)));
    EXPECT_TRUE(connections.isConnected(App::Cursor));
    EXPECT_TRUE(await(connections.isInstalled(App::Cursor)));
    EXPECT_EQ(entry.value("args").toArray(), QJsonArray{"--mcp"});
    EXPECT_EQ(entry.value("command").toString(), AIConnections::programPath());
}

TEST_F(AIConnectionsTest, ConnectingKeepsEverythingElseTheFirstBackupAndTheFilesMode)
{
    const QByteArray original = R"({"theme":"dark","mcpServers":{"files":{"command":"/usr/bin/files","args":[]}},"apiKey":"k"})";
    folder.write("config/Claude/claude_desktop_config.json", original);
    ASSERT_TRUE(QFile::setPermissions(desktop, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    settings.setValue(QLatin1String(kSharingSetting), false);

    ASSERT_TRUE(set(App::ClaudeDesktop, true));
    const QByteArray written = read(desktop);
    const QJsonObject config = QJsonDocument::fromJson(written).object();
    EXPECT_EQ(config.value("theme").toString(), "dark");
    EXPECT_EQ(config.value("apiKey").toString(), "k");
    EXPECT_EQ(servers(desktop).keys(), (QStringList{"files", "mivan-memory"}));
    EXPECT_TRUE(written.startsWith(R"({"theme":"dark","mcpServers":{)")) << "the file keeps its own layout";
    EXPECT_TRUE(written.endsWith(R"(,"apiKey":"k"})")) << "and its own key order";
    EXPECT_TRUE(written.contains("\"/usr/bin/files\"")) << "\"/\" not escaped";
    EXPECT_EQ(modeOf(desktop), 0640u);
    EXPECT_EQ(read(desktop + ".mivan-backup"), original);
    EXPECT_EQ(modeOf(desktop + ".mivan-backup"), 0640u);
    EXPECT_TRUE(settings.boolValue(QLatin1String(kSharingSetting)));

    // Later changes never replace the first backup; each leaves a copy of its own.
    ASSERT_TRUE(set(App::ClaudeDesktop, false));
    ASSERT_TRUE(set(App::ClaudeDesktop, true));
    EXPECT_EQ(read(desktop + ".mivan-backup"), original);
    EXPECT_EQ(servers(desktop).keys(), (QStringList{"files", "mivan-memory"}));
}

// The app writes its file between Mivel's read and Mivel's replace: its change is read again and
// kept, with Mivel's entry added to it; a file that never stops changing is left alone.
TEST_F(AIConnectionsTest, AChangeTheAppWritesMeanwhileIsKept)
{
    struct Case {
        const char *name;
        QByteArray before;  // the file Mivel reads first (empty: none)
        int appWrites;      // how many of Mivel's attempts the app writes after
        bool connects;
    };
    const Case cases[] = {
        {"written once over a file", R"({"theme":"dark","mcpServers":{}})", 1, true},
        {"made while Mivel made it", {}, 1, true},
        {"written twice", R"({"mcpServers":{"old":{"command":"/bin/old"}}})", 2, true},
        {"never stops", R"({"mcpServers":{}})", 1000, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(cursor);
        if (!c.before.isEmpty())
            folder.write("home/.cursor/mcp.json", c.before);
        int writes = 0;
        QByteArray appFile;
        connections.onFileRead = [&] {
            if (writes >= c.appWrites)
                return;
            ++writes;
            appFile = QStringLiteral(R"({"theme":"light %1","mcpServers":{"files":{"command":"/usr/bin/files"}}})")
                          .arg(writes)
                          .toUtf8();
            folder.write("home/.cursor/mcp.json", appFile);
        };
        const auto done = set(App::Cursor, true);
        connections.onFileRead = nullptr;
        const QJsonObject config = QJsonDocument::fromJson(read(cursor)).object();
        if (c.connects) {
            ASSERT_TRUE(done) << done.error().toStdString();
            EXPECT_EQ(config.value("theme").toString(), QStringLiteral("light %1").arg(c.appWrites));
            EXPECT_EQ(servers(cursor).keys(), (QStringList{"files", "mivan-memory"}));
        } else {
            ASSERT_FALSE(done);
            EXPECT_TRUE(done.error().startsWith("Cursor kept changing its settings file")) << done.error().toStdString();
            EXPECT_EQ(read(cursor), appFile) << "the app's last write stays";
        }
    }
}

TEST_F(AIConnectionsTest, ALinkedSettingsFileStaysLinked)
{
    const QString dotfiles = folder.write("dotfiles/cursor-mcp.json", R"({"mcpServers":{}})");
    QDir().mkpath(folder.file("home/.cursor"));
    ASSERT_TRUE(QFile::link(dotfiles, cursor));
    ASSERT_TRUE(set(App::Cursor, true));
    EXPECT_TRUE(QFileInfo(cursor).isSymLink());
    EXPECT_EQ(QFileInfo(cursor).symLinkTarget(), dotfiles);
    EXPECT_TRUE(servers(dotfiles).contains("mivan-memory"));
    EXPECT_TRUE(connections.isConnected(App::Cursor));
}

TEST_F(AIConnectionsTest, DisconnectingLeavesAnEmptyServerList)
{
    ASSERT_TRUE(set(App::Cursor, true));
    settings.setValue(QLatin1String(kSharingSetting), false);
    ASSERT_TRUE(set(App::Cursor, false));
    EXPECT_EQ(QJsonDocument::fromJson(read(cursor)).object(), (QJsonObject{{"mcpServers", QJsonObject{}}}));
    EXPECT_FALSE(settings.boolValue(QLatin1String(kSharingSetting))) << "disconnecting leaves sharing as it was";
    EXPECT_FALSE(connections.isConnected(App::Cursor));

    ASSERT_TRUE(set(App::ClaudeDesktop, false));
    EXPECT_EQ(QJsonDocument::fromJson(read(desktop)).object(), (QJsonObject{{"mcpServers", QJsonObject{}}}));
}

TEST_F(AIConnectionsTest, AFileThatIsNoJsonObjectIsLeftAlone)
{
    struct Case {
        QByteArray content;
        QString message;
    };
    const Case cases[] = {
        {R"(["mcpServers"])", "Cursor's settings file isn't valid JSON, so Mivel left it alone: " + cursor},
        {R"({"mcpServers": {)",
         "Cursor's settings file isn't valid JSON (unterminated object at character 16), so Mivel left it alone: " + cursor},
    };
    for (const Case &c : cases) {
        folder.write("home/.cursor/mcp.json", c.content);
        const auto result = set(App::Cursor, true);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.message);
        EXPECT_EQ(read(cursor), c.content);
        EXPECT_FALSE(QFileInfo::exists(cursor + ".mivan-backup"));
        EXPECT_FALSE(settings.boolValue(QLatin1String(kSharingSetting)));
    }
}

TEST_F(AIConnectionsTest, IsConnectedReadsTheServerListAsItIs)
{
    folder.write("config/Claude/claude_desktop_config.json", R"({"theme":"dark"})");
    EXPECT_FALSE(connections.isConnected(App::ClaudeDesktop));
    folder.write("config/Claude/claude_desktop_config.json", R"({"mcpServers":{"mivan-memory":null}})");
    EXPECT_TRUE(connections.isConnected(App::ClaudeDesktop));
    EXPECT_TRUE(await(connections.isInstalled(App::ClaudeDesktop)));
    folder.write("home/.claude.json", R"({"mcpServers":{"mivan-memory":{"type":"stdio"}}})");
    EXPECT_TRUE(connections.isConnected(App::ClaudeCode));
}

TEST_F(AIConnectionsTest, ClaudeCodeIsConnectedThroughItsOwnCommands)
{
    EXPECT_FALSE(await(connections.isInstalled(App::ClaudeCode)));
    const auto missing = set(App::ClaudeCode, true);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "Claude Code isn't installed.");

    FakePrograms programs;
    const QString calls = folder.file("calls");
    claude = programs.add("claude", QStringLiteral(R"(echo "$*" >> '%1'
if [ "$2" = add ] && [ -e '%1.fail' ]; then cat '%1.fail'; exit 1; fi
exit 0)")
                                        .arg(calls)
                                        .toUtf8());
    EXPECT_TRUE(await(connections.isInstalled(App::ClaudeCode)));
    ASSERT_TRUE(set(App::ClaudeCode, true));
    EXPECT_EQ(read(calls), "mcp remove --scope user mivan-memory\nmcp add --scope user mivan-memory -- "
                               + AIConnections::programPath().toUtf8() + " --mcp\n");
    EXPECT_TRUE(settings.boolValue(QLatin1String(kSharingSetting)));

    QFile::remove(calls);
    ASSERT_TRUE(set(App::ClaudeCode, false));
    EXPECT_EQ(read(calls), "mcp remove --scope user mivan-memory\n");

    folder.write("calls.fail", "MCP server mivan-memory already exists\n");
    const auto failed = set(App::ClaudeCode, true);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "MCP server mivan-memory already exists");
    folder.write("calls.fail", "");
    EXPECT_EQ(set(App::ClaudeCode, true).error(), "Claude Code couldn't add Mivel.");
}

TEST(AIConnectionsSnippet, NamesTheServerForAnyOtherClient)
{
    EXPECT_EQ(AIConnections::setupSnippet("/opt/mivel/mivel"),
              "{\n    \"mcpServers\": {\n        \"mivan-memory\": {\n            \"args\": [\n                \"--mcp\"\n"
              "            ],\n            \"command\": \"/opt/mivel/mivel\"\n        }\n    }\n}\n");
    EXPECT_EQ(AIConnections::shownName(App::ClaudeDesktop), "Claude Desktop");
    EXPECT_EQ(AIConnections::rawValue(App::ClaudeCode), "claudeCode");
}

} // namespace

TEST(AIConnectionsPrograms, AProgramPastItsLimitIsKilledWhileTheEventLoopRuns)
{
    // A program that doesn't end in time is killed; the app goes on meanwhile, before and after
    // the kill, with no wait on the main thread.
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start();
    QElapsedTimer clock;
    clock.start();
    const auto result = await(AIConnections::runProgram(QStringLiteral("/bin/sh"),
                                                        {QStringLiteral("-c"), QStringLiteral("echo started; sleep 30")},
                                                        std::chrono::milliseconds(300)));
    EXPECT_EQ(result.exitStatus, -1);
    EXPECT_TRUE(result.output.contains(QStringLiteral("started"))) << result.output.toStdString();
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_GE(ticks, 10);
}
