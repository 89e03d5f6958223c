#include "shell/lifearea.h"

#include "life/homeaddress.h"

#include "agent/tools/toolcatalogue.h"
#include "agent/tools/toolregistry.h"
#include "app/environment.h"
#include "app/settingsstore.h"
#include "life/cards/comingupmodel.h"
#include "life/cards/lifebento.h"
#include "life/lifefeature.h"
#include "life/lifemodel.h"
#include "life/lifesweep.h"
#include "life/lifetools.h"
#include "life/weekbrief/leavebygeocoder.h"
#include "life/weekbrief/leavebysettings.h"
#include "life/weekbrief/qml/weekbriefwindow.h"
#include "life/weekbrief/weekbriefcheck.h"
#include "life/weekbrief/weekbrieftool.h"
#include "life/page/qml/housebillsqml.h"
#include "life/page/qml/lifepageparts.h"
#include "life/page/qml/lifepageqml.h"
#include "life/page/qml/lifepageviews.h"
#include "platform/filepicker.h"
#include "platform/logindsessionwatch.h"
#include "platform/routinorouteplanner.h"

#include <QDBusConnection>
#include <QtConcurrent>
#include <QCoro/QCoroFuture>
#include <QDir>

#include <QQmlEngine>
#include <QUrlQuery>

#include <chrono>

namespace mivel {

namespace {

const QUrl kPage(QStringLiteral("qrc:/qt/qml/Mivel/Life/LifePage.qml"));
const QUrl kSettingsPage(QStringLiteral("qrc:/qt/qml/Mivel/Life/LifeSettingsTab.qml"));

QVariant object(QObject *o)
{
    if (o)
        QQmlEngine::setObjectOwnership(o, QQmlEngine::CppOwnership);
    return QVariant::fromValue<QObject *>(o);
}

} // namespace

LifeArea::LifeArea(SettingsStore &settings, UndoJournal &journal, MoneyParts money)
    : m_settings(settings)
    , m_journal(journal)
    , m_money(money)
{
    m_lifeSettings = std::make_unique<LifeSettings>(settings);
    m_lifeSettings->useHomeAddress(&homeAddress());
    m_model = std::make_unique<LifeModel>(LifeSources{money.ledger, money.bills, money.watch, money.subscriptions,
                                                      money.locked, *m_lifeSettings, money.rates, {},
                                                      [this] {
                                                          return m_orderStates ? m_orderStates()
                                                                               : QList<MoneyWatch::OrderState>{};
                                                      },
                                                      money.unusedDays});
    m_model->setShowPage([this](const QString &focus) { showLife(focus); });
    LifeSweepSteps steps;
    steps.homeCurrency = [s = &settings] { return LifePageParts::homeCurrency(*s); };
    steps.billsOn = [s = &settings] { return isLifeFeatureOn(*s, LifeFeature::Bills); };
    steps.pageVisible = [this] { return m_page && m_page->onScreen(); };
    steps.reloadPage = [this] { m_model->reload(); };
    // The week brief over the money stores now and the other areas' once the root hands them.
    m_context = std::make_unique<QObject>();
    WeekBriefStores week;
    week.settings = &settings;
    week.bills = &money.bills;
    week.subscriptions = &money.subscriptions;
    week.ledger = &money.ledger;
    m_weekBuilder = std::make_unique<WeekBriefBuilder>(week);
    m_weekCheck = std::make_unique<WeekBriefCheck>(WeekBriefCheck::Parts{
        settings, *m_weekBuilder,
        [this] { return m_week.briefMode ? m_week.briefMode() : QStringLiteral("show"); },
        [this] { return m_week.briefHour ? m_week.briefHour() : 7; },
        [this] { return m_week.screenLocked && m_week.screenLocked(); },
        [this](const Notice &notice, const QDateTime &now) { return m_week.post && m_week.post(notice, now); },
        [this](const QDateTime &now) {
            if (m_week.deliver)
                m_week.deliver(now);
        },
        [this](const WeekBrief &brief) {
            if (!m_weekWindow)
                m_weekWindow = std::make_unique<WeekBriefWindow>();
            m_weekWindow->show(brief);
        }});
    m_leaveBy = std::make_unique<LeaveBy>(
        LeaveBy::Parts{settings, &homeAddress(), {}, [life = m_lifeSettings.get()] { return life->airportMinutes(); }},
        QDir(dataFolder()).filePath(QStringLiteral("leave-by.json")));
    // The drives: routes over the user's routing data, from the home address as "lat,lon" or as
    // the geocoder the user set finds it; how each went shows in the Life tab.
    m_leaveSettings = std::make_unique<LeaveBySettings>(settings, &homeAddress());
    m_routes = std::make_shared<RoutinoRoutePlanner>(
        [s = &settings] { return s->stringValue(QString::fromLatin1(lifekeys::kRoutingFolder)); });
    m_geocoder = std::make_shared<LeaveByGeocoder>(
        [s = &settings] { return s->stringValue(QString::fromLatin1(lifekeys::kGeocoder)); });
    m_leaveBy->setDriveTime(plannedDriveTime(
        m_routes,
        [geocoder = m_geocoder](QString address) { return geocoder->locate(std::move(address)); },
        [told = QPointer<LeaveBySettings>(m_leaveSettings.get())](const std::expected<RouteDrive, QString> &drive) {
            if (told)
                told->told(drive, QDateTime::currentDateTime());
        }));
    steps.checkWeek = [this](QDateTime now) {
        if (!m_closing)
            m_weekCheck->check(now);
    };
    steps.startLeaveBy = [this](QDateTime now) {
        if (m_closing || !m_week.trips)
            return;
        m_leaveBy->startPass(m_week.trips, now, [this](const Notice &notice, const QDateTime &at) {
            // Urgent: the queue sends it at once.
            if (m_week.post && m_week.post(notice, at) && m_week.deliver)
                m_week.deliver(at);
            return true;
        });
    };
    m_sweep = std::make_unique<LifeSweep>(money.ledger, money.bills, std::move(steps));
    // After a wake from sleep or in a new zone, the money cards show the day it is now.
    m_session = std::make_unique<LogindSessionWatch>(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
    m_session->start();
    // (The bento looks for a new day or zone once a minute itself.)
    QObject::connect(m_session.get(), &SessionWatch::sleepingChanged, m_model.get(), [this](bool sleeping) {
        if (!sleeping && m_parts)
            m_parts->bento().clockMoved();
    });
    // A bill or subscription a chat added shows on the open page at once. Before the page first
    // loads the lists nothing is read (the launch's look at the subscriptions' use tells this
    // too): no pass over the money stores, and no fetch of the exchange rates it converts with.
    if (money.listenToTools)
        money.listenToTools([model = QPointer<LifeModel>(m_model.get())] {
            if (model)
                QMetaObject::invokeMethod(model.data(), [model] { if (model) model->refresh(); }, Qt::QueuedConnection);
        });
}

LifeArea::~LifeArea()
{
    *m_alive = false;
    m_weekBuilder->stop();
}

LifePageParts &LifeArea::parts()
{
    if (!m_parts)
        m_parts = std::make_unique<LifePageParts>(m_settings, *m_model, *m_lifeSettings, m_money.ledger, m_money.bills,
                                                  m_money.watch);
    return *m_parts;
}

LifePartMenu *LifeArea::partMenu()
{
    if (!m_page)
        return nullptr;
    if (!m_menu)
        m_menu = std::make_unique<LifePartMenu>(*m_model, *m_page);
    return m_menu.get();
}

void LifeArea::showLife(const QString &focus)
{
    if (!m_shell)
        return;
    QUrl url(QStringLiteral("mivel://dashboard"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("section"), QStringLiteral("life"));
    if (!focus.isEmpty())
        query.addQueryItem(QStringLiteral("focus"), focus);
    url.setQuery(query);
    m_shell->openUrl(url);
}

void LifeArea::addTools(ToolCatalogue &catalogue)
{
    catalogue.addTools([this] {
        LifeToolServices services;
        services.showLife = [this](bool documents) {
            showLife(documents ? QStringLiteral("documents") : QStringLiteral("money"));
        };
        // The documents tab is there once the documents part is (the root hands it over first).
        services.documentsKept = m_records.view.isValid();
        QList<ToolPtr> tools = lifeTools(services);
        // week_brief, the last of the life group.
        tools << std::make_shared<WeekBriefTool>(*m_weekBuilder, &m_settings);
        return tools;
    });
}

void LifeArea::useRegistry(const ToolRegistry &registry)
{
    // The drops run import_statement without a chat, through the one registry.
    m_dropServices = std::make_shared<LifeDropServices>();
    m_dropServices->runTool = quietToolRunner(registry, m_journal);
    if (m_chat)
        m_dropServices->chat = *m_chat;
    m_dropServices->routeFile = m_routeFile;
    m_drops = std::make_unique<LifeDrops>(*m_model, m_money.ledger, *m_dropServices);
    m_menu.reset();
    m_page = std::make_unique<LifePageActions>(*m_model, *m_drops, *m_lifeSettings, m_money.ledger, m_picker.get());
    m_page->setDocumentsKept(m_records.view.isValid());
    // The orders part may have come before the page was made.
    m_page->setOrdersKept(m_orders.section != nullptr);
}

void LifeArea::useRecordsPart(RecordsPart part)
{
    m_records = std::move(part);
    if (m_page)
        m_page->setDocumentsKept(m_records.view.isValid());
}

void LifeArea::useFileRouter(std::function<QCoro::Task<FileRouteOutcome>(QString path)> route)
{
    m_routeFile = std::move(route);
    if (m_drops)
        m_drops->setRouteFile(m_routeFile);
}

void LifeArea::useChat(HandOverChat chat)
{
    m_chat = std::make_unique<HandOverChat>(std::move(chat));
}

void LifeArea::useBillNotices(std::function<void(QDateTime now, const std::vector<BillExpense> &payments)> tell)
{
    m_sweep->setTellBills(std::move(tell));
}

void LifeArea::useFlagNotices(std::function<void(QDateTime now, const QList<MoneyWatch::FlagNotice> &notices)> tell)
{
    m_sweep->setTellFlags([this, tell = std::move(tell)](QDateTime now) -> QCoro::Task<void> {
        if (!isLifeFeatureOn(m_settings, LifeFeature::MoneyAlerts))
            co_return;
        const std::shared_ptr<bool> alive = m_alive;
        const QList<MoneyWatch::OrderState> orders = m_orderStates ? m_orderStates() : QList<MoneyWatch::OrderState>{};
        const HomeRegion home = homeRegion(m_settings, m_money.ledger, now);
        const QStringList acknowledged = m_money.watch.acknowledged();
        QFuture<QList<MoneyWatch::FlagNotice>> working = sweepFlagNotices(m_money.ledger, orders, now, acknowledged, home);
        m_flagWork = working; // waited for at shut-down: it reads the ledger
        const QList<MoneyWatch::FlagNotice> notices = co_await working;
        if (*alive && !notices.isEmpty())
            tell(now, notices);
    });
}

void LifeArea::useMailReapply(std::function<QCoro::Task<void>(QDateTime now)> reapply)
{
    m_sweep->setReapplyMail(std::move(reapply));
}

void LifeArea::useLifeRecord(std::function<QCoro::Task<void>(QDateTime now)> record)
{
    m_sweep->setRecordLife(std::move(record));
}

void LifeArea::useFilePicker(std::shared_ptr<FilePicker> picker)
{
    m_picker = std::move(picker);
    m_leaveSettings->useFilePicker(m_picker);
}

void LifeArea::attach(AreaShell &shell)
{
    m_shell = &shell;
}

void LifeArea::ordersChanged()
{
    m_model->reload();
}

void LifeArea::useOrders(std::function<QList<MoneyWatch::OrderState>()> orders)
{
    m_orderStates = std::move(orders);
}

void LifeArea::useBillsPart(PaperworkPart part)
{
    m_bills = std::move(part);
}

void LifeArea::useOrdersPart(PaperworkPart part)
{
    m_orders = std::move(part);
    if (m_page)
        m_page->setOrdersKept(m_orders.section != nullptr);
}

HomeAddressStore &LifeArea::homeAddress()
{
    if (!m_home)
        m_home = std::make_unique<HomeAddressStore>(dataFolder());
    return *m_home;
}

QList<AreaRefresh> LifeArea::refreshes()
{
    // The sweep runs on the proactive scheduler's minute, every 600 s, the first on the first
    // minute after the start.
    AreaRefresh sweep;
    sweep.name = QStringLiteral("life sweep");
    sweep.step = 16;
    sweep.every = LifeSweep::kInterval;
    sweep.timeOut = kSweepTimeOut;
    sweep.run = [this](QDateTime) { return sweepOnce(); };
    return {sweep};
}

QCoro::Task<void> LifeArea::sweepOnce()
{
    if (m_closing)
        co_return;
    (void)co_await m_sweep->run();
}

QList<AreaRoute> LifeArea::routes()
{
    // "mivel://money": the life page on its money part.
    return {AreaRoute{QStringLiteral("money"), [this](const QUrl &) { showLife(QStringLiteral("money")); }}};
}

QList<AreaSettingsTab> LifeArea::settingsTabs() const
{
    LifeSettings *settings = m_lifeSettings.get();
    AreaSettingsTab tab{QStringLiteral("life"), QStringLiteral("Life"), kSettingsPage, {}, {}};
    tab.properties = [settings, routes = m_leaveSettings.get()](QObject *) -> QVariantMap {
        return {{QStringLiteral("settings"), object(settings)}, {QStringLiteral("routes"), object(routes)}};
    };
    tab.prepareEngine = [](QQmlEngine &engine) { prepareLifePage(engine); };
    return {tab};
}

QList<AreaMenuItem> LifeArea::menuItems() const
{
    AreaShell *shell = m_shell;
    AreaMenuItem item{QStringLiteral("Money & Documents"), [shell] {
                          if (shell)
                              shell->openUrl(QUrl(QStringLiteral("mivel://dashboard?section=life")));
                      }};
    item.place = AreaMenuItem::Place::Money;
    return {item};
}

QList<AreaDashboardPage> LifeArea::dashboardPages() const
{
    auto *self = const_cast<LifeArea *>(this);
    AreaDashboardPage page;
    page.section = QStringLiteral("life");
    page.page = kPage;
    page.properties = [self](QObject *owner) -> QVariantMap {
        // The page's own objects are made before the reload, so the bento hears of it.
        LifePageParts &parts = self->parts();
        self->m_model->reload();
        QVariantMap properties{{QStringLiteral("life"), object(self->m_model.get())},
                               {QStringLiteral("page"), object(self->m_page.get())},
                               {QStringLiteral("bento"), object(&parts.bento())},
                               {QStringLiteral("comingUp"), object(&parts.comingUp())},
                               {QStringLiteral("watch"), object(parts.watchObject())},
                               {QStringLiteral("orders"), object(self->m_orders.section)},
                               {QStringLiteral("ordersView"), self->m_orders.view},
                               {QStringLiteral("bills"), object(self->m_bills.section)},
                               {QStringLiteral("billsView"), self->m_bills.view},
                               {QStringLiteral("captionMenu"), object(self->partMenu())}};
        if (self->m_promises.promises) {
            auto *promises = new brief::PromiseListModel(brief::PromiseArea::Life, self->m_promises, owner);
            QQmlEngine::setObjectOwnership(promises, QQmlEngine::CppOwnership);
            properties.insert(QStringLiteral("promises"), object(promises));
        }
        if (self->m_records.view.isValid() && self->m_records.properties) {
            properties.insert(QStringLiteral("recordsView"), self->m_records.view);
            properties.insert(QStringLiteral("records"), self->m_records.properties(owner));
        }
        return properties;
    };
    page.prepareEngine = [self](QQmlEngine &engine) {
        prepareLifePage(engine);
        if (self->m_orders.prepareEngine)
            self->m_orders.prepareEngine(engine);
        if (self->m_bills.prepareEngine)
            self->m_bills.prepareEngine(engine);
        if (self->m_records.prepareEngine)
            self->m_records.prepareEngine(engine);
    };
    // The life model reads the stores on a worker after its reload returns.
    page.reloading = [self] { return self && self->m_model->reloading(); };
    // The Life tab's badge: bills due within three days (while the bills switch is on) and
    // subscriptions charging within three days.
    page.badge = [self] { return self->m_model->dueSoonCount(QDateTime::currentDateTime()); };
    page.reload = [self] {
        self->m_model->reload();
        if (self->m_orders.reload)
            self->m_orders.reload();
        if (self->m_bills.reload)
            self->m_bills.reload();
        if (self->m_records.reload)
            self->m_records.reload();
    };
    // The palette's places: only the parts the page has (the forecast sits with the bills, shown
    // while the bills switch is on; orders, receipts and documents once their parts are there).
    page.places = {
        AreaDashboardPlace{QStringLiteral("Money"), QStringLiteral("This month's spending"), QStringLiteral("creditcard.fill"),
                           QStringLiteral("money")},
        AreaDashboardPlace{QStringLiteral("Payments"), QStringLiteral("Latest payments and statements"),
                           QStringLiteral("list.bullet.rectangle"), QStringLiteral("payments")},
        AreaDashboardPlace{QStringLiteral("Subscriptions"), QStringLiteral("What renews and when"),
                           QStringLiteral("repeat.circle.fill"), QStringLiteral("subscriptions")},
    };
    if (m_lifeSettings->isOn(LifeFeature::Bills))
        page.places << AreaDashboardPlace{QStringLiteral("Money forecast"), QStringLiteral("What goes out in the next 30 days"),
                                          QStringLiteral("calendar"), QStringLiteral("bills")};
    if (m_orders.section)
        page.places << AreaDashboardPlace{QStringLiteral("Orders"), QStringLiteral("Life"), QStringLiteral("shippingbox"),
                                          QStringLiteral("orders")};
    if (m_records.view.isValid())
        page.places << AreaDashboardPlace{QStringLiteral("Receipts"), QStringLiteral("Life"), QStringLiteral("archivebox"),
                                          QStringLiteral("vault")}
                    << AreaDashboardPlace{QStringLiteral("Documents"), QStringLiteral("Life"),
                                          QStringLiteral("person.text.rectangle"), QStringLiteral("documents")};
    return {page};
}

HouseBillsModel &LifeArea::houseBills()
{
    return parts().houseBills();
}

void LifeArea::shutDown()
{
    m_closing = true;
    m_sweep->stop();
    m_routes->stop(); // a route being planned ends with its helper

    m_weekBuilder->stop();
    m_weekWindow.reset();
    m_flagWork.waitForFinished();
}

void LifeArea::useWeekBrief(WeekBriefParts parts)
{
    m_week = std::move(parts);
    WeekBriefStores stores = m_weekBuilder->stores();
    stores.trips = m_week.trips;
    stores.orders = m_week.orders;
    stores.documents = m_week.documents;
    stores.upkeep = m_week.upkeep;
    stores.health = m_week.health;
    stores.appointments = m_week.appointments;
    stores.looseEnds = m_week.looseEnds;
    m_weekBuilder->setStores(std::move(stores));
    if (m_week.driveTime)
        m_leaveBy->setDriveTime(m_week.driveTime);
}

std::function<QCoro::Task<std::optional<QDateTime>>(Trip trip, QDateTime now)> LifeArea::leaveTimes()
{
    return [leave = m_leaveBy.get(), alive = std::weak_ptr<bool>(m_alive)](Trip trip, QDateTime now) {
        const std::shared_ptr<bool> live = alive.lock();
        if (!live || !*live)
            return []() -> QCoro::Task<std::optional<QDateTime>> { co_return std::nullopt; }();
        return leave->leaveByTime(std::move(trip), std::move(now));
    };
}

std::function<std::optional<double>(const QString &tripId)> LifeArea::keptDrives()
{
    return [leave = m_leaveBy.get(), alive = std::weak_ptr<bool>(m_alive)](const QString &tripId) -> std::optional<double> {
        const std::shared_ptr<bool> live = alive.lock();
        if (!live || !*live)
            return std::nullopt;
        return leave->entry(tripId);
    };
}

void LifeArea::showWeekBrief()
{
    if (m_closing)
        return;
    std::shared_ptr<bool> alive = m_alive;
    QCoro::Task<WeekBrief> building = m_weekBuilder->build(QDateTime::currentDateTime());
    QCoro::connect(std::move(building), m_context.get(), [this, alive](const WeekBrief &brief) {
        if (!*alive || m_closing)
            return;
        // Shown empty or not: the user asked for it.
        if (!m_weekWindow)
            m_weekWindow = std::make_unique<WeekBriefWindow>();
        m_weekWindow->show(brief);
    });
}

QList<AreaNoticeRoute> LifeArea::noticeRoutes()
{
    return {AreaNoticeRoute{WeekBriefCheck::kPrompt.text(), [this] { showWeekBrief(); }}};
}

} // namespace mivel
