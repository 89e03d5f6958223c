#include "mcp/apptoolsocket.h"

#include "mcp/externalcontext.h"
#include "mcp/mcpserver.h"

#include "app/settingsstore.h"

namespace mivel {
namespace {

// The outside apps' tools whose calls the socket runs on its own thread, however busy the main
// thread is. list_facts reads the facts under their lock (the file at most once per version of
// it); memory_search hands each phrasing to the memory store's own thread (whose connection and
// vocabulary copy stay there) and waits for it on the socket's event loop. Both ask nothing and
// make no card for an outside app, whose context shows none.
QSet<QString> anyThreadOutsideTools()
{
    return {QStringLiteral("list_facts"), QStringLiteral("memory_search")};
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
    // Straight on the thread that changed the setting, once its new value is stored: the next
    // message after the change, on whatever thread, finds the server out of date.
    m_settingsWatch = QObject::connect(
        &m_settings, &SettingsStore::changed, &m_settings,
        [generation = m_settingsGeneration](const QString &key) {
            if (key.startsWith(QLatin1String("ext.")))
                generation->fetch_add(1, std::memory_order_acq_rel);
        },
        Qt::DirectConnection);
}

AppToolSocketServices::~AppToolSocketServices()
{
    QObject::disconnect(m_settingsWatch);
}

McpHandlerPtr AppToolSocketServices::makeServer(const McpServerInfo &info)
{
    if (info.tools == McpToolSet::All)
        return std::make_shared<SharedRegistryServer>(m_registry, info);
    // An outside app's server is asked for at every message and follows the settings of that
    // moment. The generation is read before the settings are: a change that lands while the
    // server is made moves it on, and the next message makes the server again.
    const quint64 generation = m_settingsGeneration->load(std::memory_order_acquire);
    const ToolRegistry shared = m_registry();
    QMutexLocker locker(&m_outsideLock);
    OutsideServer &last = m_outside;
    // The same registry shares its state (the kept copy holds it alive, so another registry
    // can't be at its address). Its remote tools ("service__tool") never bear an outside tool's
    // name, so they don't count here.
    if (last.server && last.settingsGeneration == generation && &last.registry->base() == &shared.base()
        && last.name == info.name && last.instructions == info.instructions)
        return last.server;
    locker.unlock();
    auto server = std::make_shared<MCPServer>(outsideToolRegistry(shared, m_settings), info.instructions, info.name);
    server->setAnyThreadTools(anyThreadOutsideTools());
    locker.relock();
    // Two threads that found it out of date at once each made one; the newer generation stays.
    if (!last.server || last.settingsGeneration <= generation)
        last = {shared, generation, info.name, info.instructions, server};
    return server;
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
