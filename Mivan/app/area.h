#pragma once

// An area of the app as the composition root plugs it in: one small typed interface that
// answers what the area brings (its tools, its launch and service steps, the "mivel:" links it
// opens, its status-menu items, its card kinds, its settings tabs, the notices it opens) and
// hears what it needs of the shell. The root keeps one list of areas (`RootAreas`,
// shell/rootareas.h); everything else reaches an area through this interface. An area answers
// only what it has: every answer is empty unless overridden, and the shell shows nothing for
// what no area answers.
//
// Order of calls, all on the main thread:
//   addTools(catalogue)   every area, before the root builds the one tool registry
//   useRegistry(registry) every area, with that registry
//   useMailReadings(mail) every area but the mail area, once the list is made (the mail
//                         readings' routing: an area that keeps something read from mail
//                         registers its own handlers and file routes there)
//   cardKinds()           registered with the answers' card views before the first window
//   attach(shell)         when the application delegate is made
//   steps()               run in the launch (Launch) and at service start (Services…)
//   refreshes()           once all areas are made, for the proactive scheduler's minute
//   menuItems(), routes(), noticeRoutes(), busy()   asked whenever the shell needs them
//   settingsTabs(), dashboardPages()  asked when the settings or dashboard window is made
//   shutDown()            at the application's aboutToQuit

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <chrono>
#include <functional>

class QObject;
class QQmlEngine;

namespace mivel {

class MailReadings;
class ToolCatalogue;
class ToolRegistry;

// A step an area adds to the launch. Launch steps run after the panel and status item exist,
// in the order of the area list; service steps run when the services start (a test run stops
// before the first NotInTestRun step).
struct AreaStep {
    enum class When { Launch, Services, ServicesNotInTestRun };
    QString name;
    When when = When::Services;
    std::function<void()> run;
};

// A background refresh of the area's stores that the proactive scheduler starts on its minute's
// check, so they stay fresh while the user works: started at most once per `every` (the last
// start kept under the settings key `stampKey` when given, so the gap holds across restarts,
// else in memory), never beside a run of its own that is still under way, also past `timeOut`
// (a late run is logged once and waited for; each run ends its own outside calls within its
// time-out). `step` places it
// in the minute's check (mail understanding 1, subscriptions 3, the life features 16). While
// `heldBack` says so, it isn't started and its last start stays as it was, so it runs on the
// first check after the hold ends.
struct AreaRefresh {
    QString name;
    int step = 0;
    std::chrono::seconds every{0};
    QString stampKey;
    std::chrono::seconds timeOut{3600};
    std::function<QCoro::Task<void>(QDateTime now)> run;
    std::function<bool()> heldBack; // none: never held
};

// A "mivel://<host>…" link the area opens.
struct AreaRoute {
    QString host;
    std::function<void(const QUrl &url)> open;
};

// A status-menu item. Top items stand where their place says; an area's Own items make a group
// of their own below the memory's.
struct AreaMenuItem {
    enum class Group { Top, Own };
    // The order of the Top items. Those up to `Update` follow "Open Mivel"; `Memory` and
    // `Settings` make the block after the first separator.
    enum class Place { Day, Chats, Dashboard, Health, Money, Phone, Voice, Snap, MeetingNotes, Update, Other, Memory, Settings };
    QString title;
    std::function<void()> run; // none: shown disabled
    Group group = Group::Top;
    bool checkable = false;
    bool checked = false;
    QKeySequence shortcut;
    Place place = Place::Other;
};

// A kind of result card the area draws in answers: the kind id a chat item carries, the QML
// view of its full form, the set-up an engine needs before it can load that view, and
// optionally its one-line summary ({"symbol", "title", "detail"} from the item's value; none:
// the saved note's). Kinds no area registers are drawn as their summary.
struct AreaCardKind {
    QString kind;
    QUrl view;
    std::function<void(QQmlEngine &engine)> prepareEngine;
    std::function<QVariantMap(const QVariant &value)> summary;
};

// A page the area adds to the settings window ("mivel://settings?tab=<id>").
// The page is loaded into the window's engine (after `prepareEngine`, when set) with the
// properties `properties` makes, whose objects `owner` (the window's) owns.
struct AreaSettingsTab {
    QString id;
    QString title;
    QUrl page;
    std::function<QVariantMap(QObject *owner)> properties;
    std::function<void(QQmlEngine &engine)> prepareEngine;
};

// A place of a dashboard page the jump palette offers ("Sleep and heart" on the health page):
// choosing it shows the page with `focus` as its focus key.
struct AreaDashboardPlace {
    QString title;
    QString detail;
    QString symbol;
    QString focus;
};

// A page the area adds to the dashboard window under one of its sections ("today", "health",
// "work", "life", "trips", "mac", "home"; one page per section, the first area to register
// one keeps it). The page is loaded into the window's engine (after `prepareEngine`, when set)
// with the properties `properties` makes, whose objects `owner` (the window's) owns; the
// window also sets the page's `focusKey` (a text property of the page's root item; `focus` is
// Qt Quick's own) when it is shown with a focus key. `reload`
// (when set) is the page's share of the dashboard's load pass, run on the main thread and
// kept short (long work goes to a worker); `badge` (when set) is the count the section's tab
// shows, read after each pass (0: none). `places` are the page's entries in the jump palette.
struct AreaDashboardPage {
    QString section;
    QUrl page;
    std::function<QVariantMap(QObject *owner)> properties;
    std::function<void(QQmlEngine &engine)> prepareEngine;
    std::function<void()> reload;
    std::function<int()> badge;
    QList<AreaDashboardPlace> places;
    // Whether the page's reload still reads its data (none: it reads nothing later); the
    // dashboard's "Updated" waits for it.
    std::function<bool()> reloading;
};

// A notice prompt the area opens itself ("mivel:<something>") rather than the panel sending it
// as a request.
struct AreaNoticeRoute {
    QString prompt;
    std::function<void()> open;
    // Instead of `open`: the request the panel's conversation then sends, which the area forms
    // when the notice is opened (from what it reads then, never from the notice's own text).
    std::function<QCoro::Task<QString>()> request;
};

// What an area reaches of the shell once it is attached.
class AreaShell
{
public:
    virtual ~AreaShell() = default;
    virtual void showPanel() = 0;
    [[nodiscard]] virtual bool panelVisible() const = 0;
    // Calls `shown` (while `receiver` lives) each time the panel comes on screen.
    virtual void whenPanelShown(QObject *receiver, std::function<void()> shown) = 0;
    // The app's own links, as a second start would open them.
    virtual void openUrl(const QUrl &url) = 0;
    // The status menu and the icon are read again (an area's state changed).
    virtual void statusChanged() = 0;
    // Some work that an update must not interrupt is running.
    [[nodiscard]] virtual bool isBusy() const = 0;
    // The process's arguments, argument 0 included.
    [[nodiscard]] virtual QStringList arguments() const = 0;
    [[nodiscard]] virtual bool testRun() const = 0;
    virtual void quitApp() = 0;
};

class Area
{
public:
    virtual ~Area() = default;

    // The area's name, unique in the root's list ("memory", "updates").
    [[nodiscard]] virtual QString name() const = 0;

    virtual void addTools(ToolCatalogue &catalogue) { (void)catalogue; }
    virtual void useRegistry(const ToolRegistry &registry) { (void)registry; }
    // The mail area's routing of readings (mail/understanding/mailreadings.h); it outlives
    // the area's use of it.
    virtual void useMailReadings(MailReadings &mail) { (void)mail; }
    [[nodiscard]] virtual QList<AreaCardKind> cardKinds() const { return {}; }
    virtual void attach(AreaShell &shell) { (void)shell; }

    [[nodiscard]] virtual QList<AreaStep> steps() { return {}; }
    [[nodiscard]] virtual QList<AreaRefresh> refreshes() { return {}; }
    [[nodiscard]] virtual QList<AreaRoute> routes() { return {}; }
    [[nodiscard]] virtual QList<AreaMenuItem> menuItems() const { return {}; }
    [[nodiscard]] virtual QList<AreaSettingsTab> settingsTabs() const { return {}; }
    [[nodiscard]] virtual QList<AreaDashboardPage> dashboardPages() const { return {}; }
    [[nodiscard]] virtual QList<AreaNoticeRoute> noticeRoutes() { return {}; }
    // Work of this area that an update must not interrupt is running.
    [[nodiscard]] virtual bool busy() const { return false; }
    virtual void shutDown() {}
};

} // namespace mivel
