#pragma once

// What the root's wiring files share: the areas and services they wire, the helpers the wiring of
// more than one area uses, and what the wiring of one area hands to the wiring of a later one
// while the root makes them (RootAreas::Building).

#include "shell/rootareas.h"

#include "home/views/modesrow.h"
#include "intake/cleandesk/cleandeskcard.h"
#include "routines/mode.h"
#include "routines/modestore.h"
#include "signals/signalmarks.h"
#include "agent/panel/quickcommand.h"
#include "agent/chat/cardkinds.h"
#include "agent/chat/cardopener.h"
#include "agent/chats/chatswindow.h"
#include "agent/engines/enginesettings.h"
#include "agent/qml/cardviews.h"
#include "agent/tools/toolcatalogue.h"
#include "routines/automationtools.h"
#include "routines/qml/automationlist.h"
#include "routines/qml/routineviews.h"
#include "agent/tools/toolregistry.h"
#include "app/log.h"
#include "backup/backupstore.h"
#include "apps/mailtools.h"
#include "apps/readfile.h"
#include "memory/insights/insightformat.h"
#include "memory/browsercapture.h"
#include "memory/desktopapps.h"
#include "memory/memoryfilters.h"
#include "memory/memorystore.h"
#include "money/ratescache.h"
#include "money/subscriptiontools.h"
#include "mail/understanding/mailreadings.h"
#include "platform/networkmanagerwifiinfo.h"
#include "platform/portalfilepicker.h"
#include "platform/tesseracttextrecognizer.h"
#include "money/subscription.h"
#include "shell/desktopservices.h"
#include "shell/backuparea.h"
#include "shell/appsarea.h"
#include "app/clocktext.h"
#include "shell/computerarea.h"
#include "shell/conversationarea.h"
#include "shell/dashboardarea.h"
#include "shell/documentsarea.h"
#include "paperwork/documentnotices.h"
#include "proactive/notices.h"
#include "proactive/notifier.h"
#include "shell/dashboardbills.h"
#include "shell/filesarea.h"
#include "healthstore/healthinsights.h"
#include "shell/healtharea.h"
#include "signin/wearablesignins.h"
#include "healthcoach/readiness.h"
#include "healthstore/healthstore.h"
#include "healthstore/liferecordfeed.h"
#include "trips/airports.h"
#include "app/location.h"
#include "platform/geocluelocationsource.h"
#include "day/rhythm.h"
#include "wearables/latesthealth.h"
#include "healthtools/healthtools.h"
#include "shell/homearea.h"
#include "shell/intakearea.h"
#include "shell/phonearea.h"
#include "dashboard/dashboardmodel.h"
#include "dashboard/dashboardwindow.h"
#include "proactive/proactivesettings.h"
#include "trips/tripprep.h"
#include "money/lockedfiles.h"
#include "agent/chat/activitylog.h"
#include "agent/chat/cardopener.h"
#include "shell/launchmemory.h"
#include "shell/lifearea.h"
#include "life/weekbrief/weekbriefcheck.h"
#include "life/page/qml/housebillsqml.h"
#include "life/page/qml/lifepageviews.h"
#include "agent/sidechat/sidechat.h"
#include "shell/mailarea.h"
#include "mail/views/localmailsection.h"
#include "shell/monitorarea.h"
#include "shell/mcparea.h"
#include "shell/memoryarea.h"
#include "mail/localmail.h"
#include "memory/insights/timelimit.h"
#include "trips/tripsignalmarks.h"
#include "shell/memorytabparts.h"
#include "shell/moneyarea.h"
#include "money/moneytools.h"
#include "shell/onboardingarea.h"
#include "shell/paperworkarea.h"
#include "shell/tripsarea.h"
#include "shell/promisesarea.h"
#include "shell/dayarea.h"
#include "overview/overviewfeed.h"
#include "overview/qml/overviewviews.h"
#include "overview/monthreviewwindow.h"
#include "healthcoach/weightgoal.h"
#include "healthui/healthuiviews.h"
#include "shell/morningarea.h"
#include "money/subscriptionfinder.h"
#include "morning/yourday.h"
#include "morning/qml/morningviews.h"
#include "food/mealstore.h"
#include "morning/morningstores.h"
#include "apps/calendaralarms.h"
#include "morning/taskcompletion.h"
#include "app/calendarfolders.h"
#include "healthcoach/estimates.h"
#include "day/winddown.h"
#include "day/dayplan.h"
#include "day/daystats.h"
#include "brief/signalpromisemarks.h"
#include "day/briefcard.h"
#include "memory/insights/projectkey.h"
#include "memory/tools/timeline.h"
#include "trips/triptexts.h"
#include "voice/speaker.h"
#include "brief/briefevent.h"
#include "trips/briefweather.h"
#include "ui/desktopopener.h"
#include "platform/foldershower.h"
#include "platform/terminallauncher.h"
#include "agent/engines/claudecodeengine.h"
#include "trips/tripstore.h"
#include "proactive/distractions.h"
#include "promises/promisemarks.h"
#include "promises/promisesource.h"
#include "mail/understanding/understandingstatus.h"
#include "life/homeaddress.h"
#include "paperwork/order.h"
#include "paperwork/billsection.h"
#include "money/moneystore.h"
#include "app/environment.h"
#include <QDesktopServices>
#include <QUrlQuery>
#include <QFileInfo>
#include "paperwork/ordernotices.h"
#include "paperwork/ordersection.h"
#include "paperwork/looseendsview.h"
#include "mail/maillinks.h"
#include "platform/xdgmailclient.h"
#include "paperwork/qml/paperworkviews.h"
#include "proactive/notices.h"
#include "money/bills.h"
#include "money/mailexpenses.h"
#include "money/moneytext.h"
#include "money/moneywatch.h"
#include "shell/proactivearea.h"
#include "platform/desktopidletime.h"
#include "platform/logindsessionwatch.h"
#include "platform/screenlock.h"
#include "platform/linuxcontextevents.h"
#include "routines/routineturn.h"
#include "proactive/habits.h"
#include "proactive/planclashes.h"
#include "proactive/presence.h"
#include "routines/mode.h"
#include "routines/routinestore.h"
#include "brief/anticipations.h"
#include "life/lifefeature.h"
#include "money/billnotices.h"
#include "money/billtools.h"
#include "app/environment.h"
#include "shell/settingsarea.h"
#include "shell/updatesarea.h"
#include "shell/voicearea.h"
#include "shell/workarea.h"
#include "shell/workpalette.h"
#include "shell/trackercall.h"
#include "work/githubaccess.h"
#include "work/trackerissues.h"
#include "agent/engines/runhandle.h"
#include "mcp/connectionsactions.h"
#include "mcp/remoteservices.h"
#include "mcp/remotetools.h"
#include "mcp/signinstore.h"
#include <QTimer>
#include "monitor/codingagentmonitor.h"
#include "monitor/devservers.h"
#include "monitor/macmonitor.h"
#include "shell/meetingmemory.h"
#include "voice/meetingnotes.h"
#include "voice/dictation.h"
#include "voice/speaker.h"
#include "mail/maillister.h"
#include "mail/understanding/mailunderstander.h"
#include "mail/views/updatecontrol.h"
#include "mail/skiplists.h"
#include "mcp/aiconnections.h"
#include "mcp/dialogapprovals.h"
#include "mcp/notificationapprovals.h"
#include "mcp/unixsocket.h"
#include <algorithm>
#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <QDBusConnection>
#include <QPointer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <QStandardPaths>

namespace mivel {

// The user's modes that work the home, read from the one mode store.
class HomeModes final : public ModeSource
{
public:
    explicit HomeModes(ModeStore &store);
    [[nodiscard]] QList<HomeMode> homeModes() const override;

private:
    ModeStore &m_store;
};

namespace rootwiring {

// The modes that have a step working the home (a home tool), for the home page's row.
bool worksTheHome(const Mode &mode);

// Runs a mode from the home page; what couldn't be done, in words, or none.
QCoro::Task<std::optional<QString>> runHomeMode(ModeStore &store, QUuid id);

// What the scheduler tells of the morning area's brief as of `now` (the evening's when asked);
// none when the area went while it was built.
QCoro::Task<std::optional<Proactive::DayBrief>> toldBrief(MorningArea *area, SettingsStore *settings, QDateTime now,
                                                          bool evening);

// The app in front for the app automations: its process and when that started.
QCoro::Task<std::optional<RoutineScheduler::FrontProcess>> frontProcess(QPointer<FrontAppReader> reader);

// The address of the Chromium tab in front, asked through the browser's debug port: the one its
// profile names, as the screen memory finds it, else the one in the settings.
QCoro::Task<std::optional<QUrl>> frontBrowserPage(QPointer<FrontAppReader> reader, SettingsStore *settings,
                                                  std::shared_ptr<std::unique_ptr<ChromiumDevToolsPages>> pages);

// The page the browser in front shows, for a sign-in waiting for its redirect: only a Chromium
// browser serving its debug port can tell it; none otherwise.
std::function<QCoro::Task<std::optional<QUrl>>()> signInBrowserPage(FrontAppReader *front, SettingsStore *settings);

// The dashboard pass's pull of the latest health: the six seconds its pages hold for it at most.
QCoro::Task<void> pullLatestHealth(QPointer<wearables::LatestHealth> latest, bool force,
                                   std::chrono::milliseconds budget = std::chrono::seconds(6));

// One pass of the subscription finder for the morning window's button; a pass under way is that
// pass.
// One run of the subscription finder and what it found, in words.
QCoro::Task<QString> findSubscriptionsNow(SubscriptionFinder *finder);

// The morning brief's unread mail: the unread mails of the last two days in the local mail
// store, the newest three by sender and subject; only while the user agreed that Mivel reads
// their mail, and none when the store doesn't answer within six seconds.
QCoro::Task<std::optional<morning::MailPart>> unreadMailPart(MailArea *mail, QDateTime now);

// The brief's day of work from the screen memory, read on a worker: the day before in a morning
// brief made before noon, else the day so far; none with a minute or less of activity.
QCoro::Task<std::optional<day::DayStats>> dayWorkPart(MemoryArea *memory, QDateTime now, bool evening);

// Brings the desktop's mail client up (the morning window's mail card).
QCoro::Task<void> openMailClient(std::shared_ptr<XdgMailClient> client);

// A brief for the morning window with the week's sure trips beside it (the unsure ones, in the
// morning, as its questions), what the stores add (the readiness, the food), the money part read
// on its reader's worker, the unread mail and the day's work.
QCoro::Task<morning::MorningBrief> withTrips(QCoro::Task<brief::Brief> building,
                                             std::function<QCoro::Task<QList<Trip>>(QDateTime)> trips, QDateTime now,
                                             std::function<void(morning::MorningBrief &, QDateTime)> stores = {},
                                             std::shared_ptr<morning::MoneyReader> money = {}, bool evening = false,
                                             MailArea *mail = nullptr, MemoryArea *memory = nullptr);

// The automations page's Undo: what didn't go back, in words, or none.
QCoro::Task<std::optional<QString>> undoJournalEntry(Undoer *undoer, QUuid entry);

// A mode started from the panel's buttons runs as a turn of the panel's chat, its approvals and
// done card there; while that chat is answering (or before the panel is made) it runs on its own
// and says how it went in a notice.
void runModeFromPanel(ConversationArea *talk, ProactiveArea *proactive, QUuid id, const QString &origin);

// What opening a renewal or upkeep notice asks: fixed requests by kind; a renewal names the
// document's kind and the expiry line the app wrote, never the document's title or a file's name.
std::optional<NoticePrompt> paperworkPrompt(const PaperworkNotice &notice);

// What opening a trip reminder asks the assistant: a fixed request per kind around the trip's
// phrase, which the app forms itself (a flight number, the airport table's city, a date or a
// country's name; never the trip's mail text, which stays in the notice's body).
std::optional<NoticePrompt> tripReminderPrompt(const TripAutopilot::Reminder &r);

Notice tripReminderNotice(const TripAutopilot::Reminder &r);

QList<TravelDocument> travelDocuments(QList<LifeDocument> documents);

NoticeQueue paperworkNoticeQueue(Notices &notices);

// The first-run window's look at the user's mail: the accounts of the mail store and the
// desktop, and the readable ones named the way the Mail tab names them.
QCoro::Task<std::optional<OnboardingModel::MailFound>> lookForMail(MailLister *lister, SettingsStore *settings);

// How much the subscriptions' services were used: the screen memory's sessions of the last 62
// days; none while the memory isn't open or can't be read.
QCoro::Task<std::optional<UsageMap>> screenUsage(MemoryArea *memory, QDateTime now);

// The last `minutes` of the screen memory as the standing instructions' lines; none while the
// memory is paused, isn't open or can't be read.
QCoro::Task<std::optional<QString>> recentMemoryActivity(MemoryArea *memory, QDateTime now);
// The habits the proactive area spots, as the empty panel's suggestion reads them (most days
// first, the suggested time as the desktop's clock shows it); none once the habits are gone.
QCoro::Task<QList<HabitSuggestionInput>> habitSuggestionInputs(QPointer<Habits> habits);

// The screen memory's sessions overlapping [from, to], for the focus nudge; none while the
// memory isn't open or can't be read.
QCoro::Task<std::optional<QList<Proactive::ScreenSession>>> recentScreenSessions(MemoryArea *memory, QDateTime from,
                                                                                 QDateTime to);

// The day's time at the computer for the recap: the active seconds of its blocks (gaps of 90 s,
// blocks of 10 s at least) and the first project's name; none while the memory can't say.
QCoro::Task<std::optional<Proactive::DayRecap>> dayRecap(MemoryArea *memory, QDateTime from, QDateTime to);

// The screen memory's uses overlapping [from, to], for the habits; none while the memory isn't
// open or can't be read.
QCoro::Task<std::optional<QList<HabitUse>>> habitUses(MemoryArea *memory, QDateTime from, QDateTime to);

// Today's planned blocks that clash, read from the calendar off the main thread.
QCoro::Task<QList<PlanClash>> calendarClashes(std::shared_ptr<const EventSource> calendar, QDateTime now);

// Opens a bill's stored copy in its application: only a regular file inside the data folder
// (a path read from mail could name a script or a launcher elsewhere).
void openDataFile(const QString &path);

// The ledger's view of the orders: what it records spending for.
QList<LedgerOrder> ledgerOrders(const Orders &orders);

// The money flags' view of the orders: an order sent back or cancelled waits for its refund.
QList<MoneyWatch::OrderState> orderStates(const Orders &orders);

// The loose-end tool's bills: unpaid, due from the start of today to three days on.
QList<QJsonObject> billsDueSoonRows(const Bills &bills, const QString &homeCurrency, const QDateTime &now);

// An order notice as the proactive queue keeps it; its prompt is one of the two fixed requests.
Notice orderNotice(const OrderNotice &n);

// The events of every calendar overlapping [from, to], read off the main thread; none without
// calendar folders.
QCoro::Task<std::optional<QList<CalendarEvent>>> calendarEvents(std::shared_ptr<const EventSource> calendar,
                                                                QDateTime from, QDateTime to);

// A bill's notice as the notice queue takes it.
Notice queueNotice(const BillNotice &bill);

// An outside app's question through the notifier, with the buttons outside apps are shown; no
// once the notifier has gone.
QCoro::Task<bool> askThroughNotifier(QPointer<Notifier> notifier, QString title, QString body,
                                     std::chrono::seconds timeout);

// The promises found since a time that the finder is sure of (the maybes have rows of their own);
// the finding keeps the finder while it runs.
std::function<QCoro::Task<QList<brief::Promise>>(QDateTime)> surePromises(std::shared_ptr<promises::FoundPromises> found);

// The unsure promises found since a time, as questions, followed by `others`; the promises asked
// are recorded as shown at `now` (the confidence bar counts what was shown). The frame keeps the
// finder while it runs; `marks` lives as long as the program.
QCoro::Task<QList<Maybe>> unsureFindings(std::shared_ptr<promises::FoundPromises> found, SignalMarks *marks,
                                         QDateTime since, QDateTime now, QList<Maybe> others);

using RemoteOf = std::function<std::shared_ptr<RemoteServices>()>;

QCoro::Task<std::expected<void, QString>> connectRemote(RemoteOf remoteOf, QString id);

QCoro::Task<> disconnectRemote(RemoteOf remoteOf, QString id);

// The Connectors part's services over the app's remote services, as the connections settings
// use them: the catalogue with the user's addresses, the saved sign-ins, and `ConnectionsActions`
// connect (its failure's words) and disconnect; the part follows the sign-in store. `remote` is
// asked at each use (none yet: the built-in catalogue, nothing saved, nothing to connect with).
work::WorkPage::Connectors remoteConnectors(RemoteOf remote);

// The signal marks as the brief's promises are settled in them, keyed by the promise's text and
// whom it is to.
std::shared_ptr<brief::SignalPromiseMarks> signalPromiseMarks(SignalMarks &marks);

// Another pass of the dashboard's model, when the dashboard has been made.
void reloadDashboard(DashboardArea *dashboard);

// Another pass of the dashboard's model, when its window is showing.
void reloadShownDashboard(DashboardArea *dashboard);

// `request` asked in a fresh conversation of the side chat over the dashboard, from `section`.
void askInFreshSideChat(DashboardArea *dashboard, DashboardSection section, const QString &request);

} // namespace rootwiring

// What the wiring of an area hands to the wiring of the areas made after it.
struct RootAreas::Building {
    MentionCatalogue *mentions = nullptr;
    ChatArchive *chats = nullptr;
    CardOpener *opener = nullptr;
    // The apps area's calendar, read by the proactive checks and the day's plan.
    std::shared_ptr<const EventSource> calendar;
    // read_file's picture reader, for the mail, the documents, the phone and the file intake.
    std::shared_ptr<TextRecognizer> recognizer;
    // Made with the mail, wired by the morning window and the life page, added to the list after them.
    std::unique_ptr<DocumentsArea> documents;
    MailLister *lister = nullptr;
    // The phone's today view's reach of the overview's stores, handed in once the overview is made.
    std::shared_ptr<std::optional<overview::StoreReach>> phoneOverview;
};

} // namespace mivel
