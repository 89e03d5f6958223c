#include "agent/tools/toolregistry.h"
#include "mcp/fakemcphandler.h"
#include "mcp/lineclient.h"
#include "mcp/mcpserver.h"
#include "mcp/socketserver.h"
#include "mcp/unixsocket.h"
#include "support/testenv.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace mivel;
using namespace mivel::test;
using namespace std::chrono_literals;

namespace {

const QByteArray kPing = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";

// A tool socket in a fresh folder, serving run tokens from `runs` and outside clients while
// `sharing` is on.
class SocketServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = folder.file(QStringLiteral("mcp.sock"));
        runs.insert(QStringLiteral("run-1"), std::make_shared<FakeContext>(QStringLiteral("turn one")));
        server = makeServer(path);
    }

    std::unique_ptr<SocketServer> makeServer(const QString &at)
    {
        auto contextFor = [this](const QString &token) -> McpContextPtr { return runs.value(token); };
        auto externalFor = [this]() -> std::optional<SocketServer::OutsideClient> {
            if (!sharing)
                return std::nullopt;
            auto handler = std::make_shared<FakeMcpHandler>(QStringLiteral("mivan-memory"), QString(),
                                                            QStringList{QStringLiteral("memory_search")});
            outsideHandlers.append(handler);
            return SocketServer::OutsideClient{handler, std::make_shared<FakeContext>(QStringLiteral("outside"))};
        };
        return std::make_unique<SocketServer>(at, chat, contextFor, externalFor);
    }

    TempFolder folder;
    QString path;
    std::shared_ptr<FakeMcpHandler> chat = std::make_shared<FakeMcpHandler>(
        QStringLiteral("mivan"), QStringLiteral("chat"), QStringList{QStringLiteral("find_files")});
    QMap<QString, McpContextPtr> runs;
    QList<std::shared_ptr<FakeMcpHandler>> outsideHandlers;
    bool sharing = false;
    std::unique_ptr<SocketServer> server;
};

TEST_F(SocketServerTest, RunTokenBindsTheConnectionToThatTurn)
{
    ASSERT_TRUE(server->start());
    LineClient client(path);
    client.sendLine(R"({"mivan_run":"run-1"})");
    client.sendLine(R"({"jsonrpc":"2.0","id":"a","method":"tools/call","params":{"name":"find_files","arguments":{}}})");
    const auto reply = client.nextJson();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->value("id").toString(), "a");
    EXPECT_EQ(reply->value("result").toObject().value("content").toArray().at(0).toObject().value("text").toString(),
              "find_files ran in turn one with 2 bytes of arguments");
    EXPECT_EQ(chat->contexts, QStringList{"turn one"});
}

// Every refusal at the first line, other than the sharing switch, closes without a word.
class FirstLineRefusal : public SocketServerTest, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(FirstLineRefusal, ClosesWithoutAnswer)
{
    sharing = true;
    ASSERT_TRUE(server->start());
    LineClient client(path);
    client.send(QByteArray(GetParam()) + '\n' + kPing + '\n');
    EXPECT_TRUE(client.waitClosed());
    EXPECT_TRUE(client.pending().isEmpty());
    EXPECT_TRUE(chat->lines.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Lines, FirstLineRefusal,
                         ::testing::Values(R"({"mivan_run":"never-registered"})", R"({"mivan_run":5})",
                                           R"({"mivan_run":{}})", R"({"mivan_run":[]})", R"({"mivan_run":null})",
                                           R"({})", "[]", R"("mivan_client")", "not json", "\r"));

TEST_F(SocketServerTest, OutsideClientIsRefusedWhileSharingIsOff)
{
    ASSERT_TRUE(server->start());
    for (const QByteArray &first : {QByteArray(R"({"mivan_client":"external"})"), QByteArray(R"({"mivan_client":null})")}) {
        LineClient client(path);
        client.sendLine(first);
        client.sendLine(R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
        client.sendLine(R"({"jsonrpc":"2.0","id":"first","method":"initialize"})");
        const auto line = client.nextLine();
        ASSERT_TRUE(line);
        const QJsonObject reply = QJsonDocument::fromJson(*line).object();
        EXPECT_EQ(reply.value("jsonrpc").toString(), "2.0");
        // the answer to the client's first request, by its id: a notification gets none
        EXPECT_EQ(reply.value("id").toString(), "first");
        EXPECT_EQ(reply.value("error").toObject().value("code").toInt(), -32001);
        EXPECT_EQ(reply.value("error").toObject().value("message").toString(),
                  QStringLiteral("Mivel's memory isn't shared with other apps. Turn it on in Mivel → Settings → AI → Your other AIs."));
        EXPECT_TRUE(client.waitClosed());
        EXPECT_TRUE(client.pending().isEmpty()) << "exactly one line";
    }
    EXPECT_TRUE(chat->lines.isEmpty());
}

TEST_F(SocketServerTest, OutsideClientFollowsTheSharingSettingsMessageByMessage)
{
    sharing = true;
    ASSERT_TRUE(server->start());
    LineClient client(path);
    client.sendLine(R"({"mivan_client":"external"})");
    client.sendLine(R"({"jsonrpc":"2.0","id":7,"method":"tools/list"})");
    auto first = client.nextJson();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->value("id").toInt(), 7);
    // Each message asked again: a new server answered it, in the context of the first line.
    client.sendLine(R"({"jsonrpc":"2.0","id":8,"method":"ping"})");
    ASSERT_TRUE(client.nextJson());
    ASSERT_EQ(outsideHandlers.size(), 3);
    EXPECT_EQ(outsideHandlers[1]->lines.size(), 1);
    EXPECT_EQ(outsideHandlers[2]->lines.size(), 1);
    EXPECT_EQ(outsideHandlers[2]->contexts, QStringList{"outside"});

    sharing = false;
    client.sendLine(R"({"jsonrpc":"2.0","id":"later","method":"ping"})");
    const auto refused = client.nextJson();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->value("id").toString(), "later");
    EXPECT_EQ(refused->value("error").toObject().value("code").toInt(), -32001);
    EXPECT_TRUE(client.waitClosed());
    EXPECT_TRUE(chat->lines.isEmpty());
}

TEST_F(SocketServerTest, EmptyLinesAreSkippedAndALastLineWithoutLineFeedCounts)
{
    ASSERT_TRUE(server->start());
    LineClient client(path);
    client.send("\n\n" R"({"mivan_run":"run-1"})" "\n\n" + kPing + "\n\n" R"({"jsonrpc":"2.0","id":2,"method":"ping"})");
    ASSERT_TRUE(client.nextJson());
    client.closeWrite();
    EXPECT_TRUE(client.waitClosed());
    ASSERT_EQ(chat->lines.size(), 2);
    EXPECT_EQ(chat->lines[1], R"({"jsonrpc":"2.0","id":2,"method":"ping"})");
}

TEST_F(SocketServerTest, RepliesGoBackAsTheyFinish)
{
    chat->delays.insert(QStringLiteral("tools/call"), 400ms);
    ASSERT_TRUE(server->start());
    LineClient client(path);
    client.sendLine(R"({"mivan_run":"run-1"})");
    client.sendLine(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"find_files"}})");
    client.sendLine(R"({"jsonrpc":"2.0","id":2,"method":"ping"})");
    const auto first = client.nextJson();
    const auto second = client.nextJson();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->value("id").toInt(), 2);
    EXPECT_EQ(second->value("id").toInt(), 1);
}

TEST_F(SocketServerTest, EndOfInputClosesAtOnceAndDropsTheRunningCallsReply)
{
    chat->delays.insert(QStringLiteral("tools/call"), 300ms);
    ASSERT_TRUE(server->start());
    {
        LineClient client(path);
        client.sendLine(R"({"mivan_run":"run-1"})");
        client.sendLine(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"find_files"}})");
        ASSERT_TRUE(QTest::qWaitFor([&] { return chat->lines.size() == 1; }, 2000));
        client.closeWrite();
        EXPECT_TRUE(client.waitClosed(150)) << "closed before the call finished";
        QTest::qWait(400);
        EXPECT_TRUE(client.pending().isEmpty());
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->openConnections() == 0; }, 2000));
}

TEST_F(SocketServerTest, ALineBeyondTheLimitIsRefusedAndTheConnectionGoesOn)
{
    ASSERT_TRUE(server->start());
    LineClient client(path);
    client.sendLine(R"({"mivan_run":"run-1"})");
    // Sent in pieces, as a peer writing a huge line would: refused once it passes the limit,
    // the rest of it dropped as it comes.
    const QByteArray piece(4 * 1024 * 1024, 'x');
    for (qsizetype sent = 0; sent <= SocketServer::kMaxLineBytes; sent += piece.size())
        client.send(piece);
    const auto refused = client.nextJson(10000);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->value("id").isNull());
    EXPECT_EQ(refused->value("error").toObject().value("code").toInt(), SocketServer::kInvalidRequestCode);
    EXPECT_EQ(refused->value("error").toObject().value("message").toString(), SocketServer::tooLongMessage());
    client.send(piece + '\n' + kPing + '\n');
    const auto pong = client.nextJson(10000);
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->value("id").toInt(), 1);
    EXPECT_EQ(chat->lines, QList<QByteArray>{kPing}) << "nothing of the long line reached the handler";
}

TEST_F(SocketServerTest, AFirstLineBeyondTheLimitClosesTheConnection)
{
    ASSERT_TRUE(server->start());
    LineClient client(path);
    client.send(QByteArray(SocketServer::kMaxLineBytes + 1024, 'x'));
    EXPECT_TRUE(client.waitClosed(10000));
    EXPECT_TRUE(client.pending().isEmpty());
}

TEST_F(SocketServerTest, CallsBeyondTheInFlightLimitAreRefusedWithTheirId)
{
    chat->delays.insert(QStringLiteral("tools/call"), 500ms);
    ASSERT_TRUE(server->start());
    LineClient client(path);
    client.sendLine(R"({"mivan_run":"run-1"})");
    QByteArray burst;
    for (int i = 0; i <= SocketServer::kMaxCallsInFlight; ++i)
        burst += QStringLiteral(R"({"jsonrpc":"2.0","id":%1,"method":"tools/call","params":{"name":"find_files"}})")
                     .arg(i)
                     .toUtf8()
            + '\n';
    client.send(burst);
    // The one over the limit is answered at once, before any slow call finishes.
    const auto first = client.nextJson();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->value("id").toInt(), SocketServer::kMaxCallsInFlight);
    EXPECT_EQ(first->value("error").toObject().value("code").toInt(), SocketServer::kBusyCode);
    EXPECT_EQ(first->value("error").toObject().value("message").toString(), SocketServer::busyMessage());
    QSet<int> answered;
    for (int i = 0; i < SocketServer::kMaxCallsInFlight; ++i) {
        const auto reply = client.nextJson();
        ASSERT_TRUE(reply) << i;
        EXPECT_TRUE(reply->contains("result"));
        answered.insert(reply->value("id").toInt());
    }
    EXPECT_EQ(answered.size(), SocketServer::kMaxCallsInFlight);
    // With the calls done there is room again.
    client.sendLine(R"({"jsonrpc":"2.0","id":"again","method":"ping"})");
    const auto again = client.nextJson();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->value("id").toString(), "again");
    EXPECT_TRUE(again->contains("result"));
}

TEST_F(SocketServerTest, APeerThatDoesntReadItsRepliesIsSlowedNotBuffered)
{
    chat->padding = QString(1024 * 1024, 'p'); // each reply is 1 MiB
    ASSERT_TRUE(server->start());
    // A raw peer: it writes every request, then reads nothing for a while.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    constexpr int kRequests = 100;
    QByteArray requests = R"({"mivan_run":"run-1"})" "\n";
    for (int i = 0; i < kRequests; ++i)
        requests += QStringLiteral(R"({"jsonrpc":"2.0","id":%1,"method":"ping"})").arg(i).toUtf8() + '\n';
    ASSERT_EQ(::write(fd, requests.constData(), size_t(requests.size())), requests.size());

    QTest::qWait(500);
    const qsizetype taken = chat->lines.size();
    // About kMaxWriteBacklog of replies wait, then lines wait too.
    EXPECT_LT(taken, kRequests);
    EXPECT_LE(taken, SocketServer::kMaxWriteBacklog / (1024 * 1024) + 8);

    // Once the peer reads, every reply arrives, whole and one per line. (It reads on a thread
    // of its own, so that this thread's event loop serves the socket meanwhile.)
    QByteArray received;
    std::atomic<bool> done = false;
    std::thread reader([&] {
        char block[65536];
        qsizetype lines = 0;
        while (lines < kRequests) {
            const ssize_t n = ::read(fd, block, sizeof block);
            if (n <= 0)
                break;
            received.append(block, n);
            lines += QByteArrayView(block, n).count('\n');
        }
        done = true;
    });
    const bool allArrived = QTest::qWaitFor([&] { return done.load(); }, 20000);
    if (!allArrived)
        ::shutdown(fd, SHUT_RDWR);
    reader.join();
    ::close(fd);
    ASSERT_TRUE(allArrived) << received.count('\n') << " replies read; " << chat->lines.size() << " lines taken";
    const QList<QByteArray> lines = received.split('\n');
    ASSERT_GE(lines.size(), kRequests);
    QSet<int> ids;
    for (int i = 0; i < kRequests; ++i) {
        const QJsonObject reply = QJsonDocument::fromJson(lines[i]).object();
        ASSERT_EQ(reply.value("result").toObject().value("padding").toString().size(), 1024 * 1024) << i;
        ids.insert(reply.value("id").toInt());
    }
    EXPECT_EQ(ids.size(), kRequests);
}

TEST_F(SocketServerTest, SocketIsPrivateAndShutDownRemovesIt)
{
    ASSERT_TRUE(server->start());
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(folder.path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    server->close();
    EXPECT_EQ(server->listener(), -1);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(SocketServerTest, AStaleSocketIsReplaced)
{
    // A socket file nobody listens on, as a crashed run leaves it.
    const int fd = listenRaw(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(path));

    ASSERT_TRUE(server->start());
    LineClient client(path);
    client.sendLine(R"({"mivan_run":"run-1"})");
    client.sendLine(kPing);
    EXPECT_TRUE(client.nextJson());
}

TEST_F(SocketServerTest, ASecondCopyLeavesALiveSocketAlone)
{
    ASSERT_TRUE(server->start());
    auto second = makeServer(path);
    const auto started = second->start();
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), "Mivel is already running: another copy answers on its tool socket at " + path + ".");
    second.reset(); // its shut-down must not remove the first copy's socket

    LineClient client(path);
    client.sendLine(R"({"mivan_run":"run-1"})");
    client.sendLine(kPing);
    EXPECT_TRUE(client.nextJson());
}

TEST_F(SocketServerTest, ACopyTooBusyToAcceptIsStillLiveAndDoesntHangTheSecond)
{
    // A listener that never accepts, its queue full.
    const int listener = listenRaw(path, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    std::vector<int> queued;
    for (int i = 0; i < 16; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(fd);
            break;
        }
        queued.push_back(fd);
    }
    QElapsedTimer clock;
    clock.start();
    const auto started = server->start();
    EXPECT_FALSE(started);
    EXPECT_LT(clock.elapsed(), 500); // one try: the app's main thread doesn't wait for it
    EXPECT_TRUE(QFileInfo::exists(path));
    for (int fd : queued)
        ::close(fd);
    ::close(listener);
}

TEST_F(SocketServerTest, ShutDownLeavesAnotherCopysSocketAlone)
{
    ASSERT_TRUE(server->start());
    QFile::remove(path); // someone removed ours, and another copy made its own
    auto other = makeServer(path);
    ASSERT_TRUE(other->start());
    server->close();
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(SocketServerTest, ATooLongPathIsRefusedNotCut)
{
    const QString longPath = folder.path() + '/' + QString(120, 'a') + "/mcp.sock";
    auto far = makeServer(longPath);
    const auto started = far->start();
    ASSERT_FALSE(started);
    EXPECT_TRUE(started.error().startsWith("The path of Mivel's tool socket is longer than a Unix socket allows"));
    EXPECT_TRUE(started.error().endsWith(longPath));
    // Nothing was made under a cut-short name either.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(SocketServerTest, APingIsAnsweredWhileTheServersThreadIsHeld)
{
    auto mcp = std::make_shared<MCPServer>(ToolRegistry({}, ToolRegistry::Connection::Local), QString(),
                                           QStringLiteral("mivan"));
    auto contextFor = [this](const QString &token) -> McpContextPtr { return runs.value(token); };
    SocketServer held(folder.file(QStringLiteral("held.sock")), mcp, contextFor,
                      [] { return std::optional<SocketServer::OutsideClient>(); });
    ASSERT_TRUE(held.start());
    const auto fd = connectToolSocket(held.path());
    ASSERT_TRUE(fd);
    QByteArray received;
    const auto readLine = [&] {
        char block[4096];
        const ssize_t n = ::recv(*fd, block, sizeof block, MSG_DONTWAIT);
        if (n > 0)
            received.append(block, n);
        return received.contains('\n');
    };
    // The first line is bound on this thread: its event loop runs until the first reply.
    const QByteArray first = QByteArray(R"({"mivan_run":"run-1"})") + '\n' + kPing + '\n';
    ASSERT_EQ(::write(*fd, first.constData(), size_t(first.size())), first.size());
    ASSERT_TRUE(QTest::qWaitFor(readLine, 5000));
    received.clear();
    // Now this thread waits without running its event loop, as a busy main thread does.
    const QByteArray again = R"({"jsonrpc":"2.0","id":2,"method":"ping"})" "\n";
    ASSERT_EQ(::write(*fd, again.constData(), size_t(again.size())), again.size());
    pollfd readable{*fd, POLLIN, 0};
    ASSERT_EQ(::poll(&readable, 1, 2000), 1);
    ASSERT_TRUE(readLine());
    const QJsonObject reply = QJsonDocument::fromJson(received.trimmed()).object();
    EXPECT_EQ(reply.value("id").toInt(), 2);
    EXPECT_TRUE(reply.contains("result"));
    ::close(*fd);
}

TEST_F(SocketServerTest, LinesSentAByteAtATimeJustBeforeThePeerLeavesAllReachTheHandlerWhole)
{
    // Replies the client doesn't read fill the kernel's buffer, so that the socket's thread still
    // has some to write when the client leaves: that write fails, and the client's last lines
    // must be read all the same.
    chat->padding = QString(256 * 1024, QLatin1Char('x'));
    ASSERT_TRUE(server->start());
    const auto fd = connectToolSocket(path);
    ASSERT_TRUE(fd);
    const auto sendBytes = [&](const QByteArray &bytes) {
        return ::write(*fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    };
    QList<QByteArray> expected;
    QByteArray first = QByteArray(R"({"mivan_run":"run-1"})") + '\n';
    for (int id = 1; id <= 16; ++id) {
        expected << QByteArray(R"({"jsonrpc":"2.0","id":)") + QByteArray::number(id) + R"(,"method":"ping"})";
        first += expected.last() + '\n';
    }
    ASSERT_TRUE(sendBytes(first));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat->lines.size() == 16; }, 5000));
    QTest::qWait(100); // the replies queued on the socket's thread
    // Now this thread runs no events (as a busy main thread): the next line is taken and waits
    // for this thread, while the rest comes a byte at a time and the client leaves.
    const QByteArray next = R"({"jsonrpc":"2.0","id":17,"method":"tools/call","params":{"name":"find_files"}})";
    const QByteArray then = R"({"jsonrpc":"2.0","id":18,"method":"tools/call","params":{"name":"find_files"}})";
    const QByteArray last = R"({"jsonrpc":"2.0","id":19,"method":"ping"})"; // no line feed
    ASSERT_TRUE(sendBytes(next + '\n'));
    std::this_thread::sleep_for(100ms);
    for (const char byte : then + '\n' + last)
        ASSERT_TRUE(sendBytes(QByteArray(1, byte)));
    ::close(*fd);
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->openConnections() == 0; }, 5000));
    expected << next << then << last;
    EXPECT_EQ(chat->lines.join('\n').toStdString(), expected.join('\n').toStdString());
}

TEST_F(SocketServerTest, AnotherUsersConnectionIsRefused)
{
    server->setAllowedPeer(::geteuid() + 1);
    ASSERT_TRUE(server->start());
    QSignalSpy refused(server.get(), &SocketServer::peerRefused);
    LineClient client(path);
    client.sendLine(R"({"mivan_run":"run-1"})");
    client.sendLine(kPing);
    EXPECT_TRUE(client.waitClosed());
    EXPECT_TRUE(client.pending().isEmpty());
    // Sent from the socket's own thread: it may arrive after the client saw the door close.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !refused.isEmpty(); }, 2000));
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused.first().first().toUInt(), uint(::geteuid()));
    EXPECT_TRUE(chat->lines.isEmpty());
}

TEST(ErrorReply, TakesTheIdOfTheLineItAnswers)
{
    struct Case {
        std::optional<QByteArray> line;
        QJsonValue id;
    };
    const Case cases[] = {
        {std::nullopt, QJsonValue(0)},
        {QByteArray(R"({"id":"x","method":"ping"})"), QJsonValue("x")},
        {QByteArray(R"({"id":12})"), QJsonValue(12)},
        {QByteArray(R"({"id":null})"), QJsonValue(QJsonValue::Null)},
        {QByteArray(R"({"method":"ping"})"), QJsonValue(0)},
        {QByteArray("not json"), QJsonValue(0)},
    };
    for (const Case &c : cases) {
        const QJsonObject reply = QJsonDocument::fromJson(errorReply(c.line, -32001, "no")).object();
        EXPECT_EQ(reply.value("id"), c.id) << c.line.value_or("(none)").constData();
        EXPECT_EQ(reply.value("error").toObject().value("code").toInt(), -32001);
        EXPECT_EQ(reply.value("jsonrpc").toString(), "2.0");
    }
}

TEST(ToolSocketPath, UsesTheRuntimeFolderOnlyWhenTheDataFolderPathIsTooLong)
{
    const QString shortData = "/home/a/.local/share/Mivan";
    const QString longData = "/home/" + QString(110, 'u') + "/.local/share/Mivan";
    EXPECT_EQ(chooseToolSocketPath(shortData, "/run/user/1000", "mivan"), shortData + "/mcp.sock");
    EXPECT_EQ(chooseToolSocketPath(longData, "/run/user/1000", "mivan"), QString("/run/user/1000/mivan/mcp.sock"));
    const auto none = chooseToolSocketPath(longData, QString(), "mivan");
    ASSERT_FALSE(none);
    EXPECT_TRUE(none.error().endsWith(longData + "/mcp.sock"));
    const auto neither = chooseToolSocketPath(longData, "/" + QString(120, 'r'), "mivan");
    EXPECT_FALSE(neither);
}

TEST(ToolSocketPath, ExactlyTheLongestPathFits)
{
    const QString base = "/" + QString(maxSocketPathBytes() - 1, 'p');
    EXPECT_TRUE(checkSocketPath(base));
    EXPECT_FALSE(checkSocketPath(base + "p"));
    // Bytes count, not characters.
    EXPECT_FALSE(checkSocketPath("/" + QString(maxSocketPathBytes() / 2 + 1, QChar(0x00e9))));
}

} // namespace
