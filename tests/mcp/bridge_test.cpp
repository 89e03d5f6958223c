#include "app/settingsstore.h"
#include "mcp/bridge.h"
#include "mcp/fakemcphandler.h"
#include "mcp/lineclient.h"
#include "mcp/sdkclient.h"
#include "mcp/socketserver.h"
#include "mcp/toolsocket.h"
#include "mcp/unixsocket.h"
#include "support/fakeprograms.h"
#include "support/testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace mivel;
using namespace mivel::test;
using namespace std::chrono_literals;

namespace {

const QString kMivel = QStringLiteral(MIVEL_EXECUTABLE);

struct Finished {
    bool ended = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    qint64 elapsedMs = 0;
};

// Runs the event loop (so the tool socket in this process can answer) until `process` ends.
Finished waitEnd(QProcess &process, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    Finished f;
    f.ended = QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    if (!f.ended) {
        process.kill();
        process.waitForFinished(2000);
    }
    f.elapsedMs = clock.elapsed();
    f.exitCode = process.exitCode();
    f.out = process.readAllStandardOutput();
    f.err = process.readAllStandardError();
    return f;
}

Finished run(const QStringList &arguments, int timeoutMs = 20000)
{
    QProcess process;
    process.start(kMivel, arguments);
    process.waitForStarted();
    process.closeWriteChannel();
    return waitEnd(process, timeoutMs);
}

class BridgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = folder.file(QStringLiteral("mcp.sock"));
        runs.insert(QStringLiteral("run-42"), std::make_shared<FakeContext>(QStringLiteral("turn 42")));
        server = std::make_unique<SocketServer>(
            path, chat, [this](const QString &token) -> McpContextPtr { return runs.value(token); },
            [] { return std::nullopt; });
        ASSERT_TRUE(server->start());
    }

    TempFolder folder;
    QString path;
    std::shared_ptr<FakeMcpHandler> chat = std::make_shared<FakeMcpHandler>(
        QStringLiteral("mivan"), QStringLiteral("Mivel's tools act on the user's computer."),
        QStringList{QStringLiteral("find_files"), QStringLiteral("memory_search")});
    QMap<QString, McpContextPtr> runs;
    std::unique_ptr<SocketServer> server;
};

TEST_F(BridgeTest, AnMcpClientCompletesAHandshakeThroughTheEngineBridge)
{
    if (!sdkAvailable())
        GTEST_FAIL() << "node or the MCP SDK is missing";
    const QJsonObject result = sdkClient({QStringLiteral("--mcp-bridge"), path, QStringLiteral("run-42")},
                                         QStringLiteral("find_files"));
    ASSERT_FALSE(result.contains("error")) << result.value("error").toString().toStdString();
    EXPECT_EQ(result.value("serverInfo").toObject().value("name").toString(), "mivan");
    EXPECT_EQ(result.value("instructions").toString(), "Mivel's tools act on the user's computer.");
    EXPECT_EQ(toolNames(result), (QStringList{"find_files", "memory_search"}));
    const QJsonObject call = result.value("call").toObject();
    EXPECT_FALSE(call.value("isError").toBool());
    EXPECT_TRUE(call.value("content").toArray().at(0).toObject().value("text").toString().startsWith(
        "find_files ran in turn 42"));
    // The first line named the run, escaped as JSON.
    ASSERT_FALSE(chat->lines.isEmpty());
    EXPECT_EQ(chat->contexts.first(), "turn 42");
}

TEST_F(BridgeTest, AnUnknownRunEndsTheBridgeQuietly)
{
    QProcess bridge;
    bridge.start(kMivel, {QStringLiteral("--mcp-bridge"), path, QStringLiteral("no-such-run")});
    bridge.waitForStarted();
    bridge.write(R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n");
    const Finished f = waitEnd(bridge, 5000);
    EXPECT_TRUE(f.ended);
    EXPECT_EQ(f.exitCode, 0);
    EXPECT_TRUE(f.out.isEmpty());
    EXPECT_TRUE(f.err.isEmpty());
}

TEST_F(BridgeTest, WithoutTheAppTheEngineBridgeSaysSoAtOnce)
{
    const QString missing = folder.file(QStringLiteral("gone/mcp.sock"));
    const Finished f = run({QStringLiteral("--mcp-bridge"), missing, QStringLiteral("run-42")});
    ASSERT_TRUE(f.ended);
    EXPECT_EQ(f.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(f.err), "Mivel isn't running (no socket at " + missing + ").\n");
    EXPECT_TRUE(f.out.isEmpty());
    EXPECT_LT(f.elapsedMs, 3000) << "no attempt to start the app";
}

TEST_F(BridgeTest, ASocketPathTooLongIsRefusedNotCut)
{
    const QString far = folder.path() + '/' + QString(120, 'f') + "/mcp.sock";
    const Finished f = run({QStringLiteral("--mcp-bridge"), far, QStringLiteral("run-42")});
    EXPECT_EQ(f.exitCode, 1);
    EXPECT_TRUE(f.err.startsWith("The path of Mivel's tool socket is longer than a Unix socket allows")) << f.err.constData();
}

TEST_F(BridgeTest, EndOfInputEndsTheBridgeAfterRepliesArrive)
{
    QProcess bridge;
    bridge.start(kMivel, {QStringLiteral("--mcp-bridge"), path, QStringLiteral("run-42")});
    bridge.waitForStarted();
    bridge.write(R"({"jsonrpc":"2.0","id":9,"method":"ping"})" "\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bridge.canReadLine(); }, 5000));
    EXPECT_EQ(bridge.readLine(), QByteArray(R"({"id":9,"jsonrpc":"2.0","result":{}})" "\n"));
    bridge.closeWriteChannel();
    const Finished f = waitEnd(bridge, 5000);
    EXPECT_TRUE(f.ended);
    EXPECT_EQ(f.exitCode, 0);
    EXPECT_LT(f.elapsedMs, 2500);
}

TEST_F(BridgeTest, APipedRequestGetsItsReplyBeforeTheBridgeEnds)
{
    // as `printf '<request>\n' | mivel --mcp-bridge …` does: input ends before the app answers
    chat->delays.insert(QStringLiteral("ping"), 400ms);
    QProcess bridge;
    bridge.start(kMivel, {QStringLiteral("--mcp-bridge"), path, QStringLiteral("run-42")});
    bridge.waitForStarted();
    bridge.write(R"({"jsonrpc":"2.0","id":"one","method":"ping"})" "\n" R"({"jsonrpc":"2.0","id":2,"method":"ping"})");
    bridge.closeWriteChannel();
    const Finished f = waitEnd(bridge, 10000);
    EXPECT_TRUE(f.ended);
    EXPECT_EQ(f.exitCode, 0);
    // both replies, the last request's line feed missing included
    EXPECT_TRUE(f.out.contains(R"({"id":"one","jsonrpc":"2.0","result":{}})")) << f.out.constData();
    EXPECT_TRUE(f.out.contains(R"({"id":2,"jsonrpc":"2.0","result":{}})")) << f.out.constData();
    EXPECT_LT(f.elapsedMs, 5000);
}

TEST_F(BridgeTest, TheAppAnswersAClientOnPipesWithoutTheBridgeCopying)
{
    // Started on pipes, as an MCP client starts it, the bridge hands them to the app: with the
    // bridge stopped, a request still gets its reply.
    QProcess bridge;
    bridge.start(kMivel, {QStringLiteral("--mcp-bridge"), path, QStringLiteral("run-42")});
    bridge.waitForStarted();
    bridge.write(R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bridge.canReadLine(); }, 5000));
    bridge.readLine();
    ASSERT_EQ(::kill(pid_t(bridge.processId()), SIGSTOP), 0);
    bridge.write(R"({"jsonrpc":"2.0","id":2,"method":"ping"})" "\n");
    const bool replied = QTest::qWaitFor([&] { return bridge.canReadLine(); }, 3000);
    ::kill(pid_t(bridge.processId()), SIGCONT);
    ASSERT_TRUE(replied) << "the reply waited for the bridge";
    EXPECT_EQ(bridge.readLine(), QByteArray(R"({"id":2,"jsonrpc":"2.0","result":{}})" "\n"));
    bridge.closeWriteChannel();
    const Finished f = waitEnd(bridge, 5000);
    EXPECT_TRUE(f.ended);
    EXPECT_EQ(f.exitCode, 0);
}

TEST_F(BridgeTest, TheAppGoingAwayEndsTheBridge)
{
    QProcess bridge;
    bridge.start(kMivel, {QStringLiteral("--mcp-bridge"), path, QStringLiteral("run-42")});
    bridge.waitForStarted();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->openConnections() == 1; }, 5000));
    server.reset(); // the app quits: its connections close
    const Finished f = waitEnd(bridge, 5000);
    EXPECT_TRUE(f.ended);
    EXPECT_EQ(f.exitCode, 0);
    EXPECT_LT(f.elapsedMs, 1500) << "standard input is still open, so the socket side ended it";
}

TEST_F(BridgeTest, LargeMessagesPassWhole)
{
    const QByteArray text(3 * 1024 * 1024, 'x');
    const QByteArray arguments = R"({"text":")" + text + R"("})";
    QProcess bridge;
    bridge.start(kMivel, {QStringLiteral("--mcp-bridge"), path, QStringLiteral("run-42")});
    bridge.waitForStarted();
    bridge.write(R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"find_files","arguments":)" + arguments
                 + "}}\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bridge.canReadLine(); }, 10000));
    const QJsonObject reply = QJsonDocument::fromJson(bridge.readLine()).object();
    EXPECT_EQ(reply.value("result").toObject().value("content").toArray().at(0).toObject().value("text").toString(),
              QStringLiteral("find_files ran in turn 42 with %1 bytes of arguments").arg(arguments.size()));
    bridge.closeWriteChannel();
    waitEnd(bridge, 5000);
}

// The outside-client bridge against the app's real hookup of the socket.
class OutsideBridgeTest : public ::testing::Test
{
protected:
    class Services : public ToolSocketServices
    {
    public:
        McpHandlerPtr makeServer(const McpServerInfo &info) override
        {
            const QStringList tools = info.tools == McpToolSet::All
                ? QStringList{QStringLiteral("find_files"), QStringLiteral("memory_search")}
                : QStringList{QStringLiteral("memory_search"), QStringLiteral("list_facts")};
            return std::make_shared<FakeMcpHandler>(info.name, info.instructions, tools);
        }
        McpContextPtr runContext(const QString &) override { return nullptr; }
        McpContextPtr newOutsideContext(const QString &name) override { return std::make_shared<FakeContext>(name); }
    };

    void open(const QString &at)
    {
        socket = makeToolSocket(at, std::make_shared<Services>(), settings);
        ASSERT_TRUE(socket->start());
    }
    // Where the "--mcp" bridge looks: the same path the app itself opens.
    void openWhereTheAppDoes()
    {
        const auto path = toolSocketPath();
        ASSERT_TRUE(path) << path.error().toStdString();
        open(*path);
    }

    TempFolder folder;
    SettingsStore settings{folder.path(), QStringLiteral("test")};
    std::unique_ptr<SocketServer> socket;
};

TEST_F(OutsideBridgeTest, AnMcpClientReachesTheMemoryServerThroughMcp)
{
    if (!sdkAvailable())
        GTEST_FAIL() << "node or the MCP SDK is missing";
    openWhereTheAppDoes();
    settings.setValue(QLatin1String(kSharingSetting), true);
    const QJsonObject result = sdkClient({QStringLiteral("--mcp")}, QStringLiteral("memory_search"));
    ASSERT_FALSE(result.contains("error")) << result.value("error").toString().toStdString();
    EXPECT_EQ(result.value("serverInfo").toObject().value("name").toString(), "mivan-memory");
    EXPECT_TRUE(result.value("instructions").toString().startsWith("Mivel is the user's private, on-device memory"));
    EXPECT_EQ(toolNames(result), (QStringList{"memory_search", "list_facts"}));
    EXPECT_TRUE(result.value("call").toObject().value("content").toArray().at(0).toObject().value("text").toString().contains(
        "ran in Another AI app"));
}

TEST_F(OutsideBridgeTest, AnMcpClientHearsWhySharingIsOff)
{
    if (!sdkAvailable())
        GTEST_FAIL() << "node or the MCP SDK is missing";
    openWhereTheAppDoes();
    const QJsonObject result = sdkClient({QStringLiteral("--mcp")});
    // It names where the switch is: the AI tab's "Your other AIs".
    EXPECT_TRUE(result.value("error").toString().contains(
        QStringLiteral("Mivel's memory isn't shared with other apps. Turn it on in Mivel → Settings → AI → Your other AIs.")))
        << result.value("error").toString().toStdString();
}

TEST_F(OutsideBridgeTest, ATestRunBridgeLooksInTheTestRunFolder)
{
    if (!sdkAvailable())
        GTEST_FAIL() << "node or the MCP SDK is missing";
    // The bridge of a test run computes $XDG_RUNTIME_DIR/mivan-test-run/mcp.sock.
    const QString testRunFolder = processRoot() + QStringLiteral("/runtime/mivan-test-run");
    QDir().mkpath(testRunFolder);
    QFile::setPermissions(testRunFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    open(testRunFolder + QStringLiteral("/mcp.sock"));
    settings.setValue(QLatin1String(kSharingSetting), true);
    const QJsonObject result = sdkClient({QStringLiteral("--selftest"), QStringLiteral("--mcp")});
    ASSERT_FALSE(result.contains("error")) << result.value("error").toString().toStdString();
    EXPECT_EQ(result.value("serverInfo").toObject().value("name").toString(), "mivan-memory");
}

TEST(Relay, AReplyReadBeforeItsRequestStillEndsTheWait)
{
    // The bridge passes a request on before reading its id, so a quick app's reply can be read
    // first; once input ends, that request has its reply and the bridge ends at once.
    int app[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, app), 0);
    int input[2], output[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    const QByteArray reply = R"({"jsonrpc":"2.0","id":1,"result":{}})" "\n";
    ASSERT_EQ(::write(app[1], reply.constData(), size_t(reply.size())), reply.size());
    std::thread client([in = input[1]] {
        std::this_thread::sleep_for(200ms); // the reply has been read by now
        const QByteArray request = R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n";
        (void)!::write(in, request.constData(), size_t(request.size()));
        ::close(in);
    });
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(relay(app[0], "{}", input[0], output[1], 10s), 0);
    EXPECT_LT(timer.elapsed(), 5000) << "waited for a reply already passed on";
    client.join();
    char got[256] = {};
    EXPECT_GT(::read(output[0], got, sizeof got - 1), 0);
    EXPECT_TRUE(QByteArray(got).contains(R"("id":1)"));
    for (int fd : {app[0], app[1], input[0], output[0], output[1]})
        ::close(fd);
}

TEST(ConnectOrStart, StartsTheAppOnceAndWaitsForItsSocket)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("mcp.sock"));
    std::atomic<int> starts = 0;
    int listener = -1;
    std::thread app;
    auto startApp = [&] {
        ++starts;
        app = std::thread([&] {
            std::this_thread::sleep_for(300ms);
            listener = listenRaw(path);
        });
    };
    const auto fd = connectOrStart(path, startApp, {40, 50ms});
    app.join();
    ASSERT_TRUE(fd);
    EXPECT_EQ(starts, 1);
    ::close(*fd);
    ::close(listener);
}

TEST(ConnectOrStart, BridgesStartingTogetherStartOneApp)
{
    // An AI app that starts its servers at once: a second app would hand "come forward" to the
    // first, and the background app's panel would open.
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("mcp.sock"));
    std::atomic<int> starts = 0;
    std::atomic<int> listener = -1;
    std::thread app;
    auto startApp = [&] {
        if (++starts > 1)
            return; // a second app would find the first and end
        app = std::thread([&] {
            std::this_thread::sleep_for(300ms);
            listener = listenRaw(path);
        });
    };
    std::expected<int, int> fds[4] = {std::unexpected(0), std::unexpected(0), std::unexpected(0), std::unexpected(0)};
    std::vector<std::thread> bridges;
    for (auto &fd : fds)
        bridges.emplace_back([&fd, &path, &startApp] { fd = connectOrStart(path, startApp, {40, 50ms}); });
    for (auto &bridge : bridges)
        bridge.join();
    if (app.joinable())
        app.join();
    EXPECT_EQ(starts, 1);
    for (const auto &fd : fds) {
        EXPECT_TRUE(fd);
        if (fd)
            ::close(*fd);
    }
    ::close(listener);
}

TEST(ConnectOrStart, GivesUpAfterItsAttempts)
{
    TempFolder folder;
    int starts = 0;
    QElapsedTimer clock;
    clock.start();
    const auto fd = connectOrStart(folder.file(QStringLiteral("mcp.sock")), [&] { ++starts; }, {5, 40ms});
    EXPECT_FALSE(fd);
    EXPECT_EQ(starts, 1);
    EXPECT_GE(clock.elapsed(), 5 * 40);
}

TEST(StartDetached, TheAppRunsApartFromTheBridgesPipes)
{
    FakePrograms programs;
    TempFolder folder;
    const QString report = folder.file(QStringLiteral("report"));
    const QString program = programs.add(QStringLiteral("fake-mivel"), R"SH(out="$1"
sid=$(cut -d' ' -f6 /proc/$$/stat)
in=$(readlink /proc/$$/fd/0)
o=$(readlink /proc/$$/fd/1)
e=$(readlink /proc/$$/fd/2)
printf 'sid=%s\nstdin=%s\nstdout=%s\nstderr=%s\ncwd=%s\n' "$sid" "$in" "$o" "$e" "$(pwd)" > "$out.tmp"
mv "$out.tmp" "$out"
)SH");
    ASSERT_TRUE(startDetached(program, {report}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(report); }, 5000));
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QMap<QString, QString> values;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    EXPECT_EQ(values.value("stdin"), "/dev/null");
    EXPECT_EQ(values.value("stdout"), "/dev/null");
    EXPECT_EQ(values.value("stderr"), "/dev/null");
    EXPECT_EQ(values.value("cwd"), QDir::homePath());
    EXPECT_NE(values.value("sid").toLongLong(), qint64(::getsid(0))) << "a session of its own";
    EXPECT_FALSE(startDetached(folder.file(QStringLiteral("missing")), {}));
}

TEST(AppStart, IsInTheBackgroundAndKeepsToTheBridgesTestRun)
{
    EXPECT_EQ(appStartArguments({"mivel", "--mcp"}), QStringList{"--background"});
    EXPECT_EQ(appStartArguments({"mivel", "--selftest", "--mcp"}), (QStringList{"--background", "--selftest"}));
    EXPECT_EQ(appStartArguments({"--selftest"}), QStringList{"--background"}) << "argument 0 is the program";
}

TEST(FirstLine, NamesTheRunOrTheOutsideClient)
{
    EXPECT_EQ(runFirstLine(QStringLiteral("0f9a3c2e-1b7d-4e55-9c1a-2d3e4f5a6b7c")),
              QByteArray(R"({"mivan_run":"0f9a3c2e-1b7d-4e55-9c1a-2d3e4f5a6b7c"})"));
    // A token can't smuggle keys of its own into the first line.
    const QByteArray sly = runFirstLine(QStringLiteral(R"(x","mivan_client":"1)"));
    const QJsonObject object = QJsonDocument::fromJson(sly).object();
    EXPECT_EQ(object.keys(), QStringList{"mivan_run"});
    EXPECT_EQ(object.value("mivan_run").toString(), R"(x","mivan_client":"1)");
    EXPECT_EQ(outsideClientFirstLine(), QByteArray(R"({"mivan_client":"external"})"));
}

} // namespace
