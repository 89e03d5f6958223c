#include "mcp/connectionsactions.h"

#include "agent/tools/activitylogsink.h"
#include "mcp/oauthform.h"
#include "mcp/remotehttp.h"
#include "mcp/remotetools.h"
#include "mcp/signinbrowser.h"
#include "mcp/signindiscovery.h"
#include "mcp/signinstore.h"

namespace mivel {

using MCPSignIn::Failure;

namespace {

void logAction(ActivityLogSink *activity, const QString &tool, const QString &title, const QString &detail)
{
    if (!activity)
        return;
    ActivityEntry entry;
    entry.id = QUuid::createUuid();
    entry.date = QDateTime::currentDateTimeUtc();
    entry.tool = tool;
    entry.title = title;
    entry.detail = detail;
    entry.origin = QStringLiteral("Settings");
    entry.ok = true;
    activity->add(std::move(entry));
}

} // namespace

ConnectionsActions::ConnectionsActions(std::shared_ptr<MCPSignIn::Store> signIns, std::shared_ptr<RemoteTools> tools,
                                       std::shared_ptr<MCPSignIn::BrowserSignIn> browser, QNetworkAccessManager *network,
                                       std::shared_ptr<ActivityLogSink> activity)
    : m_signIns(std::move(signIns))
    , m_tools(std::move(tools))
    , m_browser(std::move(browser))
    , m_network(network)
    , m_activity(std::move(activity))
{
}

QCoro::Task<std::expected<void, Failure>> ConnectionsActions::connect(Connection connection)
{
    if (connection.unavailable)
        co_return std::unexpected(Failure::problem(*connection.unavailable + u'.'));
    auto server = co_await MCPSignIn::discover(m_network, connection.url);
    if (!server)
        co_return std::unexpected(server.error());
    auto client = co_await MCPSignIn::registerClient(m_network, *server, m_browser->redirectPort());
    if (!client)
        co_return std::unexpected(client.error());
    auto tokens = co_await m_browser->signIn(connection.name, *server, *client);
    if (!tokens)
        co_return std::unexpected(tokens.error());

    MCPSignIn::Saved saved;
    saved.server = *server;
    saved.client = *client;
    saved.tokens = *tokens;
    saved.connected = QDateTime::currentDateTimeUtc();
    m_signIns->modify([&](MCPSignIn::SavedEntries &entries) { entries[connection.id] = saved; });
    co_await m_signIns->save();
    co_await m_tools->refresh(connection);
    logAction(m_activity.get(), QStringLiteral("connect"), QStringLiteral("Connected ") + connection.name,
              connection.about);
    co_return {};
}

QCoro::Task<void> ConnectionsActions::disconnect(Connection connection)
{
    const std::optional<MCPSignIn::Saved> saved = m_signIns->entry(connection.id);
    if (saved && saved->server && saved->server->revoke && saved->client && saved->tokens
        && isSafeEndpoint(*saved->server->revoke)) {
        const QString token = saved->tokens->refresh.value_or(saved->tokens->access);
        HttpRequest request;
        request.url = *saved->server->revoke;
        request.verb = "POST";
        request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
        request.body = MCPSignIn::formBody({{QStringLiteral("token"), token}, {QStringLiteral("client_id"), saved->client->id}});
        request.deadline = kRevokeTimeout;
        request.maxBody = MCPSignIn::kMaxSignInAnswerBytes;
        // What the service answers, or whether it answers at all, changes nothing here.
        (void)co_await httpFetch(m_network, std::move(request));
    }
    m_signIns->modify([&](MCPSignIn::SavedEntries &entries) { entries.erase(connection.id); });
    co_await m_signIns->save();
    m_tools->forget(connection.id);
    logAction(m_activity.get(), QStringLiteral("disconnect"), QStringLiteral("Disconnected ") + connection.name, QString());
}

} // namespace mivel
