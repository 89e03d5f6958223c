#include "mcp/remoteservices.h"

#include "app/settingsstore.h"
#include "mcp/connectionsactions.h"
#include "mcp/remotetools.h"
#include "mcp/signinbrowser.h"
#include "mcp/signinstore.h"
#include "mcp/signintokens.h"

#include <QDir>
#include <QNetworkAccessManager>

namespace mivel {

std::shared_ptr<RemoteServices> RemoteServices::create(RemoteServicesSetup setup)
{
    std::shared_ptr<RemoteServices> services(new RemoteServices);
    if (!setup.network) {
        services->m_ownNetwork = std::make_unique<QNetworkAccessManager>();
        setup.network = services->m_ownNetwork.get();
    }
    services->m_network = setup.network;
    services->m_catalogue = std::make_shared<ConnectionCatalogue>();
    if (SettingsStore *settings = setup.settings) {
        services->m_catalogue->readAddresses(*settings);
        // An address the user changes applies to the next client of that service.
        services->m_context = std::make_unique<QObject>();
        QObject::connect(settings, &SettingsStore::changed, services->m_context.get(),
                         [catalogue = std::weak_ptr(services->m_catalogue), settings](const QString &key) {
                             if (auto entries = catalogue.lock(); entries && key == QLatin1String(kConnectionAddressesKey))
                                 entries->readAddresses(*settings);
                         });
    }
    const QDir folder(setup.dataFolder);
    services->m_signIns = std::make_shared<MCPSignIn::Store>(folder.filePath(QStringLiteral("connections.json")),
                                                            setup.secrets, setup.secretService);
    services->m_tokens = std::make_shared<MCPTokens>(services->m_signIns, setup.network);
    services->m_browser = std::make_shared<MCPSignIn::BrowserSignIn>(setup.network, setup.browser, setup.redirectPort);
    services->m_tools = std::make_shared<RemoteTools>(services->m_catalogue, services->m_signIns, services->m_tokens,
                                                      setup.network,
                                                      folder.filePath(QStringLiteral("connections-tools.json")));
    services->m_actions = std::make_shared<ConnectionsActions>(services->m_signIns, services->m_tools,
                                                               services->m_browser, setup.network, setup.activity);
    return services;
}

RemoteServices::~RemoteServices() = default;

QCoro::Task<void> RemoteServices::start(Refresh refresh)
{
    // Kept alive by the callers' shared pointers for the whole start.
    std::shared_ptr<MCPSignIn::Store> signIns = m_signIns;
    std::shared_ptr<RemoteTools> tools = m_tools;
    co_await signIns->loadSecrets();
    if (refresh == Refresh::All)
        co_await tools->refreshAll();
}

} // namespace mivel
