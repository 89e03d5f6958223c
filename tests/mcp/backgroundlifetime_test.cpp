#include "mcp/backgroundlifetime.h"
#include "mcp/fakemcphandler.h"
#include "mcp/socketserver.h"
#include "mcp/unixsocket.h"
#include "support/testenv.h"

#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace mivel;
using namespace mivel::test;
using namespace std::chrono_literals;

namespace {

class BackgroundLifetimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = std::make_unique<SocketServer>(
            folder.file(QStringLiteral("mcp.sock")),
            std::make_shared<FakeMcpHandler>(QStringLiteral("mivan"), QString(), QStringList{}),
            [](const QString &) -> McpContextPtr { return nullptr; }, [] { return std::nullopt; });
        ASSERT_TRUE(server->start());
    }
    // A client connects; closing the answered descriptor is the client leaving.
    int connectClient()
    {
        auto fd = connectToolSocket(server->path());
        EXPECT_TRUE(fd.has_value());
        const int before = server->openConnections();
        EXPECT_TRUE(QTest::qWaitFor([&] { return server->openConnections() > before; }, 2000));
        return fd.value_or(-1);
    }

    TempFolder folder;
    std::unique_ptr<SocketServer> server;
    int quits = 0;
};

} // namespace

TEST_F(BackgroundLifetimeTest, QuitsAfterTheLastClientLeaves)
{
    BackgroundLifetime life(*server, [this] { ++quits; }, 5s, 100ms);
    const int first = connectClient();
    const int second = connectClient();
    ::close(first);
    QTest::qWait(400);
    EXPECT_EQ(quits, 0) << "a client is still there";
    ::close(second);
    EXPECT_TRUE(QTest::qWaitFor([&] { return quits == 1; }, 3000));
}

TEST_F(BackgroundLifetimeTest, AClientComingBackInTimeKeepsItRunning)
{
    BackgroundLifetime life(*server, [this] { ++quits; }, 5s, 600ms);
    ::close(connectClient());
    QTest::qWait(100);
    const int again = connectClient();
    QTest::qWait(900);
    EXPECT_EQ(quits, 0);
    ::close(again);
    EXPECT_TRUE(QTest::qWaitFor([&] { return quits == 1; }, 3000));
}

TEST_F(BackgroundLifetimeTest, QuitsWhenNoClientComesAndStaysOnceTheUserIsHere)
{
    {
        BackgroundLifetime life(*server, [this] { ++quits; }, 100ms, 100ms);
        EXPECT_TRUE(QTest::qWaitFor([&] { return quits == 1; }, 3000));
    }
    BackgroundLifetime life(*server, [this] { ++quits; }, 100ms, 100ms);
    life.stay(); // the user opened the panel
    ::close(connectClient());
    QTest::qWait(500);
    EXPECT_EQ(quits, 1);
}
