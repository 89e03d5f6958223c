#pragma once

// Everything the app needs to use remote MCP services, made together: the catalogue (with the
// user's addresses), the sign-in store on "connections.json" with its secrets in the secret
// store, the token holder, the browser sign-in, the tool cache and clients, and the connect
// and disconnect actions. The composition root makes one at start-up:
//
//   auto remote = RemoteServices::create({dataFolder(), secretStore, keychainServiceName(), ...});
//   catalogue.setRemoteTools(remote->tools()->provider());
//   co_await remote->start(isTestRun() ? RemoteServices::Refresh::Skip : RemoteServices::Refresh::All);
//
// Lives on the main thread for the life of the process.

#include "mcp/connectionscatalogue.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace mivel {

class ActivityLogSink;
class ConnectionsActions;
class MCPTokens;
class RemoteTools;
class SecretStore;
class SettingsStore;

namespace MCPSignIn {
class BrowserSignIn;
class SignInBrowser;
class Store;
} // namespace MCPSignIn

struct RemoteServicesSetup {
    QString dataFolder;                          // holds "connections.json" and "connections-tools.json"
    std::shared_ptr<SecretStore> secrets;        // where tokens and client secrets are kept
    QString secretService;                       // the service name of their items
    std::shared_ptr<ActivityLogSink> activity;   // connect and disconnect are logged here (may be null)
    std::shared_ptr<MCPSignIn::SignInBrowser> browser; // opens sign-in pages
    SettingsStore *settings = nullptr;           // the user's addresses ("connections.addresses"), if any
    QNetworkAccessManager *network = nullptr;    // null: the services make their own
    quint16 redirectPort = 8790;
};

class RemoteServices
{
public:
    enum class Refresh { All, Skip };

    [[nodiscard]] static std::shared_ptr<RemoteServices> create(RemoteServicesSetup setup);
    ~RemoteServices();
    RemoteServices(const RemoteServices &) = delete;
    RemoteServices &operator=(const RemoteServices &) = delete;

    // Reads the sign-ins' secrets, then (with Refresh::All) refreshes the tool lists of the
    // connected services one after another.
    [[nodiscard]] QCoro::Task<void> start(Refresh refresh);

    [[nodiscard]] const std::shared_ptr<ConnectionCatalogue> &catalogue() const { return m_catalogue; }
    [[nodiscard]] const std::shared_ptr<MCPSignIn::Store> &signIns() const { return m_signIns; }
    [[nodiscard]] const std::shared_ptr<MCPTokens> &tokens() const { return m_tokens; }
    [[nodiscard]] const std::shared_ptr<MCPSignIn::BrowserSignIn> &browserSignIn() const { return m_browser; }
    [[nodiscard]] const std::shared_ptr<RemoteTools> &tools() const { return m_tools; }
    [[nodiscard]] const std::shared_ptr<ConnectionsActions> &actions() const { return m_actions; }
    [[nodiscard]] QNetworkAccessManager *network() const { return m_network; }

private:
    RemoteServices() = default;

    std::unique_ptr<QNetworkAccessManager> m_ownNetwork;
    std::unique_ptr<QObject> m_context; // ends the settings connection with the services
    QNetworkAccessManager *m_network = nullptr;
    std::shared_ptr<ConnectionCatalogue> m_catalogue;
    std::shared_ptr<MCPSignIn::Store> m_signIns;
    std::shared_ptr<MCPTokens> m_tokens;
    std::shared_ptr<MCPSignIn::BrowserSignIn> m_browser;
    std::shared_ptr<RemoteTools> m_tools;
    std::shared_ptr<ConnectionsActions> m_actions;
};

} // namespace mivel
