#pragma once

// The app's tool socket served for a benchmark: on a thread of its own with its event loop (as on
// the app's main thread), in a fresh folder, with one chat run registered. Shared by the socket
// benchmarks so that they measure the same server.

#include "agent/chat/runregistry.h"
#include "agent/tools/mivantool.h"
#include "agent/tools/toolregistry.h"
#include "app/settingsstore.h"
#include "app/undojournal.h"
#include "mcp/apptoolsocket.h"
#include "mcp/facts.h"
#include "mcp/socketserver.h"
#include "mcp/toolsocket.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <memory>
#include <vector>

namespace mivel::bench {

// "echo": answers the length of its "text", at once.
class EchoTool final : public MivanTool
{
public:
    EchoTool()
        : MivanTool(ToolTraits{QStringLiteral("echo"), QStringLiteral("Echoes."), Risk::Safe, true})
    {
    }
    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &) const override
    {
        co_return ToolReply{QString::number(arguments.value(QLatin1String("text")).toString().size()), false};
    }
};

// A chat turn that approves everything and shows nothing.
class BenchTurn final : public ToolContext
{
public:
    QCoro::Task<void> show(Card) override { co_return; }
    QCoro::Task<bool> confirm(ConfirmRequest) override { co_return true; }
    UndoJournal &journal() override { return m_journal; }
    QString origin() const override { return QStringLiteral("bench"); }

private:
    UndoJournal m_journal{std::nullopt};
};

class ToolSocketServer
{
public:
    ToolSocketServer()
        : settings(folder.path(), QStringLiteral("bench"))
        , token(RunRegistry::newRunToken())
    {
        anchor.moveToThread(&thread);
        runs.add(token, std::make_shared<BenchTurn>());
    }
    ~ToolSocketServer()
    {
        if (thread.isRunning()) {
            QMetaObject::invokeMethod(&anchor, [this] { socket.reset(); }, Qt::BlockingQueuedConnection);
            thread.quit();
            thread.wait();
        }
    }
    ToolSocketServer(const ToolSocketServer &) = delete;
    ToolSocketServer &operator=(const ToolSocketServer &) = delete;

    // Serves these tools (as a local registry with `services`) on "mcp.sock" in the folder.
    void start(QList<ToolPtr> tools, ToolRegistry::Services services = {})
    {
        thread.start();
        const ToolRegistry registry(std::move(tools), ToolRegistry::Connection::Local, std::move(services));
        QMetaObject::invokeMethod(
            &anchor,
            [this, registry] {
                auto socketServices = std::make_shared<AppToolSocketServices>(
                    [registry] { return registry; }, settings, journal, nullptr,
                    [this](const QString &runToken) { return runs.context(runToken); });
                socket = makeToolSocket(path(), socketServices, settings);
                if (auto started = socket->start(); !started)
                    qFatal("%s", qPrintable(started.error()));
            },
            Qt::BlockingQueuedConnection);
    }

    // "mcp.sock" in the folder, unless `at` names the socket (set it before start()).
    [[nodiscard]] QString path() const { return at.isEmpty() ? folder.filePath(QStringLiteral("mcp.sock")) : at; }


    QTemporaryDir folder;
    QString at;
    SettingsStore settings;
    UndoJournal journal{std::nullopt};
    RunRegistry runs;
    QString token;
    QThread thread;
    QObject anchor; // lives on `thread`
    std::unique_ptr<SocketServer> socket;
};

// One JSON-RPC request line.
// Twenty remembered facts, as a user who has used the app for a while has them.
inline QList<Fact> someFacts()
{
    QList<Fact> facts;
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1'760'000'000, Qt::UTC);
    for (int i = 0; i < 20; ++i)
        facts << Fact{QUuid::createUuid(), QStringLiteral("The user prefers fact number %1 kept short").arg(i),
                      base.addDays(i)};
    return facts;
}

inline QByteArray request(int id, const char *method, const QJsonObject &params = {})
{
    QJsonObject message{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                        {QStringLiteral("id"), id},
                        {QStringLiteral("method"), QLatin1String(method)}};
    if (!params.isEmpty())
        message.insert(QStringLiteral("params"), params);
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

// The value below which a fraction `q` of the samples lie.
inline double percentile(std::vector<double> samples, double q)
{
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, size_t(q * double(samples.size())))];
}

} // namespace mivel::bench
