#include "app/settingsstore.h"
#include "mcp/fakemcphandler.h"
#include "mcp/lineclient.h"
#include "mcp/toolsocket.h"
#include "mcp/unixsocket.h"
#include "support/testenv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QSet>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

const QByteArray kInitialize =
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","clientInfo":{"name":"t","version":"1"}}})";

// The app's side of the socket: the run registry, the tool registries and the undo journal.
class FakeServices : public ToolSocketServices
{
public:
    QMap<QString, McpContextPtr> runs;
    QList<std::shared_ptr<FakeContext>> outsideContexts;

    // Also called on the socket's own thread.
    McpHandlerPtr makeServer(const McpServerInfo &info) override
    {
        QMutexLocker locker(&m_lock);
        m_made.append(info);
        const QStringList tools = info.tools == McpToolSet::All
            ? QStringList{QStringLiteral("find_files"), QStringLiteral("memory_search")}
            : QStringList{QStringLiteral("memory_search")};
        return std::make_shared<FakeMcpHandler>(info.name, info.instructions, tools);
    }
    [[nodiscard]] QList<McpServerInfo> made()
    {
        QMutexLocker locker(&m_lock);
        return m_made;
    }
    McpContextPtr runContext(const QString &runToken) override { return runs.value(runToken); }
    McpContextPtr newOutsideContext(const QString &clientName) override
    {
        auto context = std::make_shared<FakeContext>(clientName);
        outsideContexts.append(context);
        return context;
    }

private:
    QMutex m_lock;
    QList<McpServerInfo> m_made;
};

class ToolSocketTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        services->runs.insert(QStringLiteral("run-7"), std::make_shared<FakeContext>(QStringLiteral("turn seven")));
        socket = makeToolSocket(folder.file(QStringLiteral("mcp.sock")), services, settings);
        ASSERT_TRUE(socket->start());
    }

    QJsonObject initializeAs(const QByteArray &firstLine)
    {
        LineClient client(socket->path());
        client.sendLine(firstLine);
        client.sendLine(kInitialize);
        return client.nextJson().value_or(QJsonObject{});
    }

    TempFolder folder;
    SettingsStore settings{folder.file(QStringLiteral("config")), QStringLiteral("test")};
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
    std::unique_ptr<SocketServer> socket;
};

TEST_F(ToolSocketTest, ChatRunsTalkToTheMivanServerInTheirTurn)
{
    const QJsonObject result = initializeAs(R"({"mivan_run":"run-7"})").value("result").toObject();
    EXPECT_EQ(result.value("serverInfo").toObject().value("name").toString(), "mivan");
    EXPECT_EQ(result.value("instructions").toString(),
              "Mivel's tools act on the user's computer. Results are shown to the user as native cards.");

    LineClient client(socket->path());
    client.sendLine(R"({"mivan_run":"run-7"})");
    client.sendLine(R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"find_files"}})");
    const auto reply = client.nextJson();
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->value("result").toObject().value("content").toArray().at(0).toObject().value("text").toString().contains(
        "in turn seven"));
}

TEST_F(ToolSocketTest, ARunWhoseTurnEndedGetsNothing)
{
    services->runs.remove(QStringLiteral("run-7"));
    LineClient client(socket->path());
    client.sendLine(R"({"mivan_run":"run-7"})");
    client.sendLine(kInitialize);
    EXPECT_TRUE(client.waitClosed());
    EXPECT_TRUE(client.pending().isEmpty());
}

TEST_F(ToolSocketTest, OutsideClientsNeedSharingAndGetItWithoutARestart)
{
    const QJsonObject refused = initializeAs(R"({"mivan_client":"external"})");
    EXPECT_EQ(refused.value("error").toObject().value("code").toInt(), -32001);
    EXPECT_TRUE(services->outsideContexts.isEmpty());

    // A coding-agent run is served all the while.
    EXPECT_EQ(initializeAs(R"({"mivan_run":"run-7"})").value("result").toObject().value("serverInfo").toObject().value("name"),
              "mivan");

    settings.setValue(QLatin1String(kSharingSetting), true);
    const QJsonObject result = initializeAs(R"({"mivan_client":"external"})").value("result").toObject();
    EXPECT_EQ(result.value("serverInfo").toObject().value("name").toString(), "mivan-memory");
    EXPECT_EQ(result.value("instructions").toString(),
              QString::fromUtf8(
                  "Mivel is the user's private, on-device memory of their computer: the apps, documents, web pages and text "
                  "they saw (memory_search), what they worked on and when (memory_timeline, recent_activity, "
                  "time_report), where files came from (file_history), their projects and people (projects, person), "
                  "and facts they asked Mivel to keep (list_facts, remember). Use it whenever the user refers to "
                  "something they did, saw or worked on earlier, or to \"my project / that email / what I was doing\" "
                  "\u2014 instead of asking them to explain. Quote what you found briefly."));
    ASSERT_FALSE(services->made().isEmpty());
    EXPECT_EQ(services->made().last().tools, McpToolSet::OutsideClients);
    ASSERT_FALSE(services->outsideContexts.isEmpty());
    EXPECT_EQ(services->outsideContexts.first()->label, "Another AI app");
}

TEST_F(ToolSocketTest, TwoOutsideClientsGetTwoContexts)
{
    settings.setValue(QLatin1String(kSharingSetting), true);
    LineClient first(socket->path());
    LineClient second(socket->path());
    first.sendLine(R"({"mivan_client":"external"})");
    second.sendLine(R"({"mivan_client":"external"})");
    first.sendLine(kInitialize);
    second.sendLine(kInitialize);
    ASSERT_TRUE(first.nextJson());
    ASSERT_TRUE(second.nextJson());
    QSet<McpContext *> distinct;
    for (const auto &context : services->outsideContexts)
        distinct.insert(context.get());
    EXPECT_GE(distinct.size(), 2);
}

TEST(OpenToolSocket, OpensInTheDataFolderAndGoesOnWithoutOneWhenItCant)
{
    TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("test"));
    auto services = std::make_shared<FakeServices>();
    const auto path = toolSocketPath();
    ASSERT_TRUE(path);
    auto first = openToolSocket(services, settings);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->path(), *path);
    EXPECT_TRUE(QFileInfo(*path).exists());
    // A second copy can't have it: no server, and the first one keeps answering.
    EXPECT_EQ(openToolSocket(services, settings), nullptr);
    LineClient client(*path);
    EXPECT_TRUE(client.isConnected());
}

} // namespace
