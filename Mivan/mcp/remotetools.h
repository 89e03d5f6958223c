#pragma once

// The tools of the connected remote MCP services as agent tools. RemoteTools keeps each
// connected service's last tool list in "connections-tools.json" and one RemoteMCP client per
// service; all() turns the cached lists of the connected services into RemoteTool values,
// which the tool registry offers after its own tools and which run through the client.
//
//   catalogue.setRemoteTools(remoteTools->provider());
//
// all(), connected() and client() may be called from any thread; refreshing and running a
// tool happen on the thread that made RemoteTools (the main thread).

#include "agent/tools/mivantool.h"
#include "agent/tools/toolregistry.h"
#include "app/privatestore.h"
#include "mcp/connectionscatalogue.h"
#include "mcp/remotemcp.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <map>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QThread;

namespace mivel {

class MCPTokens;

namespace MCPSignIn {
class Store;
}

class RemoteTools : public std::enable_shared_from_this<RemoteTools>
{
public:
    using Cache = std::map<QString, QList<RemoteMCP::Tool>>;

    // `cacheFile` is "connections-tools.json" in the data folder (none: kept in memory).
    RemoteTools(std::shared_ptr<ConnectionCatalogue> catalogue, std::shared_ptr<MCPSignIn::Store> signIns,
                std::shared_ptr<MCPTokens> tokens, QNetworkAccessManager *network, std::optional<QString> cacheFile);

    // The client of connection `id`, made on first use; none for an id outside the catalogue.
    // A client made for an address the user has since changed is replaced.
    [[nodiscard]] std::shared_ptr<RemoteMCP> client(const QString &id);

    // The catalogue entries whose saved sign-in is connected, in catalogue order.
    [[nodiscard]] QList<Connection> connected() const;

    // The agent tools of every connected service, service by service in catalogue order, each
    // in its cached order. Names that would repeat are made unique.
    [[nodiscard]] QList<ToolPtr> all() const;
    // How many of all() belong to `id`.
    [[nodiscard]] int toolCount(const QString &id) const;
    // The cached tool list of `id`.
    [[nodiscard]] std::optional<QList<RemoteMCP::Tool>> cached(const QString &id) const;

    // Fetches the tool list of `connection` and caches it; a failure keeps the cache as it was.
    [[nodiscard]] QCoro::Task<void> refresh(Connection connection);
    // refresh() for every connected service, one after another.
    [[nodiscard]] QCoro::Task<void> refreshAll();

    // Forgets the cached tools and the client of `id` (disconnect).
    void forget(const QString &id);

    // For ToolCatalogue::setRemoteTools: all(), or nothing once this is gone.
    [[nodiscard]] ToolRegistry::RemoteTools provider();

    [[nodiscard]] const std::shared_ptr<ConnectionCatalogue> &catalogue() const { return m_catalogue; }
    [[nodiscard]] QThread *thread() const { return m_thread; }

private:
    std::shared_ptr<ConnectionCatalogue> m_catalogue;
    std::shared_ptr<MCPSignIn::Store> m_signIns;
    std::shared_ptr<MCPTokens> m_tokens;
    QNetworkAccessManager *m_network;
    QThread *m_thread;
    PrivateStore<Cache> m_cache;

    mutable QMutex m_lock; // guards m_clients
    QHash<QString, std::shared_ptr<RemoteMCP>> m_clients;
};

// One remote tool offered to the agent.
class RemoteTool final : public MivanTool
{
public:
    inline static constexpr qsizetype kMaxName = 64;
    inline static constexpr qsizetype kMaxDescription = 1000;
    inline static constexpr qsizetype kMaxDetail = 200;
    inline static constexpr qsizetype kMaxItems = 6;
    inline static constexpr qsizetype kMaxItemValue = 120;
    inline static constexpr qsizetype kMaxReply = 20000;

    // `name` is the agent name, made unique among the tools offered (see all()).
    RemoteTool(Connection service, RemoteMCP::Tool tool, QString name, std::weak_ptr<RemoteTools> owner);

    [[nodiscard]] const Connection &service() const { return m_service; }
    [[nodiscard]] const RemoteMCP::Tool &tool() const { return m_tool; }

    QJsonObject schema() const override;
    std::expected<std::optional<ConfirmRequest>, ToolError> confirmation(const ToolArguments &arguments) const override;
    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override;

    // The service id, "__" and the remote name with every character other than a letter, a
    // number, "_" or "-" turned into "_", cut to 64 characters.
    [[nodiscard]] static QString agentName(const QString &serviceId, const QString &remoteName);
    // agentName, or when that is taken, the same ending in "_" and a short hash of the remote name.
    [[nodiscard]] static QString uniqueAgentName(const QString &serviceId, const QString &remoteName,
                                                 const QSet<QString> &taken);
    // Runs without asking only when the service says it only reads and changes nothing, its
    // name starts with a reading verb, and no word of its name is a changing one.
    [[nodiscard]] static bool isReadOnly(const RemoteMCP::Tool &tool);
    // The lower-case words of a tool name ("listIssues" -> "list", "issues").
    [[nodiscard]] static QStringList nameWords(const QString &remoteName);
    [[nodiscard]] static const QSet<QString> &readVerbs();
    [[nodiscard]] static const QSet<QString> &changeWords();

private:
    Connection m_service;
    RemoteMCP::Tool m_tool;
    std::weak_ptr<RemoteTools> m_owner;
};

} // namespace mivel
