#pragma once

// Connecting and disconnecting a remote MCP service, as the connections page does it.
// Connect: discovery, client registration and the browser sign-in, then the sign-in is saved,
// the service's tools are fetched and the action is logged; a failure saves nothing.
// Disconnect: the token is revoked at the service when it offers revocation, then the sign-in,
// the cached tools and the client are forgotten, whatever the revocation did.
//
// Runs on the main thread.

#include "mcp/connectionscatalogue.h"
#include "mcp/signinrecords.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <expected>
#include <memory>

class QNetworkAccessManager;

namespace mivel {

class ActivityLogSink;
class RemoteTools;

namespace MCPSignIn {
class BrowserSignIn;
class Store;
} // namespace MCPSignIn

class ConnectionsActions
{
public:
    inline static constexpr std::chrono::seconds kRevokeTimeout{60};

    ConnectionsActions(std::shared_ptr<MCPSignIn::Store> signIns, std::shared_ptr<RemoteTools> tools,
                       std::shared_ptr<MCPSignIn::BrowserSignIn> browser, QNetworkAccessManager *network,
                       std::shared_ptr<ActivityLogSink> activity);

    [[nodiscard]] QCoro::Task<std::expected<void, MCPSignIn::Failure>> connect(Connection connection);
    [[nodiscard]] QCoro::Task<void> disconnect(Connection connection);

private:
    std::shared_ptr<MCPSignIn::Store> m_signIns;
    std::shared_ptr<RemoteTools> m_tools;
    std::shared_ptr<MCPSignIn::BrowserSignIn> m_browser;
    QNetworkAccessManager *m_network;
    std::shared_ptr<ActivityLogSink> m_activity;
};

} // namespace mivel
