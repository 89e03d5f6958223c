#pragma once

// The home as an area of the root: the device store ("home-devices.json"), the paired TVs
// ("home-tvs.json"), the local-network backend ("home-local.json"; credentials of both in the
// secret store), the one hub over them, the
// home tools, and a refresh of the devices on the proactive scheduler's minute while home is on.
// It includes only the home library's headers.

#include "app/area.h"

#include <QCoro/QCoroTask>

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
class SettingsStore;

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
};

} // namespace mivel
