#include "shell/homearea.h"

#include "agent/tools/toolcatalogue.h"
#include "app/environment.h"
#include "home/homehub.h"
#include "home/homestore.h"
#include "home/hometools.h"
#include "home/localbackend.h"
#include "home/tvhome.h"

#include <QPointer>

namespace mivel {

HomeArea::HomeArea(SettingsStore &settings, std::shared_ptr<SecretStore> secrets)
    : m_secrets(std::move(secrets))
    , m_store(std::make_unique<HomeStore>(dataFolder() + QLatin1Char('/') + QString::fromLatin1(HomeStore::kFileName)))
    , m_tvs(std::make_unique<tv::TVBackend>(dataFolder() + QLatin1Char('/') + QString::fromLatin1(tv::TVBackend::kFileName),
                                            tv::TVContext{.secrets = m_secrets.get()}, savedInHome(*m_store)))
    , m_tvHome(std::make_unique<TVHomeBackend>(*m_tvs))
    , m_local(std::make_unique<LocalBackend>(dataFolder() + QLatin1Char('/') + QString::fromLatin1(LocalBackend::kFileName),
                                             *m_store, *m_secrets))
{
    // The user's shortcuts are the same folder run_shortcut runs from.
    HomeHub::Shortcuts shortcuts{dataFolder() + QStringLiteral("/shortcuts")};
    m_hub = std::make_unique<HomeHub>(*m_store, settings, std::vector<HomeBackend *>{m_tvHome.get(), m_local.get()}, shortcuts);
}

HomeArea::~HomeArea() = default;

void HomeArea::addTools(ToolCatalogue &catalogue)
{
    catalogue.addTools([this] {
        HomeToolServices services;
        services.store = m_store.get();
        services.enabled = [hub = m_hub.get()] { return hub->enabled(); };
        services.send = [hub = QPointer<HomeHub>(m_hub.get())](HomeDevice device, HomeChange change)
            -> QCoro::Task<std::expected<HomeDone, ToolError>> {
            return hub ? hub->set(std::move(device), std::move(change))
                       : []() -> QCoro::Task<std::expected<HomeDone, ToolError>> {
                             co_return std::unexpected(ToolError{QStringLiteral("Home is closing.")});
                         }();
        };
        return homeTools(services);
    });
}

QList<AreaRefresh> HomeArea::refreshes()
{
    AreaRefresh devices;
    devices.name = QStringLiteral("home devices");
    devices.step = 18;
    devices.every = kRefreshEvery;
    devices.timeOut = std::chrono::seconds(120);
    devices.run = [this](QDateTime) { return refresh(); };
    return {devices};
}

QCoro::Task<void> HomeArea::refresh()
{
    co_await m_hub->refresh();
}

} // namespace mivel
