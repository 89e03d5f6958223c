// The tool socket as the app wires it, through the real executable's bridges and the official
// MCP SDK client: a coding-agent run reaches its own chat turn through "--mcp-bridge", and an
// outside app starts the app itself through "--mcp", uses its memory tools, and is refused once
// sharing is off.
#include "agent/chat/runregistry.h"
#include "app/environment.h"
#include "app/settingsstore.h"
#include "app/undojournal.h"
#include "mcp/approvals.h"
#include "mcp/apptoolsocket.h"
#include "mcp/externalcontext.h"
#include "mcp/facts.h"
#include "mcp/facttools.h"
#include "mcp/fakemcphandler.h"
#include "mcp/mcptestsupport.h"
#include "mcp/sdkclient.h"
#include "mcp/socketserver.h"
#include "mcp/unixsocket.h"
#include "memory/memorystore.h"
#include "memory/tools/memorytools.h"
#include "support/testenv.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QThread>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace mivel;
using namespace mivel::test;

namespace {

TEST(AppToolSocket, ACodingAgentRunReachesItsOwnTurnThroughTheBridge)
{
    if (!sdkAvailable())
        GTEST_FAIL() << "node or the MCP SDK is missing";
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

// Approvals that say yes, noting the thread each question was put on.
class NotingApprovals final : public Approvals
{
public:
    QCoro::Task<bool> ask(QString, QString, std::chrono::seconds) override
    {
        threads.append(QThread::currentThread());
        co_return true;
    }
    QList<QThread *> threads;
};

TEST(AppToolSocket, AnOutsideAppsReadingCallIsAnsweredWhileTheMainThreadIsHeldAndAQuestionWaitsForIt)
{
    TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("test"));
    settings.setValue(QLatin1String(kSharingSetting), true);
    UndoJournal journal(std::nullopt);
    Facts facts(folder.file(QStringLiteral("facts.json")));
    ASSERT_TRUE(facts.locked([](Facts::Held &held) {
        return held.save({Fact{QUuid::createUuid(), QStringLiteral("The gym is FitOne"), QDateTime::currentDateTimeUtc()}});
    }));
    const ToolRegistry registry(factTools(facts), ToolRegistry::Connection::Local);
    auto approvals = std::make_shared<NotingApprovals>();
    auto services = std::make_shared<AppToolSocketServices>([registry] { return registry; }, settings, journal, approvals,
                                                            [](const QString &) { return McpContextPtr(); });
    auto socket = makeToolSocket(folder.file(QStringLiteral("mcp.sock")), services, settings);
    ASSERT_TRUE(socket->start());
    const auto fd = connectToolSocket(socket->path());
    ASSERT_TRUE(fd);
    const auto send = [&](const QByteArray &line) {
        const QByteArray bytes = line + '\n';
        return ::write(*fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    };
    // The next reply within `ms`, with this thread running its events or not.
    QByteArray received;
    const auto reply = [&](int ms, bool runEvents) -> std::optional<QJsonObject> {
        QDeadlineTimer deadline(ms);
        while (!received.contains('\n')) {
            if (deadline.hasExpired())
                return std::nullopt;
            if (runEvents)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            pollfd readable{*fd, POLLIN, 0};
            if (::poll(&readable, 1, runEvents ? 10 : int(std::max<qint64>(deadline.remainingTime(), 0))) != 1)
                continue;
            char block[4096];
            const ssize_t n = ::recv(*fd, block, sizeof block, MSG_DONTWAIT);
            if (n == 0)
                return std::nullopt;
            if (n > 0)
                received.append(block, n);
        }
        const qsizetype end = received.indexOf('\n');
        const QJsonObject object = QJsonDocument::fromJson(received.left(end)).object();
        received.remove(0, end + 1);
        return object;
    };
    const auto textOf = [](const QJsonObject &object) {
        return object.value("result").toObject().value("content").toArray().at(0).toObject().value("text").toString();
    };
    ASSERT_TRUE(send(R"({"mivan_client":"test"})"));
    ASSERT_TRUE(send(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})"));
    ASSERT_TRUE(reply(5000, true));

    // From here this thread runs no events, as a busy main thread.
    ASSERT_TRUE(send(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"list_facts","arguments":{}}})"));
    const auto listed = reply(2000, false);
    ASSERT_TRUE(listed) << "answered on the socket's own thread";
    EXPECT_EQ(listed->value("id").toInt(), 2);
    EXPECT_EQ(textOf(*listed), R"({"facts":["The gym is FitOne"]})");

    // A call that asks the user waits for this thread, where the question is put.
    ASSERT_TRUE(send(R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"remember","arguments":{"fact":"Tea at four"}}})"));
    EXPECT_FALSE(reply(300, false));
    EXPECT_TRUE(approvals->threads.isEmpty());
    const auto remembered = reply(5000, true);
    ASSERT_TRUE(remembered);
    EXPECT_EQ(remembered->value("id").toInt(), 3);
    EXPECT_FALSE(remembered->value("result").toObject().value("isError").toBool()) << textOf(*remembered).toStdString();
    ASSERT_EQ(approvals->threads.size(), 1);
    EXPECT_EQ(approvals->threads.first(), QThread::currentThread());
    EXPECT_EQ(Facts::texts(facts.all()), (QStringList{"The gym is FitOne", "Tea at four"}));
    ::close(*fd);
}

// One outside app's connection to the socket, read with this thread running its events or not.
struct OutsidePeer {
    int fd = -1;
    QByteArray received;

    ~OutsidePeer()
    {
        if (fd >= 0)
            ::close(fd);
    }
    bool send(const QByteArray &line) const
    {
        const QByteArray bytes = line + '\n';
        return ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }
    // The next reply within `ms`; none when it doesn't come.
    std::optional<QJsonObject> reply(int ms, bool runEvents)
    {
        QDeadlineTimer deadline(ms);
        while (!received.contains('\n')) {
            if (deadline.hasExpired())
                return std::nullopt;
            if (runEvents)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            pollfd readable{fd, POLLIN, 0};
            if (::poll(&readable, 1, runEvents ? 10 : int(std::max<qint64>(deadline.remainingTime(), 0))) != 1)
                continue;
            char block[4096];
            const ssize_t n = ::recv(fd, block, sizeof block, MSG_DONTWAIT);
            if (n == 0)
                return std::nullopt;
            if (n > 0)
                received.append(block, n);
        }
        const qsizetype end = received.indexOf('\n');
        const QJsonObject object = QJsonDocument::fromJson(received.left(end)).object();
        received.remove(0, end + 1);
        return object;
    }
    static QString textOf(const QJsonObject &object)
    {
        return object.value("result").toObject().value("content").toArray().at(0).toObject().value("text").toString();
    }
};

// The memory's own store and search tool, as the app registers them: an outside app's search is
// answered while the main thread runs nothing at all, and a second one after the first, with the
// store's worker doing the reading. (Sent to the main thread, neither would ever be answered.)
TEST(AppToolSocket, AnOutsideAppsMemorySearchIsAnsweredWhileTheMainThreadIsHeld)
{
    TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("test"));
    settings.setValue(QLatin1String(kSharingSetting), true);
    UndoJournal journal(std::nullopt);
    MemoryStore store(folder.file(QStringLiteral("memory.sqlite")));
    // The store's futures are finished by its own thread: waiting needs no event loop here.
    const auto waitFor = [](auto future) { return future.result(); };
    ASSERT_TRUE(waitFor(store.opened()).has_value());
    const QDateTime seen = QDateTime(QDate(2025, 3, 14), QTime(9, 30), QTimeZone::utc());
    const auto session = waitFor(store.insertSession(MemorySession{0, QStringLiteral("Chromium"), QStringLiteral("chromium"),
                                                                   QStringLiteral("Flights"), std::nullopt, std::nullopt,
                                                                   seen, seen.addSecs(60)}));
    ASSERT_TRUE(session.has_value());
    ASSERT_TRUE(waitFor(store.insertScreen(*session, seen.addSecs(10), QStringLiteral("Chromium"), QStringLiteral("chromium"),
                                           QStringLiteral("Flights"), QStringLiteral("Cheap flight to Cairo for 129 euros")))
                    .has_value());
    MemoryToolEnv env = appMemoryToolEnv(store);
    env.clock.zone = QTimeZone::utc();
    const ToolRegistry registry(memoryTools(std::move(env)), ToolRegistry::Connection::Local);
    auto services = std::make_shared<AppToolSocketServices>([registry] { return registry; }, settings, journal,
                                                            std::make_shared<NotingApprovals>(),
                                                            [](const QString &) { return McpContextPtr(); });
    auto socket = makeToolSocket(folder.file(QStringLiteral("mcp.sock")), services, settings);
    ASSERT_TRUE(socket->start());
    const auto fd = connectToolSocket(socket->path());
    ASSERT_TRUE(fd);
    OutsidePeer peer{*fd, {}};
    ASSERT_TRUE(peer.send(R"({"mivan_client":"test"})"));
    ASSERT_TRUE(peer.send(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})"));
    ASSERT_TRUE(peer.reply(5000, true));

    // From here this thread runs no events, as a busy main thread.
    for (const int id : {2, 3}) {
        ASSERT_TRUE(peer.send(QStringLiteral(R"({"jsonrpc":"2.0","id":%1,"method":"tools/call",)"
                                             R"("params":{"name":"memory_search","arguments":{"query":"Cairo flight"}}})")
                                  .arg(id)
                                  .toUtf8()));
        const auto found = peer.reply(5000, false);
        ASSERT_TRUE(found) << "search " << id << " answered while the main thread is held";
        EXPECT_EQ(found->value("id").toInt(), id);
        const QJsonObject result = QJsonDocument::fromJson(OutsidePeer::textOf(*found).toUtf8()).object();
        const QJsonArray matches = result.value("matches").toArray();
        ASSERT_EQ(matches.size(), 1) << OutsidePeer::textOf(*found).toStdString();
        EXPECT_TRUE(matches.at(0).toObject().value("text").toString().contains(QStringLiteral("129 euros")));
    }
}

TEST(AppToolSocket, TheOutsideServerFollowsTheRegistryAndTheSettingsFromTheVeryNextMessage)
{
    TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("test"));
    settings.setValue(QLatin1String(kSharingSetting), true);
    UndoJournal journal(std::nullopt);
    Facts facts(folder.file(QStringLiteral("facts.json")));
    ASSERT_TRUE(facts.locked([](Facts::Held &held) {
        return held.save({Fact{QUuid::createUuid(), QStringLiteral("The gym is FitOne"), QDateTime::currentDateTimeUtc()}});
    }));
    // The registry the app has, asked for from the socket's thread too: at first without the facts.
    QMutex lock;
    ToolRegistry current({std::make_shared<EchoTool>(QStringLiteral("memory_search")),
                          std::make_shared<EchoTool>(QStringLiteral("clipboard"))},
                         ToolRegistry::Connection::Local);
    auto services = std::make_shared<AppToolSocketServices>(
        [&] {
            QMutexLocker locker(&lock);
            return current;
        },
        settings, journal, std::make_shared<NotingApprovals>(), [](const QString &) { return McpContextPtr(); });
    auto socket = makeToolSocket(folder.file(QStringLiteral("mcp.sock")), services, settings);
    ASSERT_TRUE(socket->start());
    const auto fd = connectToolSocket(socket->path());
    ASSERT_TRUE(fd);
    OutsidePeer peer{*fd, {}};
    const auto listed = [&](int id) {
        EXPECT_TRUE(peer.send(QStringLiteral(R"({"jsonrpc":"2.0","id":%1,"method":"tools/list"})").arg(id).toUtf8()));
        QStringList names;
        if (const auto reply = peer.reply(5000, true))
            for (const QJsonValue &tool : reply->value("result").toObject().value("tools").toArray())
                names << tool.toObject().value("name").toString();
        return names;
    };
    const QByteArray listFacts = R"({"jsonrpc":"2.0","id":9,"method":"tools/call","params":{"name":"list_facts","arguments":{}}})";
    ASSERT_TRUE(peer.send(R"({"mivan_client":"test"})"));
    ASSERT_TRUE(peer.send(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})"));
    ASSERT_TRUE(peer.reply(5000, true));

    // The server is made for these messages and kept; an "ext." setting changed makes it again.
    EXPECT_EQ(listed(2), QStringList{"memory_search"});
    ASSERT_TRUE(peer.send(listFacts));
    const auto unknown = peer.reply(5000, true);
    ASSERT_TRUE(unknown);
    EXPECT_TRUE(unknown->value("result").toObject().value("isError").toBool());
    settings.setValue(QLatin1String(kShareClipboardSetting), true);
    EXPECT_EQ(listed(3), (QStringList{"memory_search", "clipboard"}));

    // The facts' tools registered later: the next call is answered on the socket's thread.
    {
        QList<ToolPtr> tools = factTools(facts);
        tools << std::make_shared<EchoTool>(QStringLiteral("memory_search"));
        QMutexLocker locker(&lock);
        current = ToolRegistry(tools, ToolRegistry::Connection::Local);
    }
    ASSERT_TRUE(peer.send(listFacts));
    const auto answered = peer.reply(2000, false);
    ASSERT_TRUE(answered) << "answered on the socket's own thread";
    EXPECT_EQ(OutsidePeer::textOf(*answered), R"({"facts":["The gym is FitOne"]})");

    // Sharing switched off: the very next call is no longer answered there, and is refused.
    settings.setValue(QLatin1String(kSharingSetting), false);
    ASSERT_TRUE(peer.send(listFacts));
    const auto early = peer.reply(300, false);
    EXPECT_FALSE(early) << "answered while sharing is off: " << OutsidePeer::textOf(early.value_or(QJsonObject{})).toStdString();
    const auto refused = peer.reply(5000, true);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->value("error").toObject().value("code").toInt(), SocketServer::kRefusedCode);
    EXPECT_FALSE(refused->contains("result"));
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
        GTEST_FAIL() << "node or the MCP SDK is missing";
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
    // The whole message, after the SDK's own "MCP error -32001: ": where the switch is.
    const QString said = refused.value("error").toString();
    EXPECT_TRUE(said.endsWith(QStringLiteral(
        " -32001: Mivel's memory isn't shared with other apps. Turn it on in Mivel → Settings → AI → Your other AIs.")))
        << said.toStdString();
    quitApp(socketPath);
}

} // namespace
