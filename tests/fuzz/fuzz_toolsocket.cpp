// fuzz-sources: mcp/socketserver.cpp mcp/unixsocket.cpp mcp/mcplog.cpp platform/unixsocket.cpp app/environment.cpp app/settingsstore.cpp platform/procfs.cpp
// fuzz-moc: mcp/socketserver.h
// fuzz-packages: Qt6Core Qt6Network
// fuzz-libs: -lQCoro6Core
// fuzz-options: -max_len=65536
//
// libFuzzer target for the tool socket's line reader: a coding-agent run connects, names
// itself on its first line and sends the input, cut into pieces (sizes from the first byte)
// that reach the server one at a time. The handler must be given exactly the input's non-empty
// lines, in order, without their line feeds (the last one too, when the input ends without
// one), and the connection must end once the peer leaves.
#include "mcp/socketserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

class Context final : public mivel::ToolContext
{
public:
    QCoro::Task<void> show(mivel::Card) override { std::abort(); }
    QCoro::Task<bool> confirm(mivel::ConfirmRequest) override { std::abort(); }
    mivel::UndoJournal &journal() override { std::abort(); }
    QString origin() const override { return QStringLiteral("fuzz run"); }
};

class Recorder final : public mivel::McpHandler
{
public:
    QList<QByteArray> lines;
    QCoro::Task<std::optional<QByteArray>> handle(QByteArray line, mivel::McpContextPtr) override
    {
        lines.append(line);
        co_return QByteArray(R"({"jsonrpc":"2.0","id":1,"result":{}})");
    }
};

struct World {
    int argc = 1;
    char name[8] = "fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    QTemporaryDir folder{QDir::tempPath() + "/mivel-fuzz-XXXXXX"};
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<Context> context = std::make_shared<Context>();
    mivel::SocketServer server{folder.filePath(QStringLiteral("tools.sock")), recorder,
                               [this](const QString &token) -> mivel::McpContextPtr {
                                   return token == u"run-1" ? context : nullptr;
                               },
                               [] { return std::optional<mivel::SocketServer::OutsideClient>(); }};
    World()
    {
        if (!server.start())
            std::abort();
    }
};

// Runs the event loop until `done` or a generous deadline, which is a hang.
template<typename Done>
void spinUntil(Done done)
{
    QDeadlineTimer deadline(15000);
    while (!done()) {
        if (deadline.hasExpired())
            std::abort();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static World world; // its folder and socket go at exit
    if (size < 1)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    QList<QByteArray> expected;
    for (const QByteArray &line : input.split('\n'))
        if (!line.isEmpty())
            expected.append(line);
    world.recorder->lines.clear();

    QLocalSocket client;
    client.connectToServer(world.server.path());
    if (!client.waitForConnected(5000))
        std::abort();
    spinUntil([&] { return world.server.openConnections() == 1; });
    client.write("{\"mivan_run\":\"run-1\"}\n");
    const qsizetype piece = 1 + data[0] * 16;
    for (qsizetype at = 0; at < input.size(); at += piece) {
        client.write(input.mid(at, piece));
        client.flush();
        QCoreApplication::processEvents();
    }
    client.disconnectFromServer();
    if (client.state() != QLocalSocket::UnconnectedState)
        client.waitForDisconnected(5000);
    spinUntil([&] { return world.server.openConnections() == 0; });
    if (world.recorder->lines != expected)
        std::abort();
    return 0;
}
