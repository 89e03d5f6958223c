#include "mcp/apptoolsocket.h"

#include "mcp/externalcontext.h"
#include "mcp/mcpserver.h"

namespace mivel {
namespace {

// The outside apps' tools whose calls the socket runs on its own thread, however busy the main
// thread is. list_facts reads the facts under their lock (the file at most once per version of
// it), asks nothing, and makes no card for an outside app, whose context shows none.
QSet<QString> anyThreadOutsideTools()
{
    return {QStringLiteral("list_facts")};
}

// The chat runs' server: the registry is asked for at each message, not when the socket opens,
// so the tool list is built only once every area has given its tools.
class SharedRegistryServer final : public McpHandler
{
public:
    SharedRegistryServer(AppToolSocketServices::Registry registry, McpServerInfo info)
        : m_registry(std::move(registry))
        , m_info(std::move(info))
    {
    }

    QCoro::Task<std::optional<QByteArray>> handle(QByteArray line, McpContextPtr context) override
    {
        return handleWith(std::make_shared<MCPServer>(m_registry(), m_info.instructions, m_info.name), std::move(line),
                          std::move(context));
    }

    // Only "ping": a chat run's tools act in its turn, on the main thread.
    [[nodiscard]] std::optional<QCoro::Task<std::optional<QByteArray>>> handleHere(const QByteArray &line,
                                                                                 const McpContextPtr &) override
    {
        std::optional<QByteArray> pong = MCPServer::pingReply(line);
        if (!pong)
            return std::nullopt;
        return answered(std::move(*pong));
    }

private:
    static QCoro::Task<std::optional<QByteArray>> answered(QByteArray reply) { co_return reply; }

    static QCoro::Task<std::optional<QByteArray>> handleWith(std::shared_ptr<MCPServer> server, QByteArray line,
                                                             McpContextPtr context)
    {
        co_return co_await server->handle(std::move(line), std::move(context));
    }

    AppToolSocketServices::Registry m_registry;
    McpServerInfo m_info;
};

} // namespace

AppToolSocketServices::AppToolSocketServices(Registry registry, SettingsStore &settings, UndoJournal &journal,
                                             std::shared_ptr<Approvals> approvals, RunContexts runs)
    : m_registry(std::move(registry))
    , m_settings(settings)
    , m_journal(journal)
    , m_approvals(std::move(approvals))
    , m_runs(std::move(runs))
{
}

McpHandlerPtr AppToolSocketServices::makeServer(const McpServerInfo &info)
{
    if (info.tools == McpToolSet::All)
        return std::make_shared<SharedRegistryServer>(m_registry, info);
    // An outside app's server is asked for at every message and follows the settings of that
    // moment; it is made again only when the tools it serves changed, not for every call.
    const ToolRegistry shared = m_registry();
    const QStringList names = outsideToolNames(m_settings);
    QList<const MivanTool *> tools;
    for (const ToolPtr &tool : shared.tools())
        if (tool && names.contains(tool->name()))
            tools << tool.get();
    const ActivityLogSink *log = shared.services().activityLog.get();
    QMutexLocker locker(&m_outsideLock);
    OutsideServer &last = m_outside;
    if (!last.server || last.tools != tools || last.activityLog != log || last.name != info.name
        || last.instructions != info.instructions) {
        last = {info.name, info.instructions, tools, log, nullptr};
        auto server = std::make_shared<MCPServer>(outsideToolRegistry(shared, m_settings), info.instructions, info.name);
        server->setAnyThreadTools(anyThreadOutsideTools());
        last.server = std::move(server);
    }
    return last.server;
}

McpContextPtr AppToolSocketServices::runContext(const QString &runToken)
{
    return m_runs ? m_runs(runToken) : nullptr;
}

McpContextPtr AppToolSocketServices::newOutsideContext(const QString &clientName)
{
    return std::make_shared<ExternalContext>(m_journal, m_approvals, m_registry().services().activityLog, clientName);
}

} // namespace mivel
