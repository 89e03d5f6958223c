#include "shell/homearea.h"

#include "agent/tools/toolcatalogue.h"
#include "app/environment.h"
#include "home/homehub.h"
#include "home/homesection.h"
#include "home/homestore.h"
#include "home/homeviews.h"
#include "home/scan/homescan.h"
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
    , m_settings(settings)
{
    // The user's shortcuts are the same folder run_shortcut runs from.
    HomeHub::Shortcuts shortcuts{dataFolder() + QStringLiteral("/shortcuts")};
    m_hub = std::make_unique<HomeHub>(*m_store, settings, std::vector<HomeBackend *>{m_tvHome.get(), m_local.get()}, shortcuts);
}

QList<AreaDashboardPage> HomeArea::dashboardPages() const
{
    AreaDashboardPage page;
    page.section = QStringLiteral("home");
    page.page = QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Home/HomeSectionPage.qml"));
    auto *self = const_cast<HomeArea *>(this);
    page.properties = [self](QObject *owner) -> QVariantMap {
        HomeSection::Services services;
        services.hub = self->m_hub.get();
        services.settings = &self->m_settings;
        services.wifi = self->m_network.wifi;
        if (ServiceDiscovery *discovery = self->m_network.discovery)
            services.scan = [discovery](double seconds) {
                HomeScan::Options options;
                options.discovery = discovery;
                return HomeScan::scan(seconds, std::move(options));
            };
        auto *section = new HomeSection(std::move(services), owner);
        QVariantMap properties{{QStringLiteral("home"), QVariant::fromValue<QObject *>(section)}};
        if (self->m_bills.model) {
            properties.insert(QStringLiteral("billsView"), self->m_bills.view.toString());
            properties.insert(QStringLiteral("billsModel"), QVariant::fromValue<QObject *>(self->m_bills.model));
        }
        return properties;
    };
    page.prepareEngine = [self](QQmlEngine &engine) {
        prepareHomeViews(engine);
        if (self->m_bills.prepareEngine)
            self->m_bills.prepareEngine(engine);
    };
    page.places = {
        AreaDashboardPlace{QStringLiteral("Rooms"), QStringLiteral("Your lights, climate and TV by room"),
                           QStringLiteral("house.fill"), QStringLiteral("rooms")},
        AreaDashboardPlace{QStringLiteral("House bills"), QStringLiteral("What the house costs a month"),
                           QStringLiteral("house.and.flag.fill"), QStringLiteral("bills")},
    };
    return {page};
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
