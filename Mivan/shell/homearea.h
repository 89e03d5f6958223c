#pragma once

// The home as an area of the root: the device store ("home-devices.json"), the paired TVs
// ("home-tvs.json"), the local-network backend ("home-local.json"; credentials of both in the
// secret store), the one hub over them, the
// home tools, a refresh of the devices on the proactive scheduler's minute while home is on,
// the settings window's Home tab, and the dashboard's Home page (section "home") with the house
// bills card the root hands it. It makes the home views' models for the home page: the
// found-devices card, the connect sheet over the real backends, the room editor and the modes row,
// and the household cards over the upkeep jobs and orders the root hands it.
// It includes only the home library's headers.

#include "app/area.h"
#include "home/homedevice.h"
#include "home/household.h"
#include "home/scan/found.h"
#include "home/scan/ssdp.h"
#include "home/views/modesrow.h"

#include <QCoro/QCoroTask>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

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
class HomeConnectSheet;
class HomeRoomEditor;
class HomeSettingsSection;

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
    [[nodiscard]] QList<AreaSettingsTab> settingsTabs() const override;
    [[nodiscard]] QList<AreaDashboardPage> dashboardPages() const override;

    // The home views' models, owned by `owner`: the connect sheet for one found thing (the
    // home's rooms offered in that order), the room editor for one room of the page.
    [[nodiscard]] HomeConnectSheet *connectSheet(const HomeScan::Found &found, const QStringList &rooms, QObject *owner);
    [[nodiscard]] HomeRoomEditor *roomEditor(const QString &room, const QList<HomeDevice> &devices,
                                             const QStringList &rooms, QObject *owner);
    // The Home settings section (the settings window's Home tab).
    [[nodiscard]] HomeSettingsSection *settingsSection(QObject *owner);
    // A 4-second look at the network, and the home test.
    [[nodiscard]] QCoro::Task<QList<HomeScan::Found>> scan(double seconds);

    // The network the page, the scan and the home test look at: the DNS-SD browser and the
    // Wi-Fi name checked against "home.wifi". Both outlive the area; the root hands the app's
    // own. Without them the area makes its own on the system bus at the first use.
    struct Network {
        ServiceDiscovery *discovery = nullptr;
        WifiInfo *wifi = nullptr;
        std::optional<HomeScan::SsdpTarget> ssdp; // where the SSDP search goes; none: the multicast group
    };
    void useNetwork(Network network);
    // The house bills card the page shows in its bills part (and while Home is off).
    struct BillsCard {
        QObject *model = nullptr;
        QUrl view;
        std::function<void(QQmlEngine &)> prepareEngine;
    };
    void useBillsCard(BillsCard card) { m_bills = std::move(card); }
    // What the household cards read and change: the paperwork's upkeep jobs and orders.
    void useHousehold(HouseholdSources sources) { m_household = std::move(sources); }
    // The user's modes that work the home, and what runs one, for the page's modes row.
    void useModes(ModeSource *modes, std::function<QCoro::Task<std::optional<QString>>(QUuid)> run)
    {
        m_modes = modes;
        m_runMode = std::move(run);
    }

    [[nodiscard]] HomeHub &hub() { return *m_hub; }
    [[nodiscard]] LocalBackend &local() { return *m_local; }

private:
    QCoro::Task<void> refresh();
    ServiceDiscovery &discovery();
    WifiInfo &wifi();

    SettingsStore &m_settings;
    std::shared_ptr<SecretStore> m_secrets;
    std::unique_ptr<HomeStore> m_store;
    std::unique_ptr<tv::TVBackend> m_tvs;
    std::unique_ptr<TVHomeBackend> m_tvHome;
    std::unique_ptr<LocalBackend> m_local;
    std::unique_ptr<HomeHub> m_hub;
    std::unique_ptr<ServiceDiscovery> m_discovery;
    std::unique_ptr<WifiInfo> m_wifi;
    Network m_network;
    BillsCard m_bills;
    HouseholdSources m_household;
    ModeSource *m_modes = nullptr;
    std::function<QCoro::Task<std::optional<QString>>(QUuid)> m_runMode;
};

} // namespace mivel
