#pragma once

// The life page as an area of the root: its dashboard page "life" (the part bar over money,
// payments, subscriptions and bills, with the money watch's cards), its settings tab, the link
// "mivel://money" (the dashboard's life page on its money part), the life sweep (a refresh on
// the proactive scheduler's minute) and the life tools. It works on the money area's stores, which the root hands over; it
// includes no other area's headers.

#include "app/area.h"
#include "brief/promiselist.h"
#include "life/lifedrops.h"
#include "life/weekbrief/leaveby.h"
#include "life/lifesweep.h"
#include "life/weekbrief/weekbrief.h"

#include <QFuture>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

namespace mivel {

class Bills;
class SessionWatch;
struct BillExpense;
class FilePicker;
class HomeAddressStore;
class HouseBillsModel;
class LifeBento;
class LifeModel;
class LifePageActions;
class LifePartMenu;
class LifePageParts;
class LifeSettings;
class LifeSweep;
class LeaveByGeocoder;
class LeaveBySettings;
class RoutePlanner;
class WeekBriefCheck;
class WeekBriefWindow;
class LockedFiles;
class MoneyStore;
class MoneyWatchActions;
class RateSource;
class SettingsStore;
class Subscriptions;
class UndoJournal;

namespace MoneyWatch {
class Stores;
struct OrderState;
}

class LifeArea final : public Area
{
public:
    // The money area's parts the life page reads and changes; each outlives the area.
    struct MoneyParts {
        MoneyStore &ledger;
        Bills &bills;
        MoneyWatch::Stores &watch;
        Subscriptions &subscriptions;
        LockedFiles &locked;
        RateSource *rates = nullptr;
        // Registers a listener for the changes the money tools make (bills, subscriptions, an
        // import): the page reloads. None: nothing is heard.
        std::function<void(std::function<void()> listener)> listenToTools;
        // The days each subscription has gone unused, for the subscription cards; none: no card
        // says a service is unused.
        std::function<QHash<QUuid, int>(const std::vector<Subscription> &subscriptions, const QDateTime &now)> unusedDays;
    };

    LifeArea(SettingsStore &settings, UndoJournal &journal, MoneyParts money);
    ~LifeArea() override;

    [[nodiscard]] QString name() const override { return QStringLiteral("life"); }
    void addTools(ToolCatalogue &catalogue) override;
    void useRegistry(const ToolRegistry &registry) override;
    void attach(AreaShell &shell) override;
    // The life sweep, on the proactive scheduler's minute.
    [[nodiscard]] QList<AreaRefresh> refreshes() override;
    static constexpr std::chrono::seconds kSweepTimeOut{900};
    [[nodiscard]] QList<AreaRoute> routes() override;
    [[nodiscard]] QList<AreaSettingsTab> settingsTabs() const override;
    [[nodiscard]] QList<AreaDashboardPage> dashboardPages() const override;
    // "Money & Documents" in the status menu: the dashboard's life page.
    [[nodiscard]] QList<AreaMenuItem> menuItems() const override;
    // "mivel:week-brief": a fresh brief in the week window.
    [[nodiscard]] QList<AreaNoticeRoute> noticeRoutes() override;
    void shutDown() override;

    // What the week brief, its weekly offer and the leave notices need beyond the money area's
    // stores (the root's: the other areas' stores, the notice queue and the proactive settings).
    struct WeekBriefParts {
        std::function<QCoro::Task<QList<Trip>>(QDateTime now)> trips;
        Orders *orders = nullptr;
        DocumentStore *documents = nullptr;
        UpkeepStore *upkeep = nullptr;
        std::function<health::HealthStore *()> health;
        std::function<const health::Appointments *()> appointments;
        LooseEndStore *looseEnds = nullptr;
        std::function<bool(const Notice &notice, const QDateTime &now)> post;
        std::function<void(const QDateTime &now)> deliver;
        std::function<QString()> briefMode;
        std::function<int()> briefHour;
        std::function<bool()> screenLocked;
        // none: the area's own, the quickest road route over the user's routing data
        // (RoutinoRoutePlanner, "life.routingFolder") from the home address as "lat,lon" or as
        // the geocoder of "life.geocoder" finds it
        DriveTime driveTime;
    };
    void useWeekBrief(WeekBriefParts parts);
    // Builds the brief for now and opens it in the week window.
    void showWeekBrief();
    [[nodiscard]] WeekBriefBuilder &weekBrief() { return *m_weekBuilder; }
    [[nodiscard]] LeaveBy &leaveBy() { return *m_leaveBy; }
    // For the trip views, safe to call once the area is gone (then none): a flight's leave time
    // (asking for the drive within its window, LeaveBy::leaveByTime) and its kept driving seconds.
    [[nodiscard]] std::function<QCoro::Task<std::optional<QDateTime>>(Trip trip, QDateTime now)> leaveTimes();
    [[nodiscard]] std::function<std::optional<double>(const QString &tripId)> keptDrives();

    // The chat the drops hand files Mivel couldn't read to (the root's side chat).
    void useChat(HandOverChat chat);
    // Dropped files that aren't statements go through the file intake's router.
    void useFileRouter(std::function<QCoro::Task<FileRouteOutcome>(QString path)> route);
    // The mail routing's re-apply of recent readings, for the sweep.
    void useMailReapply(std::function<QCoro::Task<void>(QDateTime now)> reapply);
    // The sweep's life record step: the travel days of the trips that have left, the weather.
    void useLifeRecord(std::function<QCoro::Task<void>(QDateTime now)> record);
    // What the open bills have to say after each sweep (the root's: the bills' notices into the
    // notice queue), given the ledger's payments.
    void useBillNotices(std::function<void(QDateTime now, const std::vector<BillExpense> &payments)> tell);
    // After each sweep, while money alerts are on: the money flags' notices at `now` (a charge
    // twice, a first large payment, a refund still missing), worked out off the main thread.
    void useFlagNotices(std::function<void(QDateTime now, const QList<MoneyWatch::FlagNotice> &notices)> tell);
    // The desktop's file chooser for "Add statement" (none: the page's own dialog).
    void useFilePicker(std::shared_ptr<FilePicker> picker);
    // The orders list changed: the page reloads its model.
    void ordersChanged();
    // The confirmed orders as the money flags read them (an order sent back or cancelled with no
    // money back yet is flagged on the page); set before the first reload, read on the model's
    // worker. None: no refund is looked for.
    void useOrders(std::function<QList<MoneyWatch::OrderState>()> orders);
    // A part of the page another area draws (orders, bills): its section model, the view that
    // draws it (loaded with the property "section"), the engine's set-up and the model's reload.
    struct PaperworkPart {
        QObject *section = nullptr;
        QUrl view;
        std::function<void(QQmlEngine &engine)> prepareEngine;
        std::function<void()> reload;
    };
    void useOrdersPart(PaperworkPart part);
    void useBillsPart(PaperworkPart part);
    // The user's home address ("home.json"), made on first use.
    [[nodiscard]] HomeAddressStore &homeAddress();
    // The Documents part of the page, brought by the area that keeps documents: its view (a root
    // item with a `parts` property), the objects it is given (made with the page's owner), the
    // set-up its engine needs and its share of the page's reload.
    struct RecordsPart {
        QUrl view;
        std::function<QVariantMap(QObject *owner)> properties;
        std::function<void(QQmlEngine &engine)> prepareEngine;
        std::function<void()> reload;
    };
    void useRecordsPart(RecordsPart part);
    // The dashboard's promises (through the root): the Money part lists the life ones as
    // "Promises". Without them the part has no such list.
    void usePromises(brief::PromiseFeed feed) { m_promises = std::move(feed); }

    [[nodiscard]] LifeModel &model() { return *m_model; }
    [[nodiscard]] LifeSettings &lifeSettings() { return *m_lifeSettings; }
    [[nodiscard]] LifeDrops &drops() { return *m_drops; }
    // The house-bills card's model, for the home page that places the card.
    [[nodiscard]] HouseBillsModel &houseBills();

private:
    QCoro::Task<void> sweepOnce();
    void showLife(const QString &focus);
    bool m_closing = false;
    // The page's bento, money watch actions and house-bills card, made the first time the page
    // or the card asks (on the main thread).
    LifePageParts &parts();
    // The section bar's menu of the page's parts (none before the page's actions are made).
    LifePartMenu *partMenu();

    SettingsStore &m_settings;
    UndoJournal &m_journal;
    MoneyParts m_money;
    AreaShell *m_shell = nullptr;
    RecordsPart m_records;
    std::unique_ptr<LifeSettings> m_lifeSettings;
    std::unique_ptr<LifeModel> m_model;
    std::unique_ptr<LifeDrops> m_drops;
    std::unique_ptr<LifeSweep> m_sweep;
    std::unique_ptr<LifePageParts> m_parts;
    // A wake from sleep or a new zone: the bento builds the day it is now.
    std::unique_ptr<SessionWatch> m_session;
    std::shared_ptr<FilePicker> m_picker;
    std::unique_ptr<LifePageActions> m_page;
    // The section bar's menu of the page's parts, made with the page's actions.
    std::unique_ptr<LifePartMenu> m_menu;
    std::shared_ptr<LifeDropServices> m_dropServices;
    std::function<QCoro::Task<FileRouteOutcome>(QString path)> m_routeFile;
    std::unique_ptr<HandOverChat> m_chat;
    std::unique_ptr<HomeAddressStore> m_home;
    PaperworkPart m_orders;
    PaperworkPart m_bills;
    brief::PromiseFeed m_promises;
    std::function<QList<MoneyWatch::OrderState>()> m_orderStates;
    WeekBriefParts m_week;
    std::unique_ptr<WeekBriefBuilder> m_weekBuilder;
    std::unique_ptr<WeekBriefCheck> m_weekCheck;
    std::unique_ptr<WeekBriefWindow> m_weekWindow;
    std::unique_ptr<LeaveBy> m_leaveBy;
    std::shared_ptr<RoutePlanner> m_routes;       // the leave-by drives' planner
    std::shared_ptr<LeaveByGeocoder> m_geocoder;  // the home address's geocoder, when one is set
    std::unique_ptr<LeaveBySettings> m_leaveSettings; // the tab's routing folder and geocoder
    std::unique_ptr<QObject> m_context; // the week window's builds report here
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QFuture<QList<MoneyWatch::FlagNotice>> m_flagWork; // the flags of the last sweep, worked out
};

} // namespace mivel
