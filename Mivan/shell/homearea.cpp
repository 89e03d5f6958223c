#include "shell/homearea.h"

#include "agent/tools/toolcatalogue.h"
#include "app/environment.h"
#include "app/log.h"
#include "app/lifeswitches.h"
#include "app/settingsstore.h"
#include "home/homehub.h"
#include "home/homesection.h"
#include "home/homestore.h"
#include "home/homeviews.h"
#include "home/scan/homescan.h"
#include "home/hometools.h"
#include "home/localbackend.h"
#include "home/scan/hometest.h"
#include "home/tv/tvbackend.h"
#include "home/tvhome.h"
#include "home/views/connectroads.h"
#include "home/views/connectsheet.h"
#include "home/views/foundcard.h"
#include "home/views/homesettings.h"
#include "home/views/roomeditor.h"
#include "platform/avahiservicediscovery.h"
#include "platform/foldershower.h"
#include "platform/networkmanagerwifiinfo.h"
#include "ui/desktopopener.h"

#include <QDBusConnection>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>

namespace mivel {

namespace {

const QUrl kSettingsPage(QStringLiteral("qrc:/qt/qml/Mivel/Home/HomeSettingsTab.qml"));

} // namespace

HomeArea::HomeArea(SettingsStore &settings, std::shared_ptr<SecretStore> secrets)
    : m_settings(settings)
    , m_secrets(std::move(secrets))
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
    // Every device request, the 300-second refresh's included, first asks where this computer is.
    m_hub->setWifi(&wifi());
}

void HomeArea::useNetwork(Network network)
{
    m_network = network;
    m_hub->setWifi(&wifi());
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
        services.wifi = &self->wifi();
        services.scan = [self](double seconds) { return self->scan(seconds); };
        services.knownHosts = [self] {
            QList<HeldConnection> held;
            for (const LocalConnection &c : self->m_local->connections())
                held << HeldConnection{c.id, c.host};
            for (const tv::TVConnection &c : self->m_tvs->store().value())
                held << HeldConnection{c.id, c.host};
            return controlledHosts(held, self->m_hub->devices());
        };
        services.connectSheet = [self](const HomeScan::Found &found, const QStringList &rooms, QObject *sheetOwner) {
            return self->connectSheet(found, rooms, sheetOwner);
        };
        services.roomEditor = [self](const QString &room, const QList<HomeDevice> &devices, const QStringList &rooms,
                                     QObject *editorOwner) { return self->roomEditor(room, devices, rooms, editorOwner); };
        services.modes = self->m_modes;
        services.runMode = self->m_runMode;
        auto *section = new HomeSection(std::move(services), owner);
        QVariantMap properties{{QStringLiteral("home"), QVariant::fromValue<QObject *>(section)}};
        if (self->m_bills.model) {
            properties.insert(QStringLiteral("billsView"), self->m_bills.view.toString());
            properties.insert(QStringLiteral("billsModel"), QVariant::fromValue<QObject *>(self->m_bills.model));
        }
        if (self->m_household.hasUpkeep() || self->m_household.hasParcels()) {
            auto *cards = new HouseholdCards(self->m_household, QDateTime::currentDateTime(), owner);
            // Orders switched on or off in Settings › Life shows or takes away the parcels at once.
            QObject::connect(&self->m_settings, &SettingsStore::changed, cards, [cards](const QString &key) {
                if (key == lifeFeatureKey(LifeFeature::Orders))
                    cards->read();
            });
            properties.insert(QStringLiteral("household"), QVariant::fromValue<QObject *>(cards));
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

ServiceDiscovery &HomeArea::discovery()
{
    if (m_network.discovery)
        return *m_network.discovery;
    if (!m_discovery)
        m_discovery = std::make_unique<AvahiServiceDiscovery>(QDBusConnection::systemBus());
    return *m_discovery;
}

WifiInfo &HomeArea::wifi()
{
    if (m_network.wifi)
        return *m_network.wifi;
    if (!m_wifi)
        m_wifi = std::make_unique<NetworkManagerWifiInfo>(QDBusConnection::systemBus());
    return *m_wifi;
}

QCoro::Task<QList<HomeScan::Found>> HomeArea::scan(double seconds)
{
    HomeScan::Options options;
    options.discovery = &discovery();
    if (m_network.ssdp)
        options.ssdp = *m_network.ssdp;
    co_return co_await HomeScan::scan(seconds, std::move(options));
}

QList<AreaSettingsTab> HomeArea::settingsTabs() const
{
    auto *self = const_cast<HomeArea *>(this);
    AreaSettingsTab tab{QStringLiteral("home"), QStringLiteral("Home"), kSettingsPage, {}, {}};
    tab.properties = [self](QObject *owner) -> QVariantMap {
        return {{QStringLiteral("section"), QVariant::fromValue<QObject *>(self->settingsSection(owner))}};
    };
    tab.prepareEngine = [](QQmlEngine &engine) { prepareHomeViews(engine); };
    return {tab};
}

HomeSettingsSection *HomeArea::settingsSection(QObject *owner)
{
    HomeSettingsSection::Services services;
    QPointer<HomeHub> hub(m_hub.get());
    services.shortcutNames = [hub]() -> QCoro::Task<QStringList> {
        if (!hub)
            co_return QStringList();
        co_return co_await hub->shortcutNames();
    };
    services.runTest = [this](std::optional<QString> code, std::function<void(const QString &)> progress) {
        HomeTest::Environment environment;
        environment.wifi = &wifi();
        environment.scan.discovery = &discovery();
        if (m_network.ssdp)
            environment.scan.ssdp = *m_network.ssdp;
        return HomeTest::run(std::move(code), std::move(progress), std::move(environment));
    };
    services.scan = [this](double seconds) { return scan(seconds); };
    // The file shown selected in the file manager (ShowItems), else its folder opened.
    auto folders = std::make_shared<FileManagerFolders>(QDBusConnection::sessionBus(), [](const QUrl &url) {
        XdgDesktopOpener desktop;
        return desktop.openUrl(url);
    });
    services.reveal = [folders, owner](const QString &file) {
        QCoro::connect(folders->revealItem(file), owner, [folders, file](const std::expected<void, QString> &shown) {
            if (!shown)
                qCWarning(lcApp) << "couldn't show" << file << shown.error();
        });
    };
    services.shortcutsFolder = dataFolder() + QStringLiteral("/shortcuts");
    services.openFolder = [](const QString &folder) {
        XdgDesktopOpener desktop;
        desktop.openUrl(QUrl::fromLocalFile(folder));
    };
    services.matterPairing = false; // no Matter stack is built in (home/scan/matterprobe.h)
    return new HomeSettingsSection(m_settings, std::move(services), owner);
}

HomeConnectSheet *HomeArea::connectSheet(const HomeScan::Found &found, const QStringList &rooms, QObject *owner)
{
    return new HomeConnectSheet(found, rooms, connectRoads(*m_hub, *m_local, *m_tvs), owner);
}

HomeRoomEditor *HomeArea::roomEditor(const QString &room, const QList<HomeDevice> &devices, const QStringList &rooms,
                                     QObject *owner)
{
    return new HomeRoomEditor(*m_hub, room, devices, rooms, owner);
}

} // namespace mivel
