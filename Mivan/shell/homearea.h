#pragma once

// The home as an area of the root: the device store ("home-devices.json"), the paired TVs
// ("home-tvs.json"), the local-network backend ("home-local.json"; credentials of both in the
// secret store), the one hub over them, the
// home tools, a refresh of the devices on the proactive scheduler's minute while home is on,
// and the dashboard's Home page (section "home") with the house bills card the root hands it.
// It includes only the home library's headers.

#include "app/area.h"

#include <QCoro/QCoroTask>
#include <QUrl>

#include <functional>
#include <memory>

namespace mivel {

class HomeHub;
class HomeStore;
class LocalBackend;
class TVHomeBackend;
namespace tv {
class TVBackend;
}
class SecretStore;
class ServiceDiscovery;
class SettingsStore;
class WifiInfo;

class HomeArea final : public Area
{
public:
    // How often the scheduler reads the devices again while home is on.
    static constexpr std::chrono::seconds kRefreshEvery{300};

    HomeArea(SettingsStore &settings, std::shared_ptr<SecretStore> secrets);
    ~HomeArea() override;

    [[nodiscard]] QString name() const override { return QStringLiteral("home"); }
    void addTools(ToolCatalogue &catalogue) override;
    [[nodiscard]] QList<AreaRefresh> refreshes() override;
    [[nodiscard]] QList<AreaDashboardPage> dashboardPages() const override;

    // The network the page looks at: the DNS-SD browser its scan uses and the Wi-Fi name it
    // checks against "home.wifi". Both outlive the area; without them the page can't look
    // for devices and never counts as away.
    struct Network {
        ServiceDiscovery *discovery = nullptr;
        WifiInfo *wifi = nullptr;
    };
    void useNetwork(Network network) { m_network = network; }
    // The house bills card the page shows in its bills part (and while Home is off).
    struct BillsCard {
        QObject *model = nullptr;
        QUrl view;
        std::function<void(QQmlEngine &)> prepareEngine;
    };
    void useBillsCard(BillsCard card) { m_bills = std::move(card); }

    [[nodiscard]] HomeHub &hub() { return *m_hub; }
    [[nodiscard]] LocalBackend &local() { return *m_local; }

private:
    QCoro::Task<void> refresh();

    std::shared_ptr<SecretStore> m_secrets;
    std::unique_ptr<HomeStore> m_store;
    std::unique_ptr<tv::TVBackend> m_tvs;
    std::unique_ptr<TVHomeBackend> m_tvHome;
    std::unique_ptr<LocalBackend> m_local;
    std::unique_ptr<HomeHub> m_hub;
    Network m_network;
    BillsCard m_bills;
    SettingsStore &m_settings;
};

} // namespace mivel
