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

QCoro::Task<std::expected<QString, work::TrackerIssues::Failure>> callTracker(std::weak_ptr<RemoteTools> tools,
                                                                              std::chrono::milliseconds timeout)
{
    const std::shared_ptr<RemoteTools> held = tools.lock();
    const std::shared_ptr<RemoteMCP> client = held ? held->client(QString::fromLatin1("linear")) : nullptr;
    if (!client)
        co_return std::unexpected(work::TrackerIssues::Failure::NotConnected);
    const std::shared_ptr<RunHandle> stop = RunHandle::make();
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [stop] { stop->cancel(); });
    limit.start(timeout);
    QJsonObject arguments;
    arguments.insert(QLatin1String("limit"), 25);
    const auto output = co_await client->callTool(QString::fromLatin1("list_my_issues"), std::move(arguments), stop);
    // The tool's own error ("not signed in", "rate limited") is a failed call, never "no issues".
    if (!output || output->isError)
        co_return std::unexpected(work::TrackerIssues::Failure::Failed);
    co_return output->text;
}

namespace {

// The modes that have a step working the home (a home tool), for the home page's row.
bool worksTheHome(const Mode &mode)
{
    return std::any_of(mode.steps.begin(), mode.steps.end(),
                       [](const ModeStep &step) { return step.tool.startsWith(QLatin1String("home_")); });
}

// Runs a mode from the home page; what couldn't be done, in words, or none.
QCoro::Task<std::optional<QString>> runHomeMode(ModeStore &store, QUuid id)
{
    const ModeOutcome outcome = co_await store.run(id, QStringLiteral("Home"));
    if (outcome.failed.isEmpty() && outcome.mode.id == id)
        co_return std::nullopt;
    co_return outcome.mode.id == id ? outcomeSummary(outcome) : QStringLiteral("That mode is no longer kept.");
}

// What the scheduler tells of the morning area's brief as of `now` (the evening's when asked);
// none when the area went while it was built.
QCoro::Task<std::optional<Proactive::DayBrief>> toldBrief(MorningArea *area, SettingsStore *settings, QDateTime now,
                                                          bool evening)
{
    QCoro::Task<std::optional<MorningArea::Scheduled>> building = MorningArea::scheduledBrief(area, settings, now, evening);
    const std::optional<MorningArea::Scheduled> scheduled = co_await std::move(building);
    if (!scheduled)
        co_return std::nullopt;
    const morning::MorningBrief &day = scheduled->day;
    const TripClock clock = TripClock::desktop();
    Proactive::DayBrief told;
    told.greeting = day.brief.greeting;
    told.summary = morning::summary(day, now, clock);
    if (day.brief.evening) {
        told.bedtime = day.brief.evening->bedtime;
        told.hours = day.brief.evening->hours;
        told.bedtimeText = clockText(day.brief.evening->bedtime, clock);
    }
    told.show = scheduled->show;
    co_return told;
}

// The app in front for the app automations: its process and when that started.
QCoro::Task<std::optional<RoutineScheduler::FrontProcess>> frontProcess(QPointer<FrontAppReader> reader)
{
    if (!reader)
        co_return std::nullopt;
    QCoro::Task<std::optional<FrontApp>> capturing = reader->capture(FrontAppReader::FileSelection::Skip);
    const std::optional<FrontApp> app = co_await std::move(capturing);
    if (!app || app->pid <= 0)
        co_return std::nullopt;
    co_return RoutineScheduler::FrontProcess{app->desktopId, app->name, app->pid, processStarted(app->pid)};
}

// The address of the Chromium tab in front, asked through the browser's debug port: the one its
// profile names, as the screen memory finds it, else the one in the settings.
QCoro::Task<std::optional<QUrl>> frontBrowserPage(QPointer<FrontAppReader> reader, SettingsStore *settings,
                                                  std::shared_ptr<std::unique_ptr<ChromiumDevToolsPages>> pages)
{
    if (!reader)
        co_return std::nullopt;
    QCoro::Task<std::optional<FrontApp>> capturing = reader->capture(FrontAppReader::FileSelection::Skip);
    const std::optional<FrontApp> app = co_await std::move(capturing);
    if (!app || !desktopapps::chromiumBrowsers().contains(app->desktopId))
        co_return std::nullopt;
    if (!*pages)
        *pages = std::make_unique<ChromiumDevToolsPages>(
            [settings] { return int(settings->doubleValue(QLatin1String(ChromiumDevToolsPages::kPortKey))); },
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    QCoro::Task<BrowserPage> asking = (*pages)->page(app->desktopId, app->windowTitle.value_or(QString()));
    const BrowserPage page = co_await std::move(asking);
    if (!page.url)
        co_return std::nullopt;
    const QUrl url(*page.url);
    co_return url;
}

// The page the browser in front shows, for a sign-in waiting for its redirect: only a Chromium
// browser serving its debug port can tell it; none otherwise.
std::function<QCoro::Task<std::optional<QUrl>>()> signInBrowserPage(FrontAppReader *front, SettingsStore *settings)
{
    auto pages = std::make_shared<std::unique_ptr<ChromiumDevToolsPages>>();
    QPointer<FrontAppReader> reader(front);
    return [reader, settings, pages] { return frontBrowserPage(reader, settings, pages); };
}

// The dashboard pass's pull of the latest health: the six seconds its pages hold for it at most.
QCoro::Task<void> pullLatestHealth(QPointer<wearables::LatestHealth> latest, bool force,
                                   std::chrono::milliseconds budget = std::chrono::seconds(6))
{
    if (!latest)
        co_return;
    QCoro::Task<void> pulling = latest->pullAndWait(force, budget);
    co_await std::move(pulling);
}

// One pass of the subscription finder for the morning window's button; a pass under way is that
// pass.
// One run of the subscription finder and what it found, in words.
QCoro::Task<QString> findSubscriptionsNow(SubscriptionFinder *finder)
{
    if (finder->running())
        co_return QStringLiteral("Mivel is already looking for subscriptions.");
    auto finding = finder->run(QDateTime::currentDateTimeUtc());
    const FinderResult found = co_await std::move(finding);
    if (found.busy)
        co_return QStringLiteral("Mivel is already looking for subscriptions.");
    if (found.empty())
        co_return QStringLiteral("No new subscriptions in your mail or statements.");
    const auto counted = [](std::size_t n, const char *one, const char *many) {
        return QString::number(n) + u' ' + QLatin1String(n == 1 ? one : many);
    };
    QStringList parts;
    if (!found.added.empty())
        parts << counted(found.added.size(), "new subscription", "new subscriptions");
    if (!found.updated.empty())
        parts << counted(found.updated.size(), "updated", "updated");
    if (!found.toAsk.empty())
        parts << counted(found.toAsk.size(), "to check", "to check");
    co_return QStringLiteral("Found ") + parts.join(QStringLiteral(", ")) + QStringLiteral(" — on the Life page.");
}

// The morning brief's unread mail: the unread mails of the last two days in the local mail
// store, the newest three by sender and subject; only while the user agreed that Mivel reads
// their mail, and none when the store doesn't answer within six seconds.
QCoro::Task<std::optional<morning::MailPart>> unreadMailPart(MailArea *mail, QDateTime now)
{
    if (!mail || !mail->readingAllowed())
        co_return std::nullopt;
    MailFilter filter;
    filter.unreadOnly = true;
    auto searching = withinTimeLimit(mail->localMail().search(filter, 2, QStringLiteral("morning.unread"), now),
                                     std::chrono::seconds(6));
    const std::optional<std::expected<QList<MailHeader>, QString>> found = co_await std::move(searching);
    if (!found || !*found)
        co_return std::nullopt;
    morning::MailPart part;
    part.unread = int((*found)->size());
    for (const MailHeader &header : **found) {
        if (part.top.size() >= morning::kMailTop)
            break;
        part.top << morning::MailPart::Message{header.subject, header.sender};
    }
    co_return part;
}

// The brief's day of work from the screen memory, read on a worker: the day before in a morning
// brief made before noon, else the day so far; none with a minute or less of activity.
QCoro::Task<std::optional<day::DayStats>> dayWorkPart(MemoryArea *memory, QDateTime now, bool evening)
{
    MemoryStore *store = memory ? memory->openStore() : nullptr;
    if (!store)
        co_return std::nullopt;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDateTime local = now.toTimeZone(zone);
    const bool dayBefore = !evening && local.time().hour() < 12;
    const QDateTime from = (dayBefore ? local.date().addDays(-1) : local.date()).startOfDay(zone);
    const QDateTime to = dayBefore ? local.date().startOfDay(zone) : now;
    QFuture<std::optional<day::DayStats>> reading = QtConcurrent::run([store, from, to, zone]() -> std::optional<day::DayStats> {
        const MemoryResult<QList<MemoryStore::Session>> read = store->sessions(from, to, 0).result();
        if (!read)
            return std::nullopt;
        const day::DayStats stats = day::computeStats(*read, from, to, defaultDistractions(), zone);
        if (!(stats.active > 60))
            return std::nullopt;
        return stats;
    });
    co_return co_await std::move(reading);
}

// Brings the desktop's mail client up (the morning window's mail card).
QCoro::Task<void> openMailClient(std::shared_ptr<XdgMailClient> client)
{
    auto opening = openMailApp(*client);
    (void)co_await std::move(opening);
}

// A brief for the morning window with the week's sure trips beside it (the unsure ones, in the
// morning, as its questions), what the stores add (the readiness, the food), the money part read
// on its reader's worker, the unread mail and the day's work.
QCoro::Task<morning::MorningBrief> withTrips(QCoro::Task<brief::Brief> building,
                                             std::function<QCoro::Task<QList<Trip>>(QDateTime)> trips, QDateTime now,
                                             std::function<void(morning::MorningBrief &, QDateTime)> stores = {},
                                             std::shared_ptr<morning::MoneyReader> money = {}, bool evening = false,
                                             MailArea *mail = nullptr, MemoryArea *memory = nullptr)
{
    // Awaited on a line of its own: GCC 12 destroys a temporary awaited inside a braced
    // initializer twice, which freed the brief's events under the window.
    brief::Brief built = co_await std::move(building);
    morning::MorningBrief brief;
    brief.brief = std::move(built);
    if (trips) {
        auto reading = trips(now);
        const QList<Trip> upcoming = co_await std::move(reading);
        for (const Trip &trip : upcoming)
            if (trip.confidence == Confidence::High)
                brief.trips << trip;
            else if (trip.confidence == Confidence::Medium && !evening)
                brief.maybes << tripMaybe(trip);
    }
    if (stores)
        stores(brief, now);
    if (!evening) {
        auto readingMail = unreadMailPart(mail, now);
        brief.mail = co_await std::move(readingMail);
    }
    auto readingWork = dayWorkPart(memory, now, evening);
    brief.work = co_await std::move(readingWork);
    if (money) {
        auto reading = money->read(now, evening);
        brief.money = co_await std::move(reading);
    }
    co_return brief;
}

// The automations page's Undo: what didn't go back, in words, or none.
QCoro::Task<std::optional<QString>> undoJournalEntry(Undoer *undoer, QUuid entry)
{
    QCoro::Task<std::expected<UndoReport, UndoError>> undoing = undoer->undo(entry);
    const std::expected<UndoReport, UndoError> undone = co_await std::move(undoing);
    if (!undone)
        co_return undone.error().message;
    const QString problem = undone->message();
    co_return problem.isEmpty() ? std::nullopt : std::optional<QString>(problem);
}

// A mode started from the panel's buttons runs as a turn of the panel's chat, its approvals and
// done card there; while that chat is answering (or before the panel is made) it runs on its own
// and says how it went in a notice.
void runModeFromPanel(ConversationArea *talk, ProactiveArea *proactive, QUuid id, const QString &origin)
{
    Chat *chat = talk ? talk->panelChat() : nullptr;
    if (chat && !chat->isRunning())
        if (const std::optional<Mode> mode = proactive->modes().find(id)) {
            chat->runMode(ChatMode{mode->id, mode->name});
            return;
        }
    proactive->runMode(id, origin);
}

} // namespace

HomeModes::HomeModes(ModeStore &store)
    : m_store(store)
{
}

QList<HomeMode> HomeModes::homeModes() const
{
    QList<HomeMode> modes;
    for (const Mode &mode : m_store.list())
        if (worksTheHome(mode))
            modes.append(HomeMode{mode.id, mode.name, mode.symbol});
    return modes;
}

namespace {

// What opening a renewal or upkeep notice asks: fixed requests by kind; a renewal names the
// document's kind and the expiry line the app wrote, never the document's title or a file's name.
std::optional<NoticePrompt> paperworkPrompt(const PaperworkNotice &notice)
{
    using Kind = LifeDocument::Kind;
    if (notice.prompt == PaperworkNotice::Prompt::RenewDocument)
        if (std::optional<NoticePrompt> request =
                NoticePrompt::renewalRequest(LifeDocument::kindTitle(notice.kind).toLower(), notice.expiry))
            return request;
    switch (notice.prompt) {
    case PaperworkNotice::Prompt::BookCarUpkeep:
        return NoticePrompt("Help me book the car upkeep that's due first.");
    case PaperworkNotice::Prompt::BookHomeUpkeep:
        return NoticePrompt("Help me book the home upkeep that's due first.");
    case PaperworkNotice::Prompt::ShowWarrantyReceipt:
        return NoticePrompt("Show the receipt whose warranty ends first, and what its warranty covers.");
    case PaperworkNotice::Prompt::OpenYearPack:
        return NoticePrompt("Open my year-end pack.");
    case PaperworkNotice::Prompt::RenewDocument:
        break;
    }
    switch (notice.kind) {
    case Kind::Passport: return NoticePrompt("My passport runs out soon. Help me renew it: what do I need, and where do I book it?");
    case Kind::IdCard: return NoticePrompt("My ID card runs out soon. Help me renew it: what do I need, and where do I book it?");
    case Kind::DrivingLicence: return NoticePrompt("My driving licence runs out soon. Help me renew it: what do I need, and where do I book it?");
    case Kind::ResidencePermit: return NoticePrompt("My residence permit runs out soon. Help me renew it: what do I need, and where do I book it?");
    case Kind::Visa: return NoticePrompt("My visa runs out soon. Help me renew it: what do I need, and where do I book it?");
    case Kind::Insurance: return NoticePrompt("My insurance runs out soon. Help me renew it: what do I need, and where do I book it?");
    case Kind::Warranty: return NoticePrompt("My warranty runs out soon. Help me renew it: what do I need, and where do I book it?");
    case Kind::Contract: return NoticePrompt("My contract runs out soon. Help me renew it: what do I need, and where do I book it?");
    case Kind::Vehicle: return NoticePrompt("My car papers run out soon. Help me renew them: what do I need, and where do I book it?");
    case Kind::Other: break;
    }
    return NoticePrompt("My document runs out soon. Help me renew it: what do I need, and where do I book it?");
}

// What opening a trip reminder asks the assistant: a fixed request per kind around the trip's
// phrase, which the app forms itself (a flight number, the airport table's city, a date or a
// country's name; never the trip's mail text, which stays in the notice's body).
std::optional<NoticePrompt> tripReminderPrompt(const TripAutopilot::Reminder &r)
{
    using Ask = TripAutopilot::Reminder::Ask;
    using To = NoticePrompt::TripAsk;
    switch (r.ask) {
    case Ask::CheckIn: return NoticePrompt::tripRequest(To::CheckIn, r.phrase);
    case Ask::Passport: return NoticePrompt::tripRequest(To::EntryRules, r.phrase);
    case Ask::Authorisation: return NoticePrompt::tripRequest(To::Authorisation, r.phrase);
    case Ask::Visa: return NoticePrompt::tripRequest(To::Visa, r.phrase);
    case Ask::Packing: break;
    }
    return NoticePrompt::tripRequest(To::Packing, r.phrase);
}

Notice tripReminderNotice(const TripAutopilot::Reminder &r)
{
    Notice notice;
    notice.key = r.key;
    notice.kind = Notice::Kind::Travel;
    notice.title = r.title;
    notice.body = r.body;
    notice.urgent = r.urgent;
    notice.prompt = tripReminderPrompt(r);
    notice.validUntil = r.validUntil;
    return notice;
}

QList<TravelDocument> travelDocuments(QList<LifeDocument> documents)
{
    sortDocumentsByExpiry(documents);
    QList<TravelDocument> travel;
    for (const LifeDocument &d : documents)
        travel << TravelDocument{d.kind == LifeDocument::Kind::Passport, d.expires, d.country};
    return travel;
}

NoticeQueue paperworkNoticeQueue(Notices &notices)
{
    NoticeQueue queue;
    queue.post = [&notices](const PaperworkNotice &n, const QDateTime &now) {
        Notice notice;
        notice.key = n.key;
        // The year-end pack is money; warranties, renewals and upkeep are the household's.
        notice.kind = n.prompt == PaperworkNotice::Prompt::OpenYearPack ? Notice::Kind::Money : Notice::Kind::Upkeep;
        notice.title = n.title;
        notice.body = n.body;
        notice.prompt = paperworkPrompt(n);
        notice.validUntil = n.validUntil;
        const bool queued = notices.post(std::move(notice), now);
        if (queued)
            notices.deliver(now);
        return queued;
    };
    queue.told = [&notices](const QString &key) { return notices.told(key); };
    return queue;
}


// The first-run window's look at the user's mail: the accounts of the mail store and the
// desktop, and the readable ones named the way the Mail tab names them.
QCoro::Task<std::optional<OnboardingModel::MailFound>> lookForMail(MailLister *lister, SettingsStore *settings)
{
    const std::optional<QList<MailAccounts::Account>> accounts = co_await lister->accounts();
    if (!accounts)
        co_return std::nullopt;
    const QStringList skipped = skiplist::read(*settings, QLatin1String(kSkippedAccountsKey));
    const bool readable = std::any_of(accounts->begin(), accounts->end(), [&](const MailAccounts::Account &a) {
        return a.enabled && !skipped.contains(a.name);
    });
    OnboardingModel::MailFound found;
    found.accounts = int(accounts->size());
    if (readable)
        found.readable = MailAccounts::summary(*accounts, skipped);
    co_return found;
}

// How much the subscriptions' services were used: the screen memory's sessions of the last 62
// days; none while the memory isn't open or can't be read.
QCoro::Task<std::optional<UsageMap>> screenUsage(MemoryArea *memory, QDateTime now)
{
    MemoryStore *store = memory->openStore();
    if (!store)
        co_return std::nullopt;
    QFuture<MemoryResult<QList<MemoryStore::Session>>> reading = store->sessions(now.addDays(-62), now, 0);
    const MemoryResult<QList<MemoryStore::Session>> sessions = co_await reading;
    if (!sessions)
        co_return std::nullopt;
    std::optional<UsageMap> usage = usageMap(*sessions, now);
    co_return usage;
}

// The last `minutes` of the screen memory as the standing instructions' lines; none while the
// memory is paused, isn't open or can't be read.
QCoro::Task<std::optional<QString>> recentMemoryActivity(MemoryArea *memory, QDateTime now)
{
    MemoryStore *store = memory->openStore();
    if (!store || memory->paused())
        co_return std::nullopt;
    RecentActivityOptions options;
    options.home = QDir::homePath();
    QCoro::Task<std::optional<QString>> reading = recentActivityText(store, 20, now, std::move(options));
    co_return co_await std::move(reading);
}

// The screen memory's sessions overlapping [from, to], for the focus nudge; none while the
// memory isn't open or can't be read.
QCoro::Task<std::optional<QList<Proactive::ScreenSession>>> recentScreenSessions(MemoryArea *memory, QDateTime from,
                                                                                 QDateTime to)
{
    MemoryStore *store = memory->openStore();
    if (!store)
        co_return std::nullopt;
    QFuture<MemoryResult<QList<MemoryStore::Session>>> reading = store->sessions(from, to, 0);
    const MemoryResult<QList<MemoryStore::Session>> sessions = co_await reading;
    if (!sessions)
        co_return std::nullopt;
    QList<Proactive::ScreenSession> found;
    for (const MemoryStore::Session &s : *sessions)
        found.append({s.app, s.desktopId, s.url, s.start, s.end});
    co_return found;
}

// The day's time at the computer for the recap: the active seconds of its blocks (gaps of 90 s,
// blocks of 10 s at least) and the first project's name; none while the memory can't say.
QCoro::Task<std::optional<Proactive::DayRecap>> dayRecap(MemoryArea *memory, QDateTime from, QDateTime to)
{
    MemoryStore *store = memory->openStore();
    if (!store)
        co_return std::nullopt;
    QFuture<MemoryResult<QList<MemoryStore::Session>>> reading = store->sessions(from, to, 0);
    const MemoryResult<QList<MemoryStore::Session>> sessions = co_await reading;
    if (!sessions)
        co_return std::nullopt;
    QFuture<Proactive::DayRecap> summing = QtConcurrent::run([sessions = *sessions] {
        const auto keys = std::make_shared<ProjectKey>();
        const QList<TimelineBlock> blocks =
            timelineBlocks(sessions, 90, 10, 20, [keys](const MemorySession &s) { return keys->forSession(s); });
        Proactive::DayRecap recap;
        for (const TimelineBlock &block : blocks)
            recap.active += block.active;
        const QList<ProjectKey::Summary> projects = keys->summaries(sessions);
        if (!projects.isEmpty())
            recap.project = projects.first().name;
        return recap;
    });
    co_return co_await summing;
}

// The screen memory's uses overlapping [from, to], for the habits; none while the memory isn't
// open or can't be read.
QCoro::Task<std::optional<QList<HabitUse>>> habitUses(MemoryArea *memory, QDateTime from, QDateTime to)
{
    MemoryStore *store = memory->openStore();
    if (!store)
        co_return std::nullopt;
    QFuture<MemoryResult<QList<MemoryStore::Session>>> reading = store->sessions(from, to, 0);
    const MemoryResult<QList<MemoryStore::Session>> sessions = co_await reading;
    if (!sessions)
        co_return std::nullopt;
    // Two weeks can be tens of thousands of sessions: turned into uses on a worker.
    QFuture<QList<HabitUse>> converting = QtConcurrent::run([sessions = *sessions] {
        QList<HabitUse> found;
        found.reserve(sessions.size());
        for (const MemoryStore::Session &s : sessions)
            found.append({s.app, s.desktopId, s.document, s.url, s.start, s.end});
        return found;
    });
    QList<HabitUse> found = co_await converting;
    co_return found;
}

// Today's planned blocks that clash, read from the calendar off the main thread.
QCoro::Task<QList<PlanClash>> calendarClashes(std::shared_ptr<const EventSource> calendar, QDateTime now)
{
    QFuture<QList<PlanClash>> reading = QtConcurrent::run([calendar, now] {
        if (calendar->access() != EventSource::Access::Full)
            return QList<PlanClash>();
        const QTimeZone zone = QTimeZone::systemTimeZone();
        const QDate today = now.toTimeZone(zone).date();
        const QDateTime from(today, QTime(0, 0), zone);
        const QDateTime to(today.addDays(1), QTime(0, 0), zone);
        return planClashes(calendar->events(from.addSecs(-3600), to.addSecs(3600)), now, zone);
    });
    QList<PlanClash> clashes = co_await reading;
    co_return clashes;
}

// The ledger's payments, for the bills' due states.
std::vector<BillExpense> billExpensesOf(const MoneyStore &ledger)
{
    std::vector<BillExpense> payments;
    for (const Expense &e : ledger.all())
        if (e.amount < 0)
            payments.push_back(BillExpense{e.id, e.amount, e.currency, e.date, e.merchant, e.ref});
    return payments;
}

// Opens a bill's stored copy in its application: only a regular file inside the data folder
// (a path read from mail could name a script or a launcher elsewhere).
void openDataFile(const QString &path)
{
    const QFileInfo file(path);
    const QString canonical = file.canonicalFilePath();
    const QString folder = QFileInfo(dataFolder()).canonicalFilePath();
    if (canonical.isEmpty() || folder.isEmpty() || !file.isFile() || !canonical.startsWith(folder + QLatin1Char('/')))
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(canonical));
}

// The ledger's view of the orders: what it records spending for.
QList<LedgerOrder> ledgerOrders(const Orders &orders)
{
    QList<LedgerOrder> list;
    for (const Order &o : orders.confirmed())
        list.append(LedgerOrder{o.merchant, o.number, o.total, o.currency, o.ordered, o.updated, o.status});
    return list;
}

// The money flags' view of the orders: an order sent back or cancelled waits for its refund.
QList<MoneyWatch::OrderState> orderStates(const Orders &orders)
{
    QList<MoneyWatch::OrderState> list;
    for (const Order &o : orders.confirmed()) {
        MoneyWatch::OrderState state{o.merchant, o.number, o.total, o.currency, MoneyWatch::OrderState::Status::Open,
                                     o.returned, o.updated};
        if (o.status == Order::Status::Delivered)
            state.status = MoneyWatch::OrderState::Status::Delivered;
        else if (o.status == Order::Status::Returned)
            state.status = MoneyWatch::OrderState::Status::Returned;
        else if (o.status == Order::Status::Cancelled)
            state.status = MoneyWatch::OrderState::Status::Cancelled;
        list.append(state);
    }
    return list;
}

// The loose-end tool's bills: unpaid, due from the start of today to three days on.
QList<QJsonObject> billsDueSoonRows(const Bills &bills, const QString &homeCurrency, const QDateTime &now)
{
    QList<QJsonObject> rows;
    for (const Bill &b : bills.dueSoon(3, now))
        rows.append(QJsonObject{{QStringLiteral("payee"), b.payee},
                                {QStringLiteral("amount"),
                                 b.amount ? moneyString(*b.amount, b.currency.value_or(homeCurrency)) : QString()},
                                {QStringLiteral("due"), b.due ? mediumDateText(*b.due) : QString()}});
    return rows;
}

// An order notice as the proactive queue keeps it; its prompt is one of the two fixed requests.
Notice orderNotice(const OrderNotice &n)
{
    Notice notice;
    notice.key = n.key;
    notice.kind = n.kind == OrderNotice::Kind::Money ? Notice::Kind::Money : Notice::Kind::Info;
    notice.title = n.title;
    notice.body = n.body;
    notice.urgent = n.urgent;
    notice.validUntil = n.validUntil;
    if (n.prompt == QLatin1String(kParcelsPrompt))
        notice.prompt = NoticePrompt("What parcels are arriving today?");
    else if (n.prompt == QLatin1String(kReturnPrompt))
        notice.prompt = NoticePrompt("Help me return the order with the soonest return date.");
    return notice;
}

// The events of every calendar overlapping [from, to], read off the main thread; none without
// calendar folders.
QCoro::Task<std::optional<QList<CalendarEvent>>> calendarEvents(std::shared_ptr<const EventSource> calendar,
                                                                QDateTime from, QDateTime to)
{
    QFuture<std::optional<QList<CalendarEvent>>> reading = QtConcurrent::run([calendar, from, to] {
        if (calendar->access() != EventSource::Access::Full)
            return std::optional<QList<CalendarEvent>>();
        return std::optional<QList<CalendarEvent>>(calendar->events(from, to));
    });
    std::optional<QList<CalendarEvent>> events = co_await reading;
    co_return events;
}

// A bill's notice as the notice queue takes it.
Notice queueNotice(const BillNotice &bill)
{
    Notice notice;
    notice.key = bill.key;
    notice.kind = bill.kind == BillNotice::Kind::Info ? Notice::Kind::Info : Notice::Kind::Money;
    notice.title = bill.title;
    notice.body = bill.body;
    notice.urgent = bill.urgent;
    notice.prompt = bill.prompt;
    notice.validUntil = bill.validUntil;
    return notice;
}

// An outside app's question through the notifier, with the buttons outside apps are shown; no
// once the notifier has gone.
QCoro::Task<bool> askThroughNotifier(QPointer<Notifier> notifier, QString title, QString body,
                                     std::chrono::seconds timeout)
{
    if (!notifier)
        co_return false;
    co_return co_await notifier->ask(std::move(title), std::move(body), timeout,
                                     {QLatin1String(kAllowLabel), QLatin1String(kDeclineLabel)});
}

// The promises found since a time that the finder is sure of (the maybes have rows of their own);
// the finding keeps the finder while it runs.
std::function<QCoro::Task<QList<brief::Promise>>(QDateTime)> surePromises(std::shared_ptr<promises::FoundPromises> found)
{
    return [found](QDateTime since) -> QCoro::Task<QList<brief::Promise>> {
        const std::shared_ptr<promises::FoundPromises> kept = found;
        auto finding = kept->promises(since, std::chrono::milliseconds(12000));
        QList<brief::Promise> all = co_await std::move(finding);
        QList<brief::Promise> sure;
        for (const brief::Promise &p : std::as_const(all))
            if (p.confidence == FindingConfidence::High)
                sure << p;
        co_return sure;
    };
}

// The unsure promises found since a time, as questions, followed by `others`; the promises asked
// are recorded as shown at `now` (the confidence bar counts what was shown). The frame keeps the
// finder while it runs; `marks` lives as long as the program.
QCoro::Task<QList<Maybe>> unsureFindings(std::shared_ptr<promises::FoundPromises> found, SignalMarks *marks,
                                         QDateTime since, QDateTime now, QList<Maybe> others)
{
    QList<Maybe> asked;
    if (found) {
        auto finding = found->promises(since, std::chrono::milliseconds(12000));
        const QList<brief::Promise> all = co_await std::move(finding);
        QStringList keys;
        for (const brief::Promise &p : all)
            if (p.confidence == FindingConfidence::Medium) {
                asked << promises::promiseMaybe(p);
                keys << asked.last().key;
            }
        if (marks)
            marks->markShown(SignalKind::Promise, keys, now);
    }
    asked << others;
    co_return asked;
}

using RemoteOf = std::function<std::shared_ptr<RemoteServices>()>;

QCoro::Task<std::expected<void, QString>> connectRemote(RemoteOf remoteOf, QString id)
{
    const std::shared_ptr<RemoteServices> remote = remoteOf();
    if (!remote)
        co_return std::unexpected(QStringLiteral("The connections haven't started yet — try again in a moment."));
    const std::optional<Connection> connection = remote->catalogue()->find(id);
    if (!connection || connection->unavailable)
        co_return std::unexpected(QStringLiteral("Mivel can't connect to this service yet."));
    const std::shared_ptr<ConnectionsActions> actions = remote->actions();
    const std::expected<void, MCPSignIn::Failure> done = co_await actions->connect(*connection);
    if (!done)
        co_return std::unexpected(done.error().message);
    co_return {};
}

QCoro::Task<> disconnectRemote(RemoteOf remoteOf, QString id)
{
    const std::shared_ptr<RemoteServices> remote = remoteOf();
    if (!remote)
        co_return;
    const std::optional<Connection> connection = remote->catalogue()->find(id);
    if (!connection)
        co_return;
    const std::shared_ptr<ConnectionsActions> actions = remote->actions();
    co_await actions->disconnect(*connection);
}

// The Connectors part's services over the app's remote services, as the connections settings
// use them: the catalogue with the user's addresses, the saved sign-ins, and `ConnectionsActions`
// connect (its failure's words) and disconnect; the part follows the sign-in store. `remote` is
// asked at each use (none yet: the built-in catalogue, nothing saved, nothing to connect with).
work::WorkPage::Connectors remoteConnectors(RemoteOf remote)
{
    work::WorkPage::Connectors connectors;
    connectors.services = [remote] {
        const std::shared_ptr<RemoteServices> services = remote();
        QList<work::ConnectorService> out;
        for (const Connection &c : services ? services->catalogue()->entries() : Connection::catalogue())
            out << work::ConnectorService{c.id, c.name, c.about, c.tint, c.symbol, c.unavailable};
        return out;
    };
    connectors.signIn = [remote](const QString &id) -> std::optional<work::ConnectorSignIn> {
        const std::shared_ptr<RemoteServices> services = remote();
        if (!services)
            return std::nullopt;
        const std::optional<MCPSignIn::Saved> saved = services->signIns()->entry(id);
        if (!saved)
            return std::nullopt;
        return work::ConnectorSignIn{saved->tokens.has_value(), saved->account, saved->connected, saved->isExpired()};
    };
    connectors.connect = [remote](QString id) { return connectRemote(remote, std::move(id)); };
    connectors.disconnect = [remote](QString id) { return disconnectRemote(remote, std::move(id)); };
    // A sign-in made or forgotten anywhere (the settings' connections too) draws the part again.
    connectors.follow = [remote](QObject *receiver, std::function<void()> changed) {
        if (const std::shared_ptr<RemoteServices> services = remote())
            QObject::connect(services->signIns().get(), &MCPSignIn::Store::changed, receiver, std::move(changed));
    };
    return connectors;
}

} // namespace

ToolRegistry plugInAreas(const QList<Area *> &areas, ToolCatalogue &catalogue)
{
    for (Area *area : areas)
        area->addTools(catalogue);
    // Every area's tools are in the catalogue: the one registry of the process.
    const ToolRegistry registry = catalogue.build();
    for (Area *area : areas)
        area->useRegistry(registry);
    QSet<QString> kinds;
    for (const Area *area : areas) {
        for (const AreaCardKind &kind : area->cardKinds()) {
            // Two areas can't draw one kind: the first keeps it, and the clash is logged.
            if (kinds.contains(kind.kind)) {
                logLine(QStringLiteral("Card kind \"%1\" is registered twice; %2's view is left out.")
                            .arg(kind.kind, area->name()));
                continue;
            }
            kinds.insert(kind.kind);
            CardViews::registerView(kind.kind, kind.view, kind.prepareEngine, kind.summary);
        }
    }
    return registry;
}

// The list: one line per area, in launch order.
RootAreas::RootAreas(const RootParts &p)
    : m_journal(p.journal)
    , m_routines(std::make_unique<RoutineStore>(dataFolder()))
    , m_signalMarks(std::make_unique<SignalMarks>(SignalMarks::defaultFile(), &p.settings))
{
    // What each area costs at launch (for the start-up benchmark).
    auto measured = [this](std::unique_ptr<Area> area) {
        const QString name = area->name();
        m_areas.push_back(std::move(area));
        reportResidentAfter(QStringLiteral("area ") + name);
    };
    // What the screen tools read has secrets blanked by the screen memory's filters.
    ConversationArea::Reach reach{[](const QString &text) { return redactSecrets(text); },
                                  toolSocketPath().value_or(QString())};
    auto conversation = std::make_unique<ConversationArea>(p.desktop, p.runs, p.engines, p.activity, p.accessibility,
                                                           std::move(reach), &p.journal);
    MentionCatalogue &mentions = conversation->mentions();
    ChatArchive &chats = conversation->chatArchive();
    CardOpener &opener = conversation->cardOpener();
    measured(std::move(conversation));
    // Every answer's "Read it aloud" reads through the voice area's one speaker, and the panel
    // listens through its one dictation.
    {
        auto voice = std::make_unique<VoiceArea>(p.settings);
        Speaker *speaker = &voice->speaker();
        ConversationArea *conversation = areaPart<ConversationArea>(list());
        conversation->useSpeech([speaker] { return speaker->speaking(); },
                                [speaker] { speaker->stop(); },
                                [speaker](const QString &text) { speaker->speak(text); });
        // The panel's voice strip and microphone button show the one dictation.
        Dictation *dictation = &voice->dictation();
        conversation->useVoiceInput(dictation, [dictation] { dictation->warmUp(); });
        // The panel's meeting bar shows the one meeting recorder.
        conversation->useMeetingNotes(&voice->meetingNotes());
        measured(std::move(voice));
    }
    measured(std::make_unique<McpArea>(p.desktop, p.settings, p.journal, p.runs, p.engines.secretStore(), p.activity));
    measured(std::make_unique<MemoryArea>(p.desktop, p.settings, p.notices, mentions, opener));
    // The standing instructions carry what the user did in the last 20 minutes.
    if (MemoryArea *memory = areaPart<MemoryArea>(list()))
        areaPart<ConversationArea>(list())->useRecentActivity(
            [memory](QDateTime now) { return recentMemoryActivity(memory, now); });
    // The meeting notes' lines go into the screen memory by its rules (pause, redaction).
    if (VoiceArea *voice = areaPart<VoiceArea>(list()))
        if (MemoryArea *memory = areaPart<MemoryArea>(list()))
            wireMeetingMemory(voice->meetingNotes(), *memory);
    measured(std::make_unique<FilesArea>(p.desktop, p.journal));
    measured(std::make_unique<MoneyArea>(p.settings, p.engines.secretStore()));
    // A subscription the agent added or changed is put back on undo.
    if (MoneyArea *money = areaPart<MoneyArea>(list()))
        p.desktop.records.add(QString::fromLatin1(Subscriptions::kUndoStore),
                              [subscriptions = &money->subscriptions()](const UndoJournal::Record &record) {
                                  return subscriptions->restore(record.id, record.before);
                              });
    // Payments added to the ledger (a statement read in, one read from Downloads on its own,
    // expenses saved) are recorded in the one journal and taken out again on undo.
    if (MoneyArea *money = areaPart<MoneyArea>(list())) {
        money->useJournal(p.journal);
        p.desktop.records.add(QString::fromLatin1(money::kLedgerUndoStore),
                              [ledger = &money->ledger()](const UndoJournal::Record &record) {
                                  return money::undoLedgerRecord(*ledger, record);
                              });
    }
    // The life page works on the money area's stores.
    if (MoneyArea *money = areaPart<MoneyArea>(list())) {
        auto life = std::make_unique<LifeArea>(
            p.settings, p.journal,
            LifeArea::MoneyParts{money->ledger(), money->bills(), money->watch(), money->subscriptions(),
                                 money->lockedFiles(), &money->rates(),
                                 [money](std::function<void()> listener) { money->toolChanges().listen(std::move(listener)); }});
        // "Add statement" asks the desktop's own file chooser.
        life->useFilePicker(std::make_shared<PortalFilePicker>(QDBusConnection::sessionBus()));
        measured(std::move(life));
    }
    // Orders, parcels and loose ends: the orders' spending reaches the ledger, the loose-end tool
    // reads the bills due soon, and the life page reloads when orders change.
    {
        auto paperwork = std::make_unique<PaperworkArea>(p.settings);
        paperwork->useHomeCurrency([s = &p.settings] { return homeRegion(*s).homeCurrency(); });
        if (MoneyArea *money = areaPart<MoneyArea>(list())) {
            paperwork->useBillsDueSoon([bills = &money->bills(), s = &p.settings](const QDateTime &now) {
                return billsDueSoonRows(*bills, homeRegion(*s).homeCurrency(), now);
            });
            money->useOrders([orders = &paperwork->orders()] { return ledgerOrders(*orders); });
            // money_forecast reads the tracked subscriptions and the orders waiting for a refund.
            money->setForecastFeeds([subscriptions = &money->subscriptions()] { return MoneyArea::subscriptionsDue(*subscriptions); },
                                    [orders = &paperwork->orders()] { return orderStates(*orders); });
        }
        // The life page flags an order sent back or cancelled whose money hasn't come back.
        if (LifeArea *life = areaPart<LifeArea>(list()))
            life->useOrders([orders = &paperwork->orders()] { return orderStates(*orders); });
        if (LifeArea *life = areaPart<LifeArea>(list())) {
            OrdersSectionModel *section = &paperwork->section();
            LooseEndsModel *ends = &paperwork->looseEndsView();
            life->useOrdersPart({section, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Paperwork/OrdersSection.qml")),
                                 [](QQmlEngine &engine) { preparePaperworkViews(engine); },
                                 [section, ends] {
                                     section->reload();
                                     ends->reload();
                                 }});
            paperwork->whenOrdersChange([life] { life->ordersChanged(); });
            if (MoneyArea *money = areaPart<MoneyArea>(list())) {
                BillsSectionModel::Services bills;
                bills.bills = &money->bills();
                bills.expenses = [ledger = &money->ledger()] { return billExpensesOf(*ledger); };
                bills.homeCurrency = [s = &p.settings] { return homeRegion(*s).homeCurrency(); };
                bills.openFile = [](const QString &path) { openDataFile(path); };
                // Subscriptions that look like bills: the spending guess reads the AI's cached
                // category of the name, not the tracked subscriptions' names (every one of
                // them would stand in its own name).
                bills.subscriptions = [subs = &money->subscriptions()] { return billSubscriptionsOf(subs->current()); };
                bills.guessesBills = [lookups = money->ledger().lookups()](const QString &name) mutable {
                    lookups.subscriptionNames = {};
                    return guessCategory(name, lookups) == ExpenseCategory::Bills;
                };
                bills.removeSubscription = [subs = &money->subscriptions()](const QString &name) {
                    QString saveError;
                    subs->removeNamed(name, &saveError);
                    return saveError.isEmpty();
                };
                bills.settings = &p.settings;
                m_billsSection = std::make_unique<BillsSectionModel>(std::move(bills));
                BillsSectionModel *section = m_billsSection.get();
                life->useBillsPart({section, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Paperwork/BillsSection.qml")),
                                    [](QQmlEngine &engine) { preparePaperworkViews(engine); }, [section] { section->reload(); }});
            }
            paperwork->useHomeAddress([life] { return life->homeAddress().address(); });
        }
        measured(std::move(paperwork));
    }
    {
        // The home page looks for devices through the system's Avahi daemon, checks the Wi-Fi
        // name through NetworkManager, and shows the life page's house bills card.
        auto home = std::make_unique<HomeArea>(p.settings, p.engines.secretStore());
        m_homeWifi = std::make_unique<NetworkManagerWifiInfo>(QDBusConnection::systemBus());
        home->useNetwork({p.desktop.discovery.get(), m_homeWifi.get()});
        if (LifeArea *life = areaPart<LifeArea>(list()))
            home->useBillsCard({&life->houseBills(), QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Life/HouseBillsCard.qml")),
                                [](QQmlEngine &engine) { prepareLifePage(engine); }});
        measured(std::move(home));
    }
    measured(std::make_unique<ComputerArea>(p.desktop, p.settings));
    measured(std::make_unique<MonitorArea>(p.desktop, p.settings, isTestRun()));
    // The mail area makes the one local mail gateway; the apps area's mail tools read through it.
    auto mail = std::make_unique<MailArea>(p.desktop, p.settings, p.notices, p.engines.secretStore(),
                                           p.backgroundTurns, p.engines);
    auto apps = std::make_unique<AppsArea>(p.desktop, p.settings, p.notices, mail->localMail());
    std::shared_ptr<const EventSource> calendar = apps->calendar();
    // The mail reader's pass reads bookings from the apps area's calendar.
    mail->useCalendar(apps->calendar());
    // The mail tools search and read Gmail through the mail area's connector.
    MailToolHooks hooks;
    hooks.search = mail->allMailSearch();
    hooks.readGmail = mail->gmailReader();
    apps->useMailHooks(std::move(hooks));
    // Attachments are read with read_file's PDF and picture readers, and so are the files the
    // document finder looks at.
    auto recognizer = std::shared_ptr<TextRecognizer>(std::make_shared<TesseractTextRecognizer>());
    mail->useDocumentText([recognizer](QString path) { return ReadFile::documentText(std::move(path), recognizer); });
    auto documents = std::make_unique<DocumentsArea>(p.settings, dataFolder());
    documents->useDocumentText([recognizer](QString path) { return ReadFile::documentText(std::move(path), recognizer); });
    documents->useFilePicker(std::make_shared<PortalFilePicker>(QDBusConnection::sessionBus()));
    documents->useSecrets(p.engines.secretStore());
    // The vault ties receipts to the ledger's payments and gathers the year-end pack from both.
    if (MoneyArea *money = areaPart<MoneyArea>(list())) {
        VaultLedger ledger;
        MoneyStore *store = &money->ledger();
        ledger.expenses = [store] { return store->stored(); };
        ledger.region = [s = &p.settings, store] {
            const HomeRegion home = homeRegion(*s, *store);
            return std::pair<QString, std::optional<QString>>{home.region, home.currency};
        };
        ledger.lookups = store->lookups();
        ledger.rates = [rates = &money->rates()] { return rates->days(); };
        documents->useLedger(std::move(ledger));
    }
    // The money tools refuse the folders read_file refuses, and the subscriptions' use comes from
    // the screen memory.
    if (MoneyArea *money = areaPart<MoneyArea>(list())) {
        money->useRefusedPaths([](const QString &path) { return ReadFile::secretReason(path, QDir::homePath()); });
        if (MemoryArea *memory = areaPart<MemoryArea>(list()))
            money->useScreenUsage([memory](QDateTime now) { return screenUsage(memory, now); });
    }
    MailLister *lister = &mail->lister();
    // Trips: the calendar's bookings are read from the mail area's reading store; the memory
    // tools' trips tool reads the upcoming trips.
    auto trips = std::make_unique<TripsArea>(p.settings, dataFolder(), isTestRun(), m_signalMarks.get());
    trips->useCalendarBookings(calendar, mail->readingStore());
    if (LifeArea *life = areaPart<LifeArea>(list()))
        trips->useLifeSettings(&life->lifeSettings());
    if (MemoryArea *memory = areaPart<MemoryArea>(list()))
        memory->useTrips(trips->tripSource());
    // The loose-end tool and the orders part read the mail area's open loose ends; "Reply"
    // opens the mail through the desktop's mail client (or Gmail in the browser).
    if (PaperworkArea *paperwork = areaPart<PaperworkArea>(list())) {
        auto client = std::make_shared<XdgMailClient>();
        paperwork->useLooseEnds(mail->looseEnds(), [client](LooseEnd end) -> QCoro::Task<bool> {
            const std::shared_ptr<XdgMailClient> kept = client;
            auto opening = openMessage(*kept, end.messageID, end.gmailID);
            const MailOpened opened = co_await std::move(opening);
            co_return opened != MailOpened::Nothing;
        });
    }
    measured(std::move(apps));
    measured(std::move(mail));
    measured(std::move(trips));
    // Promises: the finder reads the screen memory while the user's understanding consent holds;
    // the memory tools' promises tool calls it.
    {
        auto promises = std::make_unique<PromisesArea>(p.settings, *m_signalMarks);
        SettingsStore *settings = &p.settings;
        promises->useConsent([settings] { return understandingEnabled(*settings); });
        if (MemoryArea *memory = areaPart<MemoryArea>(list())) {
            promises->useMemory([memory] { return memory->openStore(); });
            memory->usePromises(promises->promiseSource());
        }
        measured(std::move(promises));
    }
    // Day planning: today's sources over the trips' gathering (60 days, sure trips only), the
    // promise finder (sure promises, marked shown) and the screen memory's sessions.
    {
        day::TodayLoaders loaders;
        if (TripsArea *tripsArea = areaPart<TripsArea>(list())) {
            TripGathering *gathering = &tripsArea->gathering();
            loaders.trips = [gathering](QDateTime now) -> QCoro::Task<QList<Trip>> {
                auto upcoming = gathering->upcoming(now, day::TodaySources::kTripDays, false);
                QList<Trip> all = co_await std::move(upcoming);
                QList<Trip> sure;
                for (const Trip &t : std::as_const(all))
                    if (t.confidence == Confidence::High)
                        sure << t;
                co_return sure;
            };
        }
        if (PromisesArea *promisesArea = areaPart<PromisesArea>(list())) {
            if (auto found = std::dynamic_pointer_cast<promises::FoundPromises>(promisesArea->promiseSource())) {
                loaders.promises = surePromises(found);
            }
        }
        SignalMarks *marks = m_signalMarks.get();
        loaders.markShown = [marks](QStringList keys, QDateTime at) { marks->markShown(SignalKind::Promise, keys, at); };
        if (MemoryArea *memory = areaPart<MemoryArea>(list()))
            loaders.sessions = [memory]() -> day::SessionReader {
                MemoryStore *store = memory->openStore();
                if (!store)
                    return {};
                return [store](const QDateTime &from, const QDateTime &to) -> std::optional<QList<MemorySession>> {
                    QFuture<MemoryResult<QList<MemoryStore::Session>>> reading = store->sessions(from, to, 0);
                    const MemoryResult<QList<MemoryStore::Session>> read = reading.result();
                    if (!read)
                        return std::nullopt;
                    return *read;
                };
            };
        loaders.distractions = defaultDistractions();
        measured(std::make_unique<DayArea>(p.settings, p.desktop.settingsControl, p.journal, std::move(loaders)));
    }
    // The morning window over the day area's brief and the sure trips of the next week; the
    // evening brief from the same calendars and task lists; the card reads aloud through the one
    // speaker, settles promises in the signal marks and plans through the undo journal.
    if (DayArea *dayArea = areaPart<DayArea>(list())) {
        MorningArea::Parts morning;
        std::function<QCoro::Task<QList<Trip>>(QDateTime)> trips;
        if (TripsArea *tripsArea = areaPart<TripsArea>(list())) {
            TripGathering *gathering = &tripsArea->gathering();
            // The sure trips and the unsure ones not over yet (`withTrips` sorts them).
            trips = [gathering](QDateTime now) -> QCoro::Task<QList<Trip>> {
                auto upcoming = gathering->upcoming(now, 7, false);
                QList<Trip> all = co_await std::move(upcoming);
                QList<Trip> ahead;
                for (const Trip &t : std::as_const(all))
                    if ((t.confidence == Confidence::High || t.confidence == Confidence::Medium)
                        && t.arrives.value_or(t.departs.addSecs(3600)) > now)
                        ahead << t;
                co_return ahead;
            };
            morning.prepare = [services = tripsArea->viewServices()](QQmlEngine &engine) {
                morning::prepareMorningViews(engine, services);
            };
        } else {
            morning.prepare = [](QQmlEngine &engine) { morning::prepareMorningViews(engine); };
        }
        // The readiness, the food and the health note from the health area (made later, so
        // looked up at each brief): the insights' line of the day in the morning, tomorrow's
        // recovery estimate in the evening; the movement coach's plan over the brief's events.
        auto stores = [this, settings = &p.settings](morning::MorningBrief &day, QDateTime now) {
            const HealthArea *healthArea = areaPart<HealthArea>(list());
            morning::addStores(day, healthArea ? &healthArea->store() : nullptr, healthArea ? healthArea->meals() : nullptr,
                               *settings, now);
            if (health::HealthInsights *insights = healthArea ? healthArea->insights() : nullptr) {
                const std::optional<health::HealthNote> note = day.brief.evening ? insights->tomorrowNote() : insights->briefNote(now);
                if (note)
                    day.brief.health = brief::HealthNote{note->title, note->detail, note->symbol, note->tint};
            }
            const TripClock clock = TripClock::desktop();
            morning::addMovement(day, *settings, health::CoachClock{now, clock.userZone(), clock.locale.firstDayOfWeek()});
        };
        // The week's payments, the day's spending and the documents to renew, read on a worker.
        morning::MoneyReach moneyReach;
        if (MoneyArea *money = areaPart<MoneyArea>(list())) {
            moneyReach.ledger = &money->ledger();
            moneyReach.subscriptions = &money->subscriptions();
        }
        // (The documents' area joins the list further down; its store is made with it.)
        moneyReach.documents = &documents->documents();
        auto money = std::make_shared<morning::MoneyReader>(moneyReach);
        morning.money = money;
        MailArea *mailArea = areaPart<MailArea>(list());
        MemoryArea *memoryArea = areaPart<MemoryArea>(list());
        morning.today = [dayArea, trips, stores, money, mailArea, memoryArea](QDateTime now) {
            return withTrips(dayArea->buildBrief(now), trips, now, stores, money, false, mailArea, memoryArea);
        };
        // Tonight's estimate as wind_down's: the usual start, the late-screen sentence and the
        // sleep coach's numbers with the next morning's events.
        morning.evening = [dayArea, trips, stores, money, memoryArea](QDateTime now) {
            return withTrips(dayArea->buildEvening(now), trips, now, stores, money, true, nullptr, memoryArea);
        };
        auto marks = std::make_shared<brief::SignalPromiseMarks>(
            *m_signalMarks, [](const brief::Promise &promise) { return brief::promiseKey(promise.text, promise.to); });
        Speaker *speaker = nullptr;
        if (VoiceArea *voice = areaPart<VoiceArea>(list()))
            speaker = &voice->speaker();
        morning.services = [this, marks, speaker, settings = &p.settings, journal = &p.journal, undoer = &p.desktop.undoer,
                            activity = p.activity] {
            morning::MorningServices services;
            services.marks = marks.get();
            // The unsure findings' answers, and the mail card's click.
            services.signalMarks = m_signalMarks.get();
            // The evening's travel papers: the trips' entry warnings, put aside in the handled list.
            if (TripsArea *tripsArea = areaPart<TripsArea>(list())) {
                const TripPreparation *prep = &tripsArea->preparation();
                if (prep->visas) {
                    services.handled = &prep->visas->handled;
                    services.entryFlags = [prep](QList<Trip> trips, QDateTime now) {
                        if (!prep->visas || !prep->tripsOn())
                            return QHash<QString, VisaCheck::EntryFlag>{};
                        return VisaCheck::entryFlags(trips, now, prep->known(), prep->visas->handled, prep->visaCheckOn());
                    };
                }
            }
            services.openMail = [client = std::make_shared<XdgMailClient>()] { (void)openMailClient(client); };
            // A to-do's "Open in Tasks": the first task-list app of these desktop-file ids installed.
            {
                auto opener = std::make_shared<XdgDesktopOpener>();
                auto tasksApp = [opener]() -> std::optional<QString> {
                    for (const char *id : {"org.gnome.Todo", "org.gnome.Endeavour", "org.kde.merkuro.calendar",
                                           "org.kde.korganizer", "korganizer", "org.gnome.Evolution", "evolution"})
                        if (opener->hasApplication(QString::fromLatin1(id)))
                            return QString::fromLatin1(id);
                    return std::nullopt;
                };
                services.tasksApp = [tasksApp] { return tasksApp().has_value(); };
                services.openTasks = [opener, tasksApp] {
                    if (const std::optional<QString> id = tasksApp())
                        opener->launchApplication(*id);
                };
            }
            services.speaker = speaker;
            services.arguments = QCoreApplication::arguments();
            services.journal = journal;
            services.undo = [undoer](QUuid entry) { return undoJournalEntry(undoer, entry); };
            services.profile = [settings] { return UserProfile::load(*settings); };
            services.target = [settings] { return day::CalendarTarget::fromSettings(*settings); };
            // The day's movement: booked into the calendar for new events unless its time was
            // taken meanwhile, then the alarms look again so its reminder rings.
            services.coach = settings;
            services.activity = activity.get();
            services.bookMove = [this, settings, journal](const health::MovePlan &plan, const QString &shownStart)
                -> std::expected<health::Booking, QString> {
                const day::CalendarTarget target = day::CalendarTarget::fromSettings(*settings);
                if (!target.allowed)
                    return std::unexpected(QString::fromLatin1(day::kNoCalendarAccess));
                auto booked = morning::bookMovement(plan, calendarfolders::collections(calendarfolders::configured(*settings)),
                                                    target.folder.value_or(QString()), target.zone, shownStart, *journal);
                if (booked)
                    if (AppsArea *apps = areaPart<AppsArea>(list()); apps && apps->alarms())
                        apps->alarms()->refresh();
                return booked;
            };
            services.openExternal = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
            services.complete = [settings](const brief::Reminder &reminder) -> std::expected<Undoable, QString> {
                const brief::EventReach reach = brief::reminderReach(*settings);
                if (!reach.allowed)
                    return std::unexpected(QStringLiteral(
                        "Mivel may not change your task lists. Allow it in Settings › General (Calendars & Reminders)."));
                return morning::completeTask(calendarfolders::collections(reach.folders), reminder.id,
                                             QDateTime::currentDateTime());
            };
            services.reloadDashboard = [this] {
                if (DashboardArea *dashboard = areaPart<DashboardArea>(list()))
                    if (dashboard->dashboard())
                        dashboard->dashboard()->model().reload();
            };
            // The money sections: the spending card opens the life page's money part, "Find my
            // subscriptions" runs the money area's finder (a pass under way is that pass), a
            // document's renewal asks in a fresh conversation of the side chat over the life page.
            services.openMoney = [this] {
                if (DashboardArea *dashboard = areaPart<DashboardArea>(list()))
                    dashboard->show(DashboardSection::Life);
            };
            if (MoneyArea *moneyArea = areaPart<MoneyArea>(list()))
                services.findSubscriptions = [finder = &moneyArea->finder()] { return findSubscriptionsNow(finder); };
            services.ask = [this](const QString &request) {
                if (DashboardArea *dashboard = areaPart<DashboardArea>(list())) {
                    dashboard->show(DashboardSection::Life);
                    if (SideChat *side = dashboard->sideChat()) {
                        side->newChat();
                        side->askFromPage(DashboardSection::Life, request);
                    }
                }
            };
            return services;
        };
        // Your day over the answers kept by the proactive area and the day's stores: the bills
        // due within three days, the returns still open and the mails waiting for an answer (each
        // while its life switch is on), the documents to renew, the plan of today's brief,
        // tonight's bedtime, last night's sleep and the usual bedtime of the health insights, and
        // the coach profile.
        morning.settings = &p.settings;
        MoneyArea *moneyArea = areaPart<MoneyArea>(list());
        LifeArea *lifeArea = areaPart<LifeArea>(list());
        PaperworkArea *paperworkArea = areaPart<PaperworkArea>(list());
        MailArea *yourDayMail = areaPart<MailArea>(list());
        morning.dayInput = [this, settings = &p.settings, bills = moneyArea ? &moneyArea->bills() : nullptr,
                            orders = paperworkArea ? &paperworkArea->orders() : nullptr,
                            ends = yourDayMail ? &yourDayMail->looseEnds() : nullptr,
                            papers = &documents->documents(),
                            life = lifeArea ? &lifeArea->lifeSettings() : nullptr,
                            sources = QPointer<day::TodaySources>(dayArea->today())](QDateTime now) {
            const auto on = [life](LifeFeature feature) { return !life || life->isOn(feature); };
            morning::DayInput input{.now = now, .profile = UserProfile::load(*settings)};
            if (bills && on(LifeFeature::Bills))
                input.bills = bills->dueSoon(morning::kBillDays, now);
            if (orders && on(LifeFeature::Orders))
                input.returns = orders->returnsOpen(now);
            if (ends && on(LifeFeature::LooseEnds))
                input.waiting = ends->open();
            input.renewals = papers->renewalsDue(now);
            input.bedtime = day::storedBedtime(*settings);
            if (const HealthArea *healthArea = areaPart<HealthArea>(list()))
                if (const health::HealthInsights *insights = healthArea->insights()) {
                    input.slept = morning::lastNightSleep(insights->days(), now);
                    input.usualBed = morning::usualBedtime(insights->days());
                    if (insights->sleepResult())
                        input.sleepNeed = insights->sleepResult()->need;
                }
            // The busy day and the plan from today's calendar as the day area last read it (none
            // read yet, or another day's: not busy, no plan).
            const QTimeZone zone = QTimeZone::systemTimeZone();
            if (sources && sources->brief() && sources->brief()->date.toTimeZone(zone).date() == now.toTimeZone(zone).date()) {
                const brief::Brief &today = *sources->brief();
                input.busyMinutes = morning::busyMinutes(today.events, input.profile, now, zone);
                input.plan = day::makePlan(today, input.profile, now, zone);
                input.planned = !day::eventsToday(today.events).isEmpty();
                // The coach's movement for today, unless booked or turned down already.
                const HealthArea *healthArea = areaPart<HealthArea>(list());
                const std::optional<health::Readiness> readiness =
                    healthArea ? std::optional(health::Readiness::assess(healthArea->store(), now)) : std::nullopt;
                const TripClock clock = TripClock::desktop();
                const morning::MovePart move = morning::movementPart(
                    today.events, readiness, *settings, health::CoachClock{now, zone, clock.locale.firstDayOfWeek()});
                if (move.plan && !move.planned && !move.declined && !move.plan->booked)
                    input.move = move.plan;
            }
            if (const HealthArea *healthArea = areaPart<HealthArea>(list())) {
                if (const std::optional<health::HealthNudges::NoticeText> dinner = healthArea->dinnerIdea(now))
                    input.dinner = morning::DayInput::Dinner{dinner->title, dinner->body};
                if (const health::HealthInsights *insights = healthArea->insights())
                    input.usualSleep = JetLag::usualSleep(insights->days());
            }
            // The trips as the day area last gathered them, and which have a packing list.
            if (sources && sources->trips()) {
                input.trips = *sources->trips();
                if (const TripsArea *tripsArea = areaPart<TripsArea>(list()))
                    if (TripAutopilot::PackingStore *packing = tripsArea->preparation().packing)
                        for (const Trip &trip : std::as_const(input.trips))
                            if (packing->read([&](const TripAutopilot::PackingLists &lists) {
                                    return TripAutopilot::storedPacking(lists, trip).has_value();
                                }))
                                input.packed.insert(trip.id());
            }
            return input;
        };
        // The ledger's part on a worker, over copies taken here: the usual grocery day and the
        // money flags of the ledger and the orders (while moneyAlerts is on).
        if (moneyArea)
            morning.ledger = [ledger = &moneyArea->ledger(), watch = &moneyArea->watch(),
                              orders = paperworkArea ? &paperworkArea->orders() : nullptr,
                              life = lifeArea ? &lifeArea->lifeSettings() : nullptr](QDateTime now) {
                QList<Expense> expenses = ledger->all();
                const bool alerts = !life || life->isOn(LifeFeature::MoneyAlerts);
                QList<MoneyWatch::OrderState> states = alerts && orders ? orderStates(*orders) : QList<MoneyWatch::OrderState>{};
                QStringList ok = alerts ? watch->acknowledged() : QStringList{};
                return QtConcurrent::run([expenses = std::move(expenses), states = std::move(states), ok = std::move(ok), alerts,
                                          now]() mutable {
                    sortNewestFirst(expenses);
                    morning::LedgerPart part;
                    part.groceryDay = morning::usualGroceryDay(expenses, now);
                    if (alerts)
                        part.flags = MoneyWatch::flags(expenses, states, now, ok);
                    return part;
                });
            };
        // What the user did learns its next-day effect from the health insights' recorded days.
        morning.days = [this]() -> QList<LifeDay> {
            if (const HealthArea *healthArea = areaPart<HealthArea>(list()))
                if (const health::HealthInsights *insights = healthArea->insights())
                    return insights->days();
            return {};
        };
        measured(std::make_unique<MorningArea>(std::move(morning)));
    }
    // The today page's your-day box over the morning area's one model; its review sheet is the
    // morning window's, drawn in the dashboard's engine with the morning views' set-up.
    if (DayArea *dayArea = areaPart<DayArea>(list()))
        if (MorningArea *morningArea = areaPart<MorningArea>(list()); morningArea && morningArea->yourDay()) {
            DayArea::YourDay yourDay;
            yourDay.model = [morningArea]() -> QObject * { return morningArea->yourDay(); };
            yourDay.prepare = morningArea->parts().prepare;
            yourDay.review = QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Morning/YourDayReview.qml"));
            dayArea->useYourDay(std::move(yourDay));
        }
    // The work page: the monitor's coding agents and the dev servers, promises, mails waiting
    // for an answer, and the desktop's window raising and folders.
    if (MonitorArea *monitorArea = areaPart<MonitorArea>(list())) {
        WorkArea::Parts work;
        CodingAgentMonitor *agents = &monitorArea->agents();
        MacMonitor *monitor = &monitorArea->monitor();
        work.agents.list = [agents] { return agents->agents(); };
        work.agents.scanned = [agents] { return agents->scanned(); };
        work.agents.tokens = [agents] { return agents->tokens(); };
        work.agents.stop = [agents](AgentProcess agent, bool force) { return agents->stopAgent(std::move(agent), force); };
        work.agents.watch = [monitor](bool on) {
            if (on)
                monitor->watch();
            else
                monitor->unwatch();
        };
        work.agents.follow = [agents](QObject *receiver, std::function<void()> changed) {
            QObject::connect(agents, &CodingAgentMonitor::agentsChanged, receiver, changed);
            QObject::connect(agents, &CodingAgentMonitor::tokensChanged, receiver, changed);
        };
        work.settings = &p.settings;
        // The page's requests to the assistant: the dashboard's side chat, started afresh.
        work.ask = [this](const QString &text) {
            if (DashboardArea *dashboard = areaPart<DashboardArea>(list())) {
                dashboard->show(DashboardSection::Work);
                if (SideChat *side = dashboard->sideChat()) {
                    side->newChat();
                    side->askFromPage(DashboardSection::Work, text);
                }
            }
        };
        work.servers = &DevServerWatch::shared();
        work.proc = &monitor->sampler().proc();
        if (PromisesArea *promisesArea = areaPart<PromisesArea>(list()))
            if (auto found = std::dynamic_pointer_cast<promises::FoundPromises>(promisesArea->promiseSource()))
                work.promises = surePromises(found);
        SignalMarks *workMarks = m_signalMarks.get();
        work.promiseDone = [workMarks](const QString &key) { workMarks->markDone(SignalKind::Promise, key, QStringLiteral("work")); };
        if (MailArea *mailArea = areaPart<MailArea>(list())) {
            LooseEndStore *ends = &mailArea->looseEnds();
            work.waiting = [ends] { return ends->open(); };
            work.closeWaiting = [ends](const QString &key) { return ends->close(key); };
        }
        WindowControl *windows = &p.desktop.windowsControl;
        work.activate = [windows](std::int32_t pid) { return windows->activate(pid); };
        // Claude Code started in a terminal in a project's folder, after the page asked.
        work.terminal = std::make_shared<DesktopTerminal>();
        work.locateClaude = [] { return locateClaude(); };
        // Folders shown through the file manager's ShowFolders, else opened.
        auto folders = std::make_shared<FileManagerFolders>();
        work.showFolder = [folders](QString path) { return folders->showFolder(std::move(path)); };
        work.openUrl = [](const QUrl &url) {
            if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
                return false;
            return QDesktopServices::openUrl(url);
        };
        work.home = QDir::homePath();
        // Reply opens the waiting mail as the paperwork page's does (its Message-ID as the mail
        // reader stored it when the loose end has none); a promise's app by its desktop id.
        {
            auto client = std::make_shared<XdgMailClient>();
            work.mail = client;
            work.openApp = [client](const QString &id) { return client->launchApplication(id); };
            if (MailArea *mailArea = areaPart<MailArea>(list()))
                work.messageId = [reading = &mailArea->readingStore()](const QString &key) { return reading->messageID(key); };
        }
        work.openSettings = [this](const QString &tab) {
            if (SettingsArea *settingsArea = areaPart<SettingsArea>(list()))
                settingsArea->showSettingsWindow(settingstab::fromRaw(tab));
        };
        // "Your recap" from the proactive settings' recap hour on, opening the end-of-day window.
        work.recapHour = [this] {
            ProactiveArea *proactive = areaPart<ProactiveArea>(list());
            return proactive ? proactive->settings().recapHour() : 24;
        };
        work.openRecap = [this] {
            if (MorningArea *morning = areaPart<MorningArea>(list()))
                morning->openEndOfDay();
        };
        work.timeText = [](const QDateTime &at) { return clockText(at, TripClock::desktop()); };
        // Meetings from the calendars, as the briefs read them (access as the calendar tools').
        work.events = [settings = &p.settings](QDateTime from, QDateTime to) {
            return brief::fetchEvents(brief::EventReach::fromSettings(*settings), from, to);
        };
        // Today's free time as the day plan finds it in the user's working day; Keep writes into
        // the calendar the settings name, with an entry in the one undo journal.
        work.freeTime = [settings = &p.settings](const QList<brief::Event> &events, const QDateTime &now) {
            QList<work::FreeSpan> free;
            for (const day::Interval &span : day::freeTime(events, UserProfile::load(*settings), now))
                free << work::FreeSpan{span.start, span.end};
            return free;
        };
        work.journal = &p.journal;
        work.undo = [undoer = &p.desktop.undoer](QUuid entry) { return undoJournalEntry(undoer, entry); };
        // The week and the week before from the screen memory, as the dashboard read them last;
        // the 30-day span read from the memory itself.
        if (DayArea *dayArea = areaPart<DayArea>(list())) {
            work.memory.week = [dayArea]() -> std::optional<std::pair<QList<day::WorkDay>, QList<day::WorkDay>>> {
                day::TodaySources *today = dayArea->today();
                if (!today || !today->week())
                    return std::nullopt;
                return std::pair{*today->week(), today->weekBefore().value_or(QList<day::WorkDay>())};
            };
            work.memory.follow = [dayArea](QObject *receiver, std::function<void()> changed) {
                if (day::TodaySources *today = dayArea->today())
                    QObject::connect(today, &day::TodaySources::weekChanged, receiver, changed);
            };
        }
        if (MemoryArea *memory = areaPart<MemoryArea>(list())) {
            work.memory.on = [memory] { return memory->openStore() != nullptr; };
            work.memory.sessions = [memory]() -> day::SessionReader {
                MemoryStore *store = memory->openStore();
                if (!store)
                    return {};
                return [store](const QDateTime &from, const QDateTime &to) -> std::optional<QList<MemorySession>> {
                    const MemoryResult<QList<MemoryStore::Session>> sessions = store->sessions(from, to, 0).result();
                    if (!sessions)
                        return std::nullopt;
                    return *sessions;
                };
            };
            work.memory.distractions = defaultDistractions();
        }
        // The code card: GitHub through the user's own gh, its answer kept five minutes.
        const QStringList ghPlaces = work::GitHubAccess::candidates(QDir::homePath());
        auto github = std::make_shared<work::GitHubAccess>(work::GitHubAccess::Setup{ghPlaces});
        work.github = [github](QDateTime now) { return work::GitHubAccess::load(github, std::move(now)); };
        work.ghFound = [ghPlaces] { return work::GitHubAccess::ghPath(ghPlaces).has_value(); };
        // The tracker's open issues while the "linear" connection is signed in.
        if (McpArea *mcp = areaPart<McpArea>(list())) {
            auto tracker = std::make_shared<work::TrackerIssues>(
                [mcp] {
                    const std::shared_ptr<RemoteServices> remote = mcp->remote();
                    return remote && remote->signIns()->isConnected(QStringLiteral("linear"));
                },
                [mcp](std::chrono::milliseconds timeout) {
                    const std::shared_ptr<RemoteServices> remote = mcp->remote();
                    return callTracker(remote ? std::weak_ptr<RemoteTools>(remote->tools()) : std::weak_ptr<RemoteTools>(), timeout);
                });
            work.issues = [tracker](QDateTime now) { return work::TrackerIssues::load(tracker, std::move(now)); };
            // The Connectors part: the connections catalogue and sign-ins, and the settings'
            // own connect and disconnect.
            work.connectors = remoteConnectors([mcp] { return mcp->remote(); });
        }
        measured(std::make_unique<WorkArea>(std::move(work)));
    }
    // The life page's Documents part comes from the documents area.
    if (LifeArea *life = areaPart<LifeArea>(list())) {
        DocumentsArea *area = documents.get();
        LifeArea::RecordsPart records;
        records.view = DocumentsArea::recordsView();
        records.properties = [area](QObject *owner) { return area->recordsProperties(owner); };
        records.prepareEngine = [](QQmlEngine &engine) { DocumentsArea::prepareRecordsEngine(engine); };
        records.reload = [area] { area->reloadRecords(); };
        life->useRecordsPart(std::move(records));
    }
    // A tool that changed the documents (on any thread) refreshes the sections on the main thread,
    // unless the area is gone by then.
    documents->whenChanged([area = documents.get()] {
        QMetaObject::invokeMethod(area->context(), [area] { area->reloadRecords(); }, Qt::QueuedConnection);
    });
    // The home page's household cards: the upkeep jobs of the documents area, the orders of the
    // paperwork area.
    if (HomeArea *home = areaPart<HomeArea>(list())) {
        HouseholdSources household;
        UpkeepStore *upkeepStore = &documents->upkeep();
        household.upkeep = [upkeepStore] { return upkeepStore->items(); };
        household.follow = [upkeepStore](const upkeep::Template &job, const QDateTime &now) { return upkeepStore->follow(job, now); };
        household.markDone = [upkeepStore](const QUuid &id, const QDateTime &now) { return upkeepStore->markDone(id, now); };
        household.region = [area = documents.get()] { return area->region(); };
        if (PaperworkArea *paperwork = areaPart<PaperworkArea>(list())) {
            Orders *orders = &paperwork->orders();
            household.comingUp = [orders](const QDateTime &now) { return orders->comingUp(now); };
            household.arrivingToday = [orders](const QDateTime &now) { return orders->arrivingToday(now); };
        }
        // Parcels come to the door only while the life feature Orders is on.
        if (LifeArea *life = areaPart<LifeArea>(list()))
            household.ordersOn = [settings = &life->lifeSettings()] { return settings->isOn(LifeFeature::Orders); };
        home->useHousehold(std::move(household));
    }
    measured(std::move(documents));
    measured(std::make_unique<UpdatesArea>(p.updates, p.settings, p.notices));
    measured(std::make_unique<BackupArea>(p.settings, p.notices));
    // The notifier takes no Approve from a locked screen.
    std::unique_ptr<SessionWatch> session;
    if (!isTestRun())
        session = std::make_unique<LogindSessionWatch>(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
    // The scheduler's focus nudge reads the screen memory and hears app switches; its clash
    // check reads the calendar.
    ProactiveArea::Checks checks;
    checks.activations = p.desktop.activations.get();
    if (!isTestRun())
        checks.idle = std::make_unique<DesktopIdleTime>();
    if (MemoryArea *memory = areaPart<MemoryArea>(list()))
        checks.recentSessions = [memory](QDateTime from, QDateTime to) { return recentScreenSessions(memory, from, to); };
    // Habits come from the screen memory, less what the routines already do.
    if (MemoryArea *memory = areaPart<MemoryArea>(list()))
        checks.habitUses = [memory](QDateTime from, QDateTime to) { return habitUses(memory, from, to); };
    checks.routineInstructions = [routines = m_routines.get()] {
        QStringList instructions;
        for (const Routine &routine : routines->routines())
            instructions << routine.instruction;
        return instructions;
    };
    if (calendar) {
        checks.planClashes = [calendar](QDateTime now) { return calendarClashes(calendar, now); };
        checks.calendar = [calendar](QDateTime from, QDateTime to) { return calendarEvents(calendar, from, to); };
    }
    // The built-in meeting and disk routines do those jobs while they are on; the scheduler's own
    // checks speak once the user turns them off.
    checks.meetingRoutine = [settings = &p.settings] {
        return Anticipations::isOn(*settings, Anticipations::Kind::Meetings);
    };
    checks.diskRoutine = [settings = &p.settings] {
        return Anticipations::isOn(*settings, Anticipations::Kind::DiskSpace);
    };
    checks.durationText = [](double seconds) { return shortDuration(seconds); };
    // The one renewal check of the day is the scheduler's; the documents area posts them.
    if (DocumentsArea *documentsArea = areaPart<DocumentsArea>(list()))
        checks.remindRenewals = [documentsArea](QDateTime now) { documentsArea->remindRenewals(now); };
    // The morning brief and the evening wind-down show the morning area's briefs; the recap reads
    // the day's screen time; tonight's bedtime is the day planner's.
    if (MorningArea *morningArea = areaPart<MorningArea>(list())) {
        checks.dayBrief = [morningArea, settings = &p.settings](QDateTime now, bool evening) {
            return toldBrief(morningArea, settings, now, evening);
        };
        // The day area's brief carries the weather where the trips' forecast service is there.
        checks.briefWeather = areaPart<TripsArea>(list()) != nullptr;
        if (checks.briefWeather)
            checks.location = std::make_shared<GeoClueLocationSource>(QDBusConnection::systemBus(), QStringLiteral("mivel"));
        checks.setBedtime = [settings = &p.settings](std::optional<QDateTime> bedtime) {
            if (bedtime)
                day::setBedtime(*settings, *bedtime);
            else
                settings->remove(QLatin1String(day::kBedtimeKey));
        };
        checks.bedtime = [settings = &p.settings] { return day::storedBedtime(*settings); };
    }
    checks.timeText = [](QDateTime at) { return clockText(at, TripClock::desktop()); };
    if (MemoryArea *memory = areaPart<MemoryArea>(list()))
        checks.recap = [memory](QDateTime from, QDateTime to) { return dayRecap(memory, from, to); };
    measured(std::make_unique<ProactiveArea>(p.settings, p.notices, p.journal, p.desktop.undoer, std::move(session),
                                             std::move(checks)));
    // Your day records its answers in the proactive area's outcomes.
    if (ProactiveArea *proactive = areaPart<ProactiveArea>(list()))
        if (MorningArea *morningArea = areaPart<MorningArea>(list()))
            morningArea->useOutcomes(&proactive->outcomes());
    // A request naming a saved mode runs it in its chat, through the automations' runner.
    if (ProactiveArea *proactive = areaPart<ProactiveArea>(list()))
        if (ConversationArea *talk = areaPart<ConversationArea>(list())) {
            ModeStore *modes = &proactive->modes();
            talk->useModes(
                [modes](const QString &text) -> std::optional<ChatMode> {
                    if (const std::optional<Mode> mode = modes->named(text))
                        return ChatMode{mode->id, mode->name};
                    return std::nullopt;
                },
                [proactive, modes](ChatMode named, ToolContextPtr parent, QString origin) -> QCoro::Task<ChatModeRun> {
                    ChatModeRun run;
                    const std::optional<Mode> mode = modes->find(named.id);
                    if (!mode) {
                        run.failed << named.name + QStringLiteral(" mode (it was deleted)");
                        co_return run;
                    }
                    // A retry runs only the steps that failed the last time.
                    Mode steps = *mode;
                    if (!named.steps.isEmpty()) {
                        steps.steps.clear();
                        for (int i : std::as_const(named.steps))
                            if (i >= 0 && i < mode->steps.size())
                                steps.steps << mode->steps.at(i);
                    }
                    const ModeOutcome outcome = co_await proactive->runModeIn(steps, std::move(parent), std::move(origin));
                    run.summary = outcomeSummary(outcome);
                    run.failed = outcome.failed;
                    run.undoID = outcome.undoID;
                    for (int i : outcome.failedSteps)
                        run.failedSteps << (named.steps.isEmpty() ? i : named.steps.value(i));
                    co_return run;
                });
        }
    // The automations run as windowless turns of the conversation's chats, started by the
    // scheduler on the desktop's context events.
    if (ProactiveArea *proactive = areaPart<ProactiveArea>(list())) {
        if (!isTestRun())
            m_contextEvents = std::make_unique<LinuxContextEvents>(
                QDBusConnection::systemBus(),
                std::make_unique<LogindSessionWatch>(QDBusConnection::systemBus(), QDBusConnection::sessionBus()));
        RoutineRunner::Turn turn;
        if (ConversationArea *talk = areaPart<ConversationArea>(list()))
            turn = chatTurn({talk->chatPorts(), p.journal, toolSocketPath().value_or(QString())});
        ProactiveArea::RoutineParts routineParts{*m_routines, std::move(turn), m_contextEvents.get(), {}};
        // App automations: the app in front at each activation; the tools name installed apps,
        // read on the main thread whatever thread the tool runs on.
        routineParts.activations = p.desktop.activations.get();
        if (routineParts.activations)
            routineParts.front = [reader = QPointer<FrontAppReader>(&p.desktop.front)] { return frontProcess(reader); };
        routineParts.installedApps = [entries = &p.desktop.entries] {
            QList<DesktopEntry> apps;
            QCoreApplication *app = QCoreApplication::instance();
            if (!app || QThread::currentThread() == app->thread())
                return entries->all();
            QMetaObject::invokeMethod(app, [&] { apps = entries->all(); }, Qt::BlockingQueuedConnection);
            return apps;
        };
        proactive->useRoutines(std::move(routineParts));
        // The panel's automations page over the same store, runner and modes.
        AutomationListServices page;
        page.routines = m_routines.get();
        page.runner = proactive->routineRunner();
        page.modes = &proactive->modes();
        page.journal = &p.journal;
        page.undo = [undoer = &p.desktop.undoer](QUuid entry) { return undoJournalEntry(undoer, entry); };
        page.runMode = [proactive, talk = areaPart<ConversationArea>(list())](QUuid id) {
            runModeFromPanel(talk, proactive, id, QStringLiteral("Automations"));
        };
        AutomationList::use(std::move(page));
        // An automation or mode the agent made, changed or deleted is put back on undo.
        p.desktop.records.add(QString::fromLatin1(kAutomationUndoStore),
                              [routines = m_routines.get()](const UndoJournal::Record &record) {
                                  return restoreAutomation(*routines, record);
                              });
        p.desktop.records.add(QString::fromLatin1(kModeUndoStore),
                              [modes = &proactive->modes()](const UndoJournal::Record &record) {
                                  return restoreMode(*modes, record);
                              });
    }
    // The home page's modes row offers the user's modes that work the home and runs them
    // through the one mode runner.
    if (HomeArea *home = areaPart<HomeArea>(list()))
        if (ProactiveArea *proactive = areaPart<ProactiveArea>(list())) {
            m_homeModes = std::make_unique<HomeModes>(proactive->modes());
            home->useModes(m_homeModes.get(), [store = &proactive->modes()](QUuid id) { return runHomeMode(*store, id); });
        }
    // Order notices go through the proactive notice queue.
    if (PaperworkArea *paperwork = areaPart<PaperworkArea>(list()))
        if (ProactiveArea *proactive = areaPart<ProactiveArea>(list())) {
            Notices *queue = &proactive->notices();
            queue->allowPrompts({"What parcels are arriving today?", "Help me return the order with the soonest return date."});
            paperwork->useNotices([queue](const OrderNotice &n, const QDateTime &now) { return queue->post(orderNotice(n), now); },
                                  [queue](const QDateTime &now) { queue->deliver(now); });
        }
    // A new boarding pass is told through the notice queue.
    if (TripsArea *tripsArea = areaPart<TripsArea>(list()))
        if (ProactiveArea *proactive = areaPart<ProactiveArea>(list()))
            tripsArea->useNotices([queue = &proactive->notices()](const BoardingNotice &n, const QDateTime &now) {
                Notice notice;
                notice.key = n.key;
                notice.kind = Notice::Kind::Travel;
                notice.title = n.title;
                notice.body = n.body;
                notice.validUntil = n.validUntil;
                const bool queued = queue->post(std::move(notice), now);
                if (queued)
                    queue->deliver(now);
                return queued;
            });
    // The trip reminders go through the notice queue; the passport checks read the documents.
    if (TripsArea *tripsArea = areaPart<TripsArea>(list())) {
        if (ProactiveArea *proactive = areaPart<ProactiveArea>(list())) {
            Notices *queue = &proactive->notices();
            tripsArea->useCheckInReminders([notifier = &proactive->notifier()](const CheckInNotification &n) {
                const auto kept = notifier->schedule(n.title, n.body, n.at, n.identifier);
                if (!kept)
                    notifier->post(QStringLiteral("The check-in reminder wasn't set"), kept.error());
                return kept.has_value();
            });
            tripsArea->useReminders([queue](const TripAutopilot::Reminder &r, const QDateTime &now) {
                const bool queued = queue->post(tripReminderNotice(r), now);
                if (queued)
                    queue->deliver(now);
                return queued;
            });
            // A trip's new id takes over what was queued and told under its old one.
            tripsArea->useIdMoves([queue](const QString &from, const QString &to, bool rescheduled) {
                queue->moveKeys(from, to, rescheduled ? Notices::Waiting::Drop : Notices::Waiting::Move);
            });
            tripsArea->useCheckInCancel([notifier = &proactive->notifier()](const QString &identifier) {
                notifier->scheduled().cancel(identifier);
            });
        }
        if (DocumentsArea *documentsArea = areaPart<DocumentsArea>(list()))
            tripsArea->useDocuments([store = &documentsArea->documents()] { return travelDocuments(store->all()); });
    }
    // Renewal reminders and upkeep notices go through the one notice queue.
    if (DocumentsArea *documentsArea = areaPart<DocumentsArea>(list()))
        if (ProactiveArea *proactive = areaPart<ProactiveArea>(list())) {
            proactive->notices().allowPrompts({"Show the receipt whose warranty ends first, and what its warranty covers.",
                                               "Open my year-end pack."});
            documentsArea->useNotices(paperworkNoticeQueue(proactive->notices()));
        }
    // The phone link: after the proactive assistant, before the Downloads watcher; announced through
    // the desktop's one DNS-SD client. Its today view reads the dashboard overview's stores as the
    // today page's cards do (their reach is handed in below).
    auto phoneOverview = std::make_shared<std::optional<overview::StoreReach>>();
    {
        auto phoneArea = std::make_unique<PhoneArea>(PhoneArea::Parts{p.settings, *p.engines.secretStore(), p.desktop.discovery.get()});
        // What a paired phone's requests reach: the money area's ledger, bills and subscriptions,
        // the life settings, the documents, orders, loose ends, trips and boarding passes, the
        // mail reader's one-file read and routes for photos of papers, the chats for questions.
        MoneyArea *money = areaPart<MoneyArea>(list());
        LifeArea *life = areaPart<LifeArea>(list());
        if (money && life) {
            phone::PhoneRequests::Stores stores{p.settings, life->lifeSettings(), money->ledger(), money->bills(), money->subscriptions()};
            stores.rates = &money->rates();
            if (DocumentsArea *documentsArea = areaPart<DocumentsArea>(list()))
                stores.documents = &documentsArea->documents();
            if (PaperworkArea *paperworkArea = areaPart<PaperworkArea>(list()))
                stores.orders = &paperworkArea->orders();
            if (MailArea *mailArea = areaPart<MailArea>(list())) {
                stores.looseEnds = &mailArea->looseEnds();
                stores.readNow = [reader = &mailArea->reader()](MailItem item, QDateTime now) {
                    return reader->readOne(std::move(item), now);
                };
                stores.routeReading = [files = &mailArea->fileReader()](FileReading reading) {
                    return files->routeReading(std::move(reading));
                };
            }
            if (TripsArea *tripsArea = areaPart<TripsArea>(list())) {
                stores.trips = &tripsArea->gathering();
                stores.passes = &tripsArea->boardingPasses();
                stores.entryAnswers = [prep = &tripsArea->preparation()] { return prep->known(); };
            }
            if (ProactiveArea *proactive = areaPart<ProactiveArea>(list()))
                stores.eveningHour = [settings = &proactive->settings()] { return settings->eveningHour(); };
            // Notes from the phone go into the health store (its area comes later, so it is looked
            // up at each note).
            stores.health = [this]() -> health::HealthStore * {
                HealthArea *healthArea = areaPart<HealthArea>(list());
                return healthArea ? &healthArea->store() : nullptr;
            };
            stores.meals = [this]() -> food::MealStore * {
                HealthArea *healthArea = areaPart<HealthArea>(list());
                return healthArea ? healthArea->meals() : nullptr;
            };
            stores.insights = [this] {
                const HealthArea *healthArea = areaPart<HealthArea>(list());
                const health::HealthInsights *insights = healthArea ? healthArea->insights() : nullptr;
                if (!insights)
                    return phone::InsightsNow{};
                return phone::InsightsNow{insights->phoneInsights(), insights->forecastResult(), insights->sleepResult()};
            };
            // The phone's health page waits for the wearables' latest, 4 s at most.
            stores.pullHealth = [this]() -> QCoro::Task<void> {
                HealthArea *healthArea = areaPart<HealthArea>(list());
                return pullLatestHealth(healthArea ? QPointer<wearables::LatestHealth>(healthArea->latestHealth()) : nullptr,
                                        false, std::chrono::seconds(4));
            };
            stores.documentText = [recognizer](QString path) -> QCoro::Task<QString> {
                auto reading = ReadFile::documentText(std::move(path), recognizer);
                const std::optional<QString> text = co_await std::move(reading);
                co_return text.value_or(QString());
            };
            stores.inbox = QDir(dataFolder()).filePath(QStringLiteral("phone-inbox"));
            // A photo that is no paper is read as a meal as the health page reads a dropped one.
            stores.readMealPhoto = [this](QString path) {
                const HealthArea *healthArea = areaPart<HealthArea>(list());
                if (!healthArea)
                    return []() -> QCoro::Task<std::expected<std::variant<food::Meal, food::NotFood>, QString>> {
                        co_return std::unexpected(QStringLiteral("Meal photos can't be read right now."));
                    }();
                return healthArea->readMealPhoto(std::move(path));
            };
            stores.findings = [this] {
                const HealthArea *healthArea = areaPart<HealthArea>(list());
                const health::HealthInsights *insights = healthArea ? healthArea->insights() : nullptr;
                return insights ? insights->highConfidenceFindings() : QList<health::LifeFinding>{};
            };
            // Today's brief (tonight's from the evening hour), the your-day picks and the
            // dashboard overview's cards.
            if (DayArea *dayArea = areaPart<DayArea>(list())) {
                stores.brief = [dayArea](QDateTime now, bool evening) {
                    return evening ? dayArea->buildEvening(now) : dayArea->buildBrief(now);
                };
                stores.overviewStores = [phoneOverview](QDateTime now, QList<Trip> trips) {
                    return *phoneOverview ? overview::readStores(**phoneOverview, now, trips) : overview::Inputs{now};
                };
                stores.overviewDay = [phoneOverview, sources = QPointer<day::TodaySources>(dayArea->today())](overview::Inputs &in) {
                    if (!*phoneOverview)
                        return;
                    const std::optional<QList<Trip>> trips = in.trips;
                    overview::readDay(sources.data(), **phoneOverview, in);
                    in.trips = trips;
                    if ((*phoneOverview)->entry && trips)
                        in.entry = (*phoneOverview)->entry(*trips, in.now);
                };
            }
            if (MorningArea *morningArea = areaPart<MorningArea>(list()); morningArea && morningArea->yourDay()) {
                stores.picksLive = [settings = &p.settings](QDateTime now) { return morning::suggestionsLive(*settings, now); };
                stores.yourDay = [morningArea] { return morningArea->yourDay(); };
            }
            if (ProactiveArea *proactive = areaPart<ProactiveArea>(list()))
                stores.outcomes = [outcomes = &proactive->outcomes()]() -> const Outcomes * { return outcomes; };
            // The week ahead on the week brief's day, from the life area's own builder (its stores
            // are handed to it further down, before any request can come).
            stores.weekBrief = [builder = &life->weekBrief()](QDateTime now) { return builder->build(std::move(now)); };
            if (ConversationArea *talk = areaPart<ConversationArea>(list()))
                stores.questions.emplace(phone::PhoneRequests::Questions{talk->chatPorts(), p.journal, toolSocketPath().value_or(QString())});
            phoneArea->useRequests(std::move(stores));
        }
        measured(std::move(phoneArea));
    }
    // The file intake reads new downloads through the mail reader's file reading; locked PDFs wait
    // in the money area's locked files, their unlocked copies routed again; what was filed is told
    // in the activity log and through the notice queue.
    if (MailArea *mailArea = areaPart<MailArea>(list()))
        if (MoneyArea *money = areaPart<MoneyArea>(list())) {
            IntakeArea::Parts intake;
            intake.settings = &p.settings;
            intake.downloads = IntakeArea::downloadsFolder();
            FileReader *reader = &mailArea->fileReader();
            intake.router.readFile = [reader](QString path, QString text, std::optional<FileOrigin> mail,
                                              std::optional<QDateTime> received, QDateTime now) {
                return reader->readAsMail(std::move(path), std::move(text), std::move(mail), received, now);
            };
            intake.router.documentText = [recognizer](QString path) -> QCoro::Task<QString> {
                auto reading = ReadFile::documentText(std::move(path), recognizer);
                const std::optional<QString> text = co_await std::move(reading);
                co_return text.value_or(QString());
            };
            intake.router.isLocked = [](const QString &path) { return isPasswordLockedPdf(path); };
            LockedFiles *locked = &money->lockedFiles();
            intake.router.locked = locked;
            intake.takeOverPasswords = [locked] { return locked->takeOverPasswords(); };
            if (p.activity)
                intake.router.log = [activity = p.activity](ActivityEntry entry) { activity->add(std::move(entry)); };
            if (ProactiveArea *proactive = areaPart<ProactiveArea>(list()))
                intake.router.tell = [notices = &proactive->notices()](const FileNotice &n, const QDateTime &now) {
                    Notice notice;
                    notice.key = n.key;
                    notice.kind = Notice::Kind::Info;
                    notice.title = n.title;
                    notice.body = n.body;
                    notice.prompt = n.prompt;
                    if (notices->post(notice, now))
                        notices->deliver(now);
                };
            auto area = std::make_unique<IntakeArea>(std::move(intake));
            routeUnlockedCopies(*locked, area->router());
            // Files dropped on the life page are read by the same router; its card tells the result.
            if (LifeArea *life = areaPart<LifeArea>(list()))
                life->useFileRouter([router = &area->router()](QString path) {
                    return router->route(std::move(path), std::nullopt, QDateTime::currentDateTimeUtc(), std::nullopt,
                                         false);
                });
            measured(std::move(area));
        }
    // Health: the one health store, the wearables' sign-ins (the browser watched through
    // Chromium's debug port, as the screen memory reads it) and Settings › Health; its notices
    // go through the notice queue.
    {
        HealthArea::Parts health{p.settings, p.engines.secretStore(), dataFolder(), isTestRun(),
                                 [](const QUrl &address) { return QDesktopServices::openUrl(address); },
                                 signInBrowserPage(&p.desktop.front, &p.settings)};
        health.trash = &p.desktop.trash;
        health.records = &p.desktop.records;
        health.engines = &p.engines;
        health.journal = &p.journal;
        health.clockHours = [] { return desktopHourCycle(); };
        auto area = std::make_unique<HealthArea>(std::move(health));
        // "Add blood test" asks the desktop's own file chooser.
        area->useFilePicker(std::make_shared<PortalFilePicker>(QDBusConnection::sessionBus()));
        // The jet-lag plans on the trips' preparation rows start from the bedtime and sleep of the
        // user's recorded days (the health area is looked up at each call: it goes before trips).
        if (TripsArea *tripsArea = areaPart<TripsArea>(list()))
            tripsArea->useUsualSleep([this] {
                const HealthArea *healthArea = areaPart<HealthArea>(list());
                const health::HealthInsights *insights = healthArea ? healthArea->insights() : nullptr;
                return insights ? JetLag::usualSleep(insights->days()) : JetLag::UsualSleep{};
            });
        // A supplement the health tools noted or stopped is put back on undo.
        p.desktop.records.add(QString::fromLatin1(health::kSupplementUndoStore),
                              [healthArea = area.get()](const UndoJournal::Record &record) {
                                  return health::restoreSupplement(healthArea->store(), record);
                              });
        // A sample log_habit noted is taken out on undo.
        p.desktop.records.add(QString::fromLatin1(health::kHabitUndoStore),
                              [healthArea = area.get()](const UndoJournal::Record &record) {
                                  return health::restoreHabitLog(healthArea->store(), record);
                              });
        if (ProactiveArea *proactive = areaPart<ProactiveArea>(list()))
            area->useNotices([queue = &proactive->notices()](const HealthNotice &n, const QDateTime &now) {
                Notice notice;
                notice.key = n.key;
                notice.kind = Notice::Kind::Health;
                notice.title = n.title;
                notice.body = n.body;
                notice.urgent = n.urgent;
                notice.anyHour = n.anyHour;
                if (n.validUntil.isValid())
                    notice.validUntil = n.validUntil;
                const bool queued = queue->post(std::move(notice), now);
                if (queued)
                    queue->deliver(now);
                return queued;
            });
        // The health insights and nudges: whether the queue told a key, the health findings'
        // signal marks, and the screen memory's sessions with the screen lock for the break
        // reminders.
        if (ProactiveArea *proactive = areaPart<ProactiveArea>(list())) {
            area->useNoticeTold([queue = &proactive->notices()](const QString &key) { return queue->told(key); });
            if (MemoryArea *memory = areaPart<MemoryArea>(list()))
                area->useScreen(
                    [memory](QDateTime from, QDateTime to) -> QCoro::Task<std::optional<QList<std::pair<QDateTime, QDateTime>>>> {
                        const auto sessions = co_await recentScreenSessions(memory, std::move(from), std::move(to));
                        if (!sessions)
                            co_return std::nullopt;
                        QList<std::pair<QDateTime, QDateTime>> spans;
                        for (const Proactive::ScreenSession &s : *sessions)
                            spans.append({s.start, s.end});
                        co_return spans;
                    },
                    [presence = &proactive->presence()] { return presence->screenIsLocked(); });
        }
        area->useFindingMarks({[marks = m_signalMarks.get()](const QDateTime &now) {
                                   return marks->confidenceBar(SignalKind::Health, now);
                               },
                               [marks = m_signalMarks.get()](const QStringList &ids, const QDateTime &now) {
                                   marks->markShown(SignalKind::Health, ids, now);
                               },
                               [marks = m_signalMarks.get()](const QString &id) {
                                   return marks->isSettled(SignalKind::Health, id);
                               },
                               [marks = m_signalMarks.get()](const QString &id) {
                                   const auto mark = marks->latestMark(SignalKind::Health, id);
                                   return mark && mark->confirmed;
                               },
                               [marks = m_signalMarks.get()](const QString &id, const QString &reason) {
                                   if (reason.isEmpty()) {
                                       marks->markConfirmed(SignalKind::Health, id, QString());
                                       return;
                                   }
                                   if (const std::optional<NotRight> why = fromRawValue<NotRight>(reason))
                                       marks->record(SignalMarks::Mark{SignalKind::Health, id,
                                                                       QDateTime::currentDateTimeUtc(), false, false,
                                                                       *why, QString()});
                               }});
        measured(std::move(area));
    }
    // The trips page's To check asks, after the unsure trips, about the promises the finder isn't
    // sure of (the last two weeks', as the day's list reads them) and the health insights' links
    // not sure yet; an answer is the same mark the promise card and the health page record.
    if (TripsArea *tripsArea = areaPart<TripsArea>(list())) {
        std::shared_ptr<promises::FoundPromises> found;
        if (PromisesArea *promisesArea = areaPart<PromisesArea>(list()))
            found = std::dynamic_pointer_cast<promises::FoundPromises>(promisesArea->promiseSource());
        tripsArea->useOtherUnsure([this, found, marks = m_signalMarks.get()](QDateTime now) {
            QList<Maybe> health;
            const HealthArea *healthArea = areaPart<HealthArea>(list());
            const health::HealthInsights *insights = healthArea ? healthArea->insights() : nullptr;
            if (insights)
                for (const health::LifeFinding &finding : insights->mediumConfidenceFindings()) {
                    Maybe maybe;
                    maybe.kind = SignalKind::Health;
                    maybe.key = finding.id;
                    maybe.question = QStringLiteral("Is this right?");
                    maybe.text = finding.title;
                    maybe.evidence.source = QStringLiteral("Your health data");
                    maybe.evidence.quote = finding.advice;
                    maybe.evidence.excerpt = finding.basis;
                    health << maybe;
                }
            return unsureFindings(found, marks, now.addSecs(-day::TodaySources::kPromiseLookBack.count()), now,
                                  std::move(health));
        });
    }
    BackupArea *backup = areaPart<BackupArea>(list());
    measured(std::make_unique<OnboardingArea>(
        p.settings,
        [this](const QString &tab) {
            if (SettingsArea *settings = areaPart<SettingsArea>(list()))
                settings->showSettingsWindow(settingstab::fromRaw(tab));
        },
        [backup] { backup->showRestoreWindow(); },
        [lister, settings = &p.settings] { return lookForMail(lister, settings); }));
    // Nothing proactive opens over the first-run window; its first check runs once it went.
    if (ProactiveArea *proactive = areaPart<ProactiveArea>(list())) {
        OnboardingArea *onboarding = areaPart<OnboardingArea>(list());
        proactive->holdWhileFirstRun([onboarding] { return onboarding->firstRunOpen(); });
        onboarding->whenFirstRunGoes([proactive] { proactive->firstRunOver(); });
    }
    // The first run's wearables row: connected while WHOOP, else Fitbit, holds a sign-in.
    if (const HealthArea *healthArea = areaPart<HealthArea>(list()))
        areaPart<OnboardingArea>(list())->setWearableConnected([healthArea] {
            const signin::WearableSignIns &signIns = healthArea->signIns();
            return !signIns.record(QStringLiteral("whoop")).tokens.value_or(QString()).isEmpty()
                   || !signIns.record(QStringLiteral("fitbit")).tokens.value_or(QString()).isEmpty();
        });
    // The settings window hosts every other area's pages.
    MemoryArea *memory = areaPart<MemoryArea>(list());
    auto areaTabs = [this] {
        QList<AreaSettingsTab> tabs;
        for (Area *area : list())
            tabs << area->settingsTabs();
        return tabs;
    };
    std::function<MemoryTab::Services(QObject *)> memoryTab;
    if (memory)
        memoryTab = [memory](QObject *owner) { return memoryTabParts(*memory, owner); };
    SettingsArea::Parts settingsParts{p.desktop, p.settings, p.journal, p.engines, p.updates, p.accessibility, memoryTab,
                                      &chats, areaTabs, [onboarding = areaPart<OnboardingArea>(list())] {
                                          if (onboarding)
                                              onboarding->showFirstRun();
                                      },
                                      &p.notices, {}, {}, std::make_shared<AIConnections>(p.settings)};
    if (backup) {
        BackupStore *backups = &backup->store();
        settingsParts.memoryCopies = [backups] {
            const BackupStore::Copies found = backups->copies();
            const QString folder = backups->folder();
            return MemoryTab::MemoryCopies{found.backups, folder, found.beforeRestore,
                                           !folder.isEmpty() && !QFileInfo(folder).isDir()};
        };
        settingsParts.deleteMemoryCopies = [backups](const MemoryTab::MemoryCopies &copies) -> std::expected<void, QString> {
            const auto deleted = backups->deleteCopies({copies.backups, copies.beforeRestore});
            if (!deleted)
                return std::unexpected(deleted.error().message());
            return {};
        };
    }
    measured(std::make_unique<SettingsArea>(std::move(settingsParts)));
    // The dashboard window holds every area's pages, with the root's one side chat over them.
    ConversationArea *talk = areaPart<ConversationArea>(list());
    DashboardArea::Parts dashboardParts{
        p.settings, p.journal, talk->chatPorts(), toolSocketPath().value_or(QString()), [talk] { return talk->panelServices(); },
        [talk]() -> ChatPlaces * { return talk->chatsWindow(); }, [this] {
            QList<AreaDashboardPage> pages;
            for (Area *area : list())
                pages << area->dashboardPages();
            return pages;
        }};
    // The palette marks the money area's bills paid while the life switch for bills is on.
    if (MoneyArea *money = areaPart<MoneyArea>(list()))
        dashboardParts.bills = paletteBillsOf(money->bills(), p.settings);
    // The palette keeps the week's best stretch tomorrow as deep work and starts coding agents
    // through the work area.
    if (WorkArea *workArea = areaPart<WorkArea>(list()))
        dashboardParts.workCommands = [workArea, undoer = &p.desktop.undoer] {
            WorkPaletteParts work;
            work.area = workArea;
            work.undo = [undoer](QUuid entry) { return undoJournalEntry(undoer, entry); };
            work.timeText = [](const QDateTime &at) { return clockText(at, TripClock::desktop()); };
            return workPaletteCommands(work);
        };
    // The update control reads new mail through the mail area's reader, sharing its status
    // with the Mail tab's Update.
    if (MailArea *mailArea = areaPart<MailArea>(list()))
        dashboardParts.makeUpdate = [mailArea, settings = &p.settings](std::function<void()> reload) -> std::unique_ptr<QObject> {
            return std::make_unique<UpdateControl>(mailArea->status(), *settings, &mailArea->reader(), std::move(reload));
        };
    // The section bar's caption tells the mail reading's status on the pages without a menu.
    if (MailArea *mailArea = areaPart<MailArea>(list())) {
        dashboardParts.statusLine = [status = &mailArea->status(), settings = &p.settings] {
            return status->line(*settings).value_or(QString());
        };
        dashboardParts.watchStatus = [status = &mailArea->status(), settings = &p.settings](QObject *receiver,
                                                                                          std::function<void()> changed) {
            for (auto signal : {&UnderstandingStatus::queuedChanged, &UnderstandingStatus::mailBusyChanged,
                                &UnderstandingStatus::problemChanged, &UnderstandingStatus::updatingChanged,
                                &UnderstandingStatus::storeProblemChanged, &UnderstandingStatus::unreadableChanged})
                QObject::connect(status, signal, receiver, changed);
            QObject::connect(settings, &SettingsStore::changed, receiver, [changed](const QString &key) {
                if (key.startsWith(QLatin1String("understanding.")))
                    changed();
            });
        };
    }
    if (DayArea *dayArea = areaPart<DayArea>(list()))
        dashboardParts.sources = [dayArea] {
            day::TodaySources *today = dayArea->today();
            if (!today)
                return DashboardSources::standard();
            QPointer<day::TodaySources> held(today);
            return DashboardSources{[held]() -> QCoro::Task<void> {
                                        if (!held)
                                            return []() -> QCoro::Task<void> { co_return; }();
                                        return held->load(QDateTime::currentDateTime());
                                    },
                                    today};
        };
    // Every pass of the dashboard pulls the latest health from the connected wearables (forced
    // by "Update now", else at most every two minutes) and holds for it six seconds at most; what
    // the last pull couldn't get is said in the section bar's caption when mail has nothing to say.
    if (HealthArea *healthArea = areaPart<HealthArea>(list()); healthArea && healthArea->latestHealth()) {
        QPointer<wearables::LatestHealth> latest(healthArea->latestHealth());
        std::function<DashboardSources()> day = std::move(dashboardParts.sources);
        dashboardParts.sources = [day, latest] {
            DashboardSources sources = day ? day() : DashboardSources::standard();
            sources.pull = [latest](bool force) { return pullLatestHealth(latest, force); };
            return sources;
        };
        std::function<QString()> mailLine = std::move(dashboardParts.statusLine);
        dashboardParts.statusLine = [mailLine, latest] {
            const QString line = mailLine ? mailLine() : QString();
            return line.isEmpty() && latest ? latest->problem() : line;
        };
        auto mailWatch = std::move(dashboardParts.watchStatus);
        dashboardParts.watchStatus = [mailWatch, latest](QObject *receiver, std::function<void()> changed) {
            if (mailWatch)
                mailWatch(receiver, changed);
            if (latest)
                QObject::connect(latest.data(), &wearables::LatestHealth::problemChanged, receiver, changed);
        };
    }
    measured(std::make_unique<DashboardArea>(std::move(dashboardParts)));
    // The chats window lets the side chat go when it loads or forgets the chat shown there.
    if (ConversationArea *talk = areaPart<ConversationArea>(list()))
        if (DashboardArea *dashboard = areaPart<DashboardArea>(list()))
            talk->useSideChat([dashboard]() -> Chat * {
                SideChat *side = dashboard->sideChat();
                return side ? &side->chat() : nullptr;
            });
    // daily_brief's card in the chats: its to-dos marked done in the task lists the brief reads,
    // its promises settled in the signal marks, another pass of the dashboard after each.
    {
        day::BriefCardServices cards;
        cards.complete = [settings = &p.settings](const brief::Reminder &reminder) -> std::expected<Undoable, QString> {
            const brief::EventReach reach = brief::reminderReach(*settings);
            if (!reach.allowed)
                return std::unexpected(QStringLiteral(
                    "Mivel may not change your task lists. Allow it in Settings › General (Calendars & Reminders)."));
            return morning::completeTask(calendarfolders::collections(reach.folders), reminder.id, QDateTime::currentDateTime());
        };
        if (m_signalMarks)
            cards.marks = std::make_shared<brief::SignalPromiseMarks>(
                *m_signalMarks, [](const brief::Promise &promise) { return brief::promiseKey(promise.text, promise.to); });
        cards.reloadDashboard = [this] {
            if (DashboardArea *dashboard = areaPart<DashboardArea>(list()))
                if (dashboard->dashboard())
                    dashboard->dashboard()->model().reload();
        };
        // "Read it to me" reads the brief as the morning window does, through the one speaker.
        if (VoiceArea *voice = areaPart<VoiceArea>(list())) {
            Speaker *speaker = &voice->speaker();
            cards.speech = [](const brief::Brief &brief) {
                morning::MorningBrief day;
                day.brief = brief;
                return morning::speech(day, QDateTime::currentDateTime(), TripClock::desktop());
            };
            cards.speak = [speaker](const QString &text) { speaker->speak(text); };
            cards.stop = [speaker] { speaker->stop(); };
            cards.speaker = speaker;
        }
        day::BriefCardModel::setServices(std::move(cards));
    }
    // The dashboard's promises for the life page's Money part and the trips page's Promises part:
    // the day's sources' list as the last pass found it, settled in the signal marks, another pass
    // of the dashboard after a verdict.
    if (DayArea *dayArea = areaPart<DayArea>(list()); dayArea && dayArea->today() && m_signalMarks) {
        DashboardArea *dashboard = areaPart<DashboardArea>(list());
        brief::PromiseFeed feed;
        QPointer<day::TodaySources> sources(dayArea->today());
        feed.promises = [sources] { return sources ? sources->promises() : QList<brief::Promise>{}; };
        feed.watch = [sources](QObject *receiver, std::function<void()> changed) {
            if (sources)
                QObject::connect(sources.data(), &day::TodaySources::promisesChanged, receiver, changed);
        };
        feed.marks = std::make_shared<brief::SignalPromiseMarks>(
            *m_signalMarks, [](const brief::Promise &promise) { return brief::promiseKey(promise.text, promise.to); });
        feed.reloadDashboard = [dashboard] {
            if (dashboard && dashboard->dashboard())
                dashboard->dashboard()->model().reload();
        };
        if (LifeArea *life = areaPart<LifeArea>(list()))
            life->usePromises(feed);
        if (TripsArea *tripsArea = areaPart<TripsArea>(list()))
            tripsArea->usePromises(feed);
    }
    // The today page's actions: the plan's journal entry and its undo, the promise rows' marks,
    // and another pass of the dashboard after a change.
    if (DayArea *dayArea = areaPart<DayArea>(list())) {
        DashboardArea *dashboard = areaPart<DashboardArea>(list());
        DayArea::Planning planning;
        planning.journal = &p.journal;
        planning.undo = [undoer = &p.desktop.undoer](QUuid entry) { return undoJournalEntry(undoer, entry); };
        planning.marks = m_signalMarks.get();
        if (p.activity)
            planning.log = [activity = p.activity](ActivityEntry entry) { activity->add(std::move(entry)); };
        planning.findings = [this]() -> QList<health::LifeFinding> {
            if (const HealthArea *healthArea = areaPart<HealthArea>(list()))
                if (const health::HealthInsights *insights = healthArea->insights())
                    return insights->highConfidenceFindings();
            return {};
        };
        planning.reloadDashboard = [dashboard] {
            if (dashboard && dashboard->dashboard())
                dashboard->dashboard()->model().reload();
        };
        // The energy planner's focus blocks: the text reader's cached readings of event titles.
        if (MailArea *mailArea = areaPart<MailArea>(list()))
            planning.focusReading = [sense = &mailArea->textSense()](const QString &title) -> std::optional<bool> {
                const std::optional<TextSense::Fields> fields = sense->cached(TextSense::Kind::Event, title);
                if (!fields || !fields->contains(QStringLiteral("focus")))
                    return std::nullopt;
                return fields->at(QStringLiteral("focus")) == QLatin1String("true");
            };
        // Titles without a reading are read as the mail readings are (only as the user allowed).
        if (MailArea *mailArea = areaPart<MailArea>(list()))
            planning.readFocus = [sense = QPointer<TextSense>(&mailArea->textSense())](QStringList titles) -> QCoro::Task<void> {
                if (sense)
                    co_await sense->read(TextSense::Kind::Event, std::move(titles));
            };
        planning.readiness = [this](QDateTime now) {
            const HealthArea *healthArea = areaPart<HealthArea>(list());
            return healthArea ? health::Readiness::assess(healthArea->store(), now) : health::Readiness{};
        };
        if (VoiceArea *voice = areaPart<VoiceArea>(list()))
            planning.dictation = &voice->dictation();
        // The trips tab's badge reads the trips of the dashboard's pass.
        if (TripsArea *tripsArea = areaPart<TripsArea>(list()))
            tripsArea->usePassTrips([sources = QPointer<day::TodaySources>(dayArea->today())] {
                return sources && sources->trips() ? *sources->trips() : QList<Trip>{};
            });
        dayArea->usePlanning(std::move(planning));
        // The needs-you card's stores: bills, orders, the mails waiting for an answer, the trips'
        // entry warnings and passport question, a reminder ticked off in its task list.
        DayArea::Needs needs;
        if (MoneyArea *money = areaPart<MoneyArea>(list()))
            needs.reach.bills = &money->bills();
        if (PaperworkArea *paperwork = areaPart<PaperworkArea>(list()))
            needs.reach.orders = &paperwork->orders();
        if (MailArea *mailArea = areaPart<MailArea>(list())) {
            needs.reach.looseEnds = &mailArea->looseEnds();
            auto client = std::make_shared<XdgMailClient>();
            needs.reply = [client](const LooseEnd &end) {
                [](std::shared_ptr<XdgMailClient> kept, LooseEnd end) -> QCoro::Task<void> {
                    co_await openMessage(*kept, end.messageID, end.gmailID);
                }(client, end);
            };
        }
        if (TripsArea *tripsArea = areaPart<TripsArea>(list())) {
            const TripPreparation *prep = &tripsArea->preparation();
            if (prep->visas)
                needs.reach.handled = &prep->visas->handled;
            needs.entryFlags = [prep](QList<Trip> trips, QDateTime now) {
                if (!prep->visas || !prep->tripsOn())
                    return QHash<QString, VisaCheck::EntryFlag>{};
                return VisaCheck::entryFlags(trips, now, prep->known(), prep->visas->handled, prep->visaCheckOn());
            };
            needs.passportQuestion = [prep](QList<Trip> trips, QDateTime now) {
                return prep->tripsOn()
                       && VisaCheck::needsPassport(trips, now, prep->passportSetting(), prep->known().documents, prep->visaCheckOn());
            };
        }
        if (LifeArea *life = areaPart<LifeArea>(list()))
            needs.featureOn = [settings = &life->lifeSettings()](LifeFeature feature) { return settings->isOn(feature); };
        needs.homeCurrency = [s = &p.settings] { return homeRegion(*s).homeCurrency(); };
        needs.reach.completeReminder = [settings = &p.settings](const brief::Reminder &reminder) -> std::expected<Undoable, QString> {
            const brief::EventReach reach = brief::reminderReach(*settings);
            if (!reach.allowed)
                return std::unexpected(QStringLiteral(
                    "Mivel may not change your task lists. Allow it in Settings › General (Calendars & Reminders)."));
            return morning::completeTask(calendarfolders::collections(reach.folders), reminder.id, QDateTime::currentDateTime());
        };
        dayArea->useNeeds(std::move(needs));
        // The evening estimate's health: the sleep coach's numbers, last night's sleep and the
        // recovery scores (the health area is looked up at each call).
        DayArea::Health health;
        health.sleep = [this]() -> std::optional<day::SleepNeed> {
            const HealthArea *healthArea = areaPart<HealthArea>(list());
            const health::HealthInsights *insights = healthArea ? healthArea->insights() : nullptr;
            if (!insights || !insights->sleepResult())
                return std::nullopt;
            return day::SleepNeed{insights->sleepResult()->need, insights->sleepResult()->debt};
        };
        health.lastNight = [this](QDateTime now) -> std::optional<double> {
            const HealthArea *healthArea = areaPart<HealthArea>(list());
            if (!healthArea)
                return std::nullopt;
            return health::Readiness::ofToday(health::MetricKind::Sleep, healthArea->store(), now);
        };
        health.recovery = [this](QDateTime now) {
            QMap<QDate, double> byDay;
            const HealthArea *healthArea = areaPart<HealthArea>(list());
            if (!healthArea)
                return byDay;
            const health::HealthStore &store = healthArea->store();
            QList<std::pair<QDate, double>> values;
            for (const health::DailyMetric &m : store.series(health::MetricKind::Recovery, day::kLateScreenDays, now))
                values.append({m.day.toTimeZone(store.zone()).date(), m.value});
            return day::valuesByDate(values);
        };
        health.findings = [this] {
            const HealthArea *healthArea = areaPart<HealthArea>(list());
            const health::HealthInsights *insights = healthArea ? healthArea->insights() : nullptr;
            return insights ? insights->highConfidenceFindings() : QList<health::LifeFinding>{};
        };
        dayArea->useHealth(std::move(health));
        // The brief's weather: the trips' forecast service and fetch, at the city of
        // "pro.briefCity" or where the desktop's location service says the computer is.
        if (TripsArea *tripsArea = areaPart<TripsArea>(list())) {
            struct Locating {
                GeoClueLocationSource source{QDBusConnection::systemBus(), QStringLiteral("mivel")};
                Location location{source};
            };
            auto locating = std::make_shared<Locating>();
            brief::WeatherSource::Reach reach;
            reach.city = [settings = &p.settings] {
                return settings->stringValue(QString::fromLatin1(ProactiveSettings::kBriefCity)).trimmed();
            };
            reach.host = [prep = &tripsArea->preparation()] { return prep->packingSources().forecastHost; };
            reach.fetch = tripsArea->preparation().fetch;
            reach.position = [locating] { return locating->location.current(); };
            auto weather = std::make_shared<brief::WeatherSource>(std::move(reach));
            dayArea->useWeather([weather](QDateTime now) { return weather->current(now); });
        }
    }
    // The health insights' day table reads the screen memory's use and the calendar's meetings
    // (on the refresh's worker); a calendar tool's write schedules another refresh.
    if (HealthArea *healthArea = areaPart<HealthArea>(list())) {
        health::DayExtras readers;
        if (MemoryArea *memory = areaPart<MemoryArea>(list())) {
            auto sessions = [memory](const QDateTime &from, const QDateTime &to) -> std::optional<QList<MemorySession>> {
                MemoryStore *store = memory->openStore();
                if (!store)
                    return std::nullopt;
                const MemoryResult<QList<MemoryStore::Session>> read = store->sessions(from, to, 0).result();
                if (!read)
                    return std::nullopt;
                return *read;
            };
            readers.screen = [sessions](const QDateTime &from, const QDateTime &to) -> std::optional<health::ScreenDay> {
                const std::optional<QList<MemorySession>> read = sessions(from, to);
                if (!read)
                    return std::nullopt;
                const day::DayStats stats = day::computeStats(*read, from, to, defaultDistractions(), from.timeZone());
                return health::ScreenDay{stats.active, stats.focus};
            };
            readers.sessions = [sessions](const QDateTime &from, const QDateTime &to) {
                QList<health::TimeSpan> spans;
                for (const MemorySession &session : sessions(from, to).value_or(QList<MemorySession>{}))
                    spans.append(health::TimeSpan{session.start, session.end});
                return spans;
            };
        }
        if (AppsArea *appsArea = areaPart<AppsArea>(list()))
            readers.meetings = [calendar = appsArea->calendar()](const QDateTime &from, const QDateTime &to) {
                QList<health::TimeSpan> meetings;
                if (!calendar || calendar->access() != EventSource::Access::Full)
                    return meetings;
                for (const CalendarEvent &event : calendar->events(from, to))
                    if (health::isMeeting(event))
                        meetings.append(health::TimeSpan{event.start, event.end});
                return meetings;
            };
        // The ledger's money features; an import or any other change of the ledger schedules a refresh.
        if (MoneyArea *money = areaPart<MoneyArea>(list())) {
            readers.expenses = [ledger = &money->ledger()] { return ledger->all(); };
            money->useLedgerWatch([healthArea] { healthArea->insightsSourceChanged(); });
        }
        // The life record ("life-record.json"): the day table reads it, and every write that
        // reached the file schedules a refresh. The life sweep feeds it the travel days of the
        // trips that left in the days the record keeps and, while "Weather where you are" is on, the last week's weather
        // at the computer's position from the trips' forecast service.
        auto lifeRecord = std::make_shared<health::LifeRecord>(QDir(dataFolder()).filePath(QString::fromLatin1(health::kLifeRecordFile)));
        // (On the writing thread; the area's context tells whether the area is still there.)
        lifeRecord->setOnChange([healthArea, alive = QPointer<QObject>(healthArea->context())] {
            if (alive)
                healthArea->insightsSourceChanged();
        });
        readers.record = [lifeRecord] { return lifeRecord->days(); };
        if (LifeArea *life = areaPart<LifeArea>(list())) {
            health::LifeRecordSources sources;
            if (TripsArea *tripsArea = areaPart<TripsArea>(list())) {
                sources.trips = [gathering = &tripsArea->gathering()](QDateTime now) -> QCoro::Task<QList<health::TravelLeg>> {
                    // Every trip of the days the record keeps, past ones included: a travel day
                    // is recorded also when no sweep ran near the departure.
                    QCoro::Task<QList<Trip>> gathered = gathering->departed(now, health::kLifeRecordDays);
                    const QList<Trip> trips = co_await std::move(gathered);
                    QList<health::TravelLeg> legs;
                    for (const Trip &trip : trips)
                        legs.append(health::TravelLeg{trip.departs, trip.arrives, TripAutopilot::tripZoneShift(trip)});
                    co_return legs;
                };
                const TripPreparation *prep = &tripsArea->preparation();
                sources.weatherOn = [settings = &life->lifeSettings()] {
                    return settings->flag(QString::fromLatin1(lifekeys::kLocalWeather));
                };
                sources.host = [prep] { return prep->packingSources().forecastHost; };
                sources.fetch = prep->fetch;
                // The desktop's location service, asked only when the weather is due.
                struct Locating {
                    GeoClueLocationSource source{QDBusConnection::systemBus(), QStringLiteral("mivel")};
                    Location location{source};
                };
                auto locating = std::make_shared<Locating>();
                sources.place = [locating]() -> QCoro::Task<std::optional<health::Place>> {
                    QCoro::Task<std::optional<GeoFix>> asking = locating->location.current();
                    const std::optional<GeoFix> fix = co_await std::move(asking);
                    if (!fix)
                        co_return std::nullopt;
                    co_return health::Place{fix->latitude, fix->longitude};
                };
            }
            // A failed save is told through the health notices, once a day (the sweep runs every
            // ten minutes), and written to the log.
            sources.failed = [healthArea, alive = QPointer<QObject>(healthArea->context())](const QString &error) {
                logLine(QStringLiteral("The life record couldn't be saved: ") + error);
                if (!alive)
                    return;
                const QDateTime now = QDateTime::currentDateTime();
                HealthNotice notice;
                notice.key = QStringLiteral("health.lifeRecord.unsaved|") + now.date().toString(Qt::ISODate);
                notice.title = QStringLiteral("Your life record couldn't be saved");
                notice.body = QStringLiteral("The travel days and weather your health insights use are kept only until "
                                             "Mivel quits (%1).")
                                  .arg(error);
                notice.anyHour = true;
                healthArea->notify(notice, now);
            };
            auto feed = std::make_shared<health::LifeRecordFeed>(lifeRecord, std::move(sources));
            life->useLifeRecord([feed](QDateTime now) { return health::LifeRecordFeed::run(feed, now); });
        }
        healthArea->useDayReaders(std::move(readers));
        if (AppsArea *appsArea = areaPart<AppsArea>(list()))
            appsArea->useCalendarWrites([healthArea] { healthArea->insightsSourceChanged(); });
    }
    // The today page's overview cards: the day's sources, the money ledger and subscriptions, the
    // documents, the health store and the trips' entry answers; a card opens its section.
    if (DayArea *dayArea = areaPart<DayArea>(list())) {
        overview::StoreReach reach;
        reach.settings = &p.settings;
        if (MoneyArea *money = areaPart<MoneyArea>(list())) {
            reach.ledger = &money->ledger();
            reach.subscriptions = &money->subscriptions();
        }
        if (DocumentsArea *documentsArea = areaPart<DocumentsArea>(list()))
            reach.documents = &documentsArea->documents();
        if (HealthArea *healthArea = areaPart<HealthArea>(list())) {
            reach.health = [healthArea]() -> const health::HealthStore * { return &healthArea->store(); };
            // The recovery card waits while the latest readings are fetched (a pull that ends
            // reloads the dashboard).
            reach.healthHolding = [healthArea] {
                const wearables::LatestHealth *latest = healthArea->latestHealth();
                return latest && latest->holding();
            };
            // The food card's meals and the newest one's photo from the health area's food log.
            if (food::MealStore *meals = healthArea->meals()) {
                reach.meals = [meals](QDateTime now) { return meals->meals(now); };
                reach.photo = [meals](const QString &photo) -> std::optional<QUrl> {
                    const std::optional<QString> path = meals->photoPath(photo);
                    if (!path || !QFileInfo::exists(*path))
                        return std::nullopt;
                    return QUrl::fromLocalFile(*path);
                };
            }
        }
        if (TripsArea *tripsArea = areaPart<TripsArea>(list()))
            reach.entry = [prep = &tripsArea->preparation()](QList<Trip> trips, QDateTime now) {
                if (!prep->visas || !prep->tripsOn())
                    return QHash<QString, VisaCheck::EntryFlag>{};
                return VisaCheck::entryFlags(trips, now, prep->known(), prep->visas->handled, prep->visaCheckOn());
            };
        *phoneOverview = reach;
        DashboardArea *dashboard = areaPart<DashboardArea>(list());
        // The stat cards' comparisons: the days of recovery, the month's spending and the
        // subscriptions (the same readers over the stores they read), and the next bill.
        auto statReach = std::make_shared<overview::StoreReach>(reach);
        statReach->documents = nullptr;
        statReach->meals = {};
        statReach->photo = {};
        statReach->entry = {};
        Bills *bills = nullptr;
        if (MoneyArea *money = areaPart<MoneyArea>(list()))
            bills = &money->bills();
        auto stats = [statReach, bills, settings = &p.settings, sources = QPointer<day::TodaySources>(dayArea->today())](
                         QObject *model) {
            day::StatFeed feed;
            feed.overview = qobject_cast<overview::OverviewModel *>(model);
            feed.dayChanges = sources;
            feed.day = [statReach, sources](overview::Inputs &in) { overview::readDay(sources.data(), *statReach, in); };
            feed.stores = [statReach](QDateTime now, QList<Trip> trips) { return overview::readStores(*statReach, now, trips); };
            if (bills)
                feed.bill = [bills, settings](QDateTime now) -> std::optional<day::BillDue> {
                    if (!isLifeFeatureOn(*settings, LifeFeature::Bills))
                        return std::nullopt;
                    const std::vector<Bill> due = bills->dueSoon(3, now);
                    if (due.empty() || !due.front().due)
                        return std::nullopt;
                    return day::BillDue{due.front().payee, *due.front().due};
                };
            return feed;
        };
        auto pages = std::make_shared<overview::OverviewPages>(
            QPointer<day::TodaySources>(dayArea->today()), std::move(reach), [dashboard](const QUrl &url) {
                const QUrlQuery query(url);
                const std::optional<DashboardSection> section =
                    dashboardSectionNamed(query.queryItemValue(QStringLiteral("section")));
                const QString focus = query.queryItemValue(QStringLiteral("focus"));
                if (dashboard && section)
                    dashboard->show(*section, focus.isEmpty() ? std::nullopt : std::optional<QString>(focus));
            });
        dayArea->useOverview({[pages](QObject *owner) -> QObject * { return pages->make(owner); },
                              [](QQmlEngine &engine) { overview::prepareOverviewViews(engine); },
                              [pages] { pages->shutDown(); }, std::move(stats)});
    }
    // A pull of the latest health that ended reloads a shown dashboard (whose pass then pulls
    // nothing: the pull was just now).
    if (HealthArea *healthArea = areaPart<HealthArea>(list()); healthArea && healthArea->latestHealth())
        if (DashboardArea *dashboard = areaPart<DashboardArea>(list()))
            QObject::connect(healthArea->latestHealth(), &wearables::LatestHealth::pullEnded, healthArea->context(),
                             [dashboard] {
                                 DashboardWindow *shown = dashboard->dashboard();
                                 if (shown && shown->window() && shown->model().windowVisible())
                                     shown->model().reload();
                             });
    // The paired phone is a source of the latest health: a pull asks it for its Apple Health data.
    if (PhoneArea *phoneArea = areaPart<PhoneArea>(list()))
        if (HealthArea *healthArea = areaPart<HealthArea>(list()))
            healthArea->useOtherHealthSources(
                [phoneArea] { return QList<wearables::LatestHealth::Source>{phoneArea->healthSource()}; });
    // A boarding pass found in mail reaches a paired phone with the today snapshot: its notice says so.
    if (PhoneArea *phoneArea = areaPart<PhoneArea>(list()))
        if (TripsArea *tripsArea = areaPart<TripsArea>(list()))
            tripsArea->usePhonePaired([phones = &phoneArea->phones()] { return !phones->phones().isEmpty(); });
    // A change from the phone (a payment, a receipt filed) reloads a shown dashboard.
    if (PhoneArea *phoneArea = areaPart<PhoneArea>(list()))
        if (DashboardArea *dashboard = areaPart<DashboardArea>(list()))
            phoneArea->whenPhoneChanged([dashboard](const QString &) {
                DashboardWindow *shown = dashboard->dashboard();
                if (shown && shown->window() && shown->model().windowVisible())
                    shown->model().reload();
            });
    // Files the life page can't read itself go to the side chat over the dashboard.
    if (LifeArea *life = areaPart<LifeArea>(list()); life && areaPart<DashboardArea>(list())) {
        life->useChat(sideChatHandOver(areaPart<DashboardArea>(list()), DashboardSection::Life));
    }
    // Blood tests the health page can't read itself go to the side chat over the dashboard, the
    // same way.
    if (HealthArea *healthArea = areaPart<HealthArea>(list()); healthArea && areaPart<DashboardArea>(list())) {
        healthArea->useDropChat(
            std::make_shared<HandOverChat>(sideChatHandOver(areaPart<DashboardArea>(list()), DashboardSection::Health)));
    }
    // "Help me renew" on the life page's documents asks in a fresh conversation of the side chat
    // over the page (which stays on its Documents part: showing the section again would take it
    // to the top of Money).
    if (DocumentsArea *documentsArea = areaPart<DocumentsArea>(list()))
        if (DashboardArea *dashboard = areaPart<DashboardArea>(list()))
            documentsArea->useAsk([dashboard](const QString &request) {
                if (SideChat *side = dashboard->sideChat()) {
                    side->newChat();
                    side->askFromPage(DashboardSection::Life, request);
                }
            });
    // "Ask your AI about these" on the health page's insights: a fresh conversation in the side
    // chat over the page.
    if (HealthArea *healthArea = areaPart<HealthArea>(list()))
        if (DashboardArea *dashboard = areaPart<DashboardArea>(list()))
            healthArea->useAsk([dashboard](const QString &request) {
                if (SideChat *side = dashboard->sideChat()) {
                    side->newChat();
                    side->askFromPage(DashboardSection::Health, request);
                }
            });
    // The training plan card's Undo is the app's undoer's; its sessions make the alarms look again.
    if (HealthArea *healthArea = areaPart<HealthArea>(list())) {
        HealthArea::TrainingCalendar calendar;
        calendar.undo = [undoer = &p.desktop.undoer](QUuid entry) { return undoJournalEntry(undoer, entry); };
        calendar.written = [this] {
            if (AppsArea *apps = areaPart<AppsArea>(list()); apps && apps->alarms())
                apps->alarms()->refresh();
        };
        healthArea->useTrainingCalendar(std::move(calendar));
    }
    // The health insights' month button: a fresh review of the store and the meal log at each
    // opening, in the desktop's clock format.
    if (HealthArea *healthArea = areaPart<HealthArea>(list()))
        healthArea->useMonthReview([healthArea, settings = &p.settings](QObject *owner) -> QObject * {
            return new overview::MonthReviewWindow(
                [](QQmlEngine &engine) {
                    health::prepareHealthPage(engine);
                    overview::prepareOverviewViews(engine);
                },
                [healthArea, settings] {
                    const QDateTime now = QDateTime::currentDateTime();
                    const TripClock clock = TripClock::desktop();
                    food::MealStore *meals = healthArea->meals();
                    QList<food::Meal> all = meals ? meals->all() : QList<food::Meal>{};
                    std::stable_sort(all.begin(), all.end(),
                                     [](const food::Meal &a, const food::Meal &b) { return a.date < b.date; });
                    const health::HealthInsights *insights = healthArea->insights();
                    return overview::MonthReviewWindow::Input{
                        overview::MonthReview::build(healthArea->store(), all, now, health::WeightGoal::load(*settings), clock),
                        insights ? insights->highConfidenceFindings() : QList<health::LifeFinding>{}, clock};
                },
                [] { return QDateTime::currentDateTime(); }, owner);
        });
    // The week brief reads the stores of the paperwork, documents, health, mail and trips areas; its
    // weekly offer and the leave notices go through the notice queue ("mivel:week-brief" opens the
    // week window, also after a restart).
    if (LifeArea *life = areaPart<LifeArea>(list())) {
        LifeArea::WeekBriefParts week;
        if (PaperworkArea *paperwork = areaPart<PaperworkArea>(list()))
            week.orders = &paperwork->orders();
        if (DocumentsArea *documentsArea = areaPart<DocumentsArea>(list())) {
            week.documents = &documentsArea->documents();
            week.upkeep = &documentsArea->upkeep();
        }
        if (HealthArea *healthArea = areaPart<HealthArea>(list())) {
            week.health = [healthArea] { return &healthArea->store(); };
            week.appointments = [healthArea] { return healthArea->appointments(); };
        }
        if (MailArea *mailArea = areaPart<MailArea>(list()))
            week.looseEnds = &mailArea->looseEnds();
        if (TripsArea *tripsArea = areaPart<TripsArea>(list()))
            week.trips = [gathering = &tripsArea->gathering()](QDateTime now) { return gathering->upcoming(now, 60, false); };
        if (ProactiveArea *proactive = areaPart<ProactiveArea>(list())) {
            Notices *notices = &proactive->notices();
            notices->allowPrompts({WeekBriefCheck::kPrompt});
            week.post = [notices](const Notice &notice, const QDateTime &now) { return notices->post(notice, now); };
            week.deliver = [notices](const QDateTime &now) { notices->deliver(now); };
            week.briefMode = [settings = &proactive->settings()] { return settings->brief(); };
            week.briefHour = [settings = &proactive->settings()] { return settings->briefHour(); };
            week.screenLocked = [presence = &proactive->presence()] { return presence->screenIsLocked(); };
            if (MailArea *mailArea = areaPart<MailArea>(list()))
                mailArea->useScreenLocked([presence = &proactive->presence()] { return presence->screenIsLocked(); });
        }
        life->useWeekBrief(std::move(week));
        // The trip passes' leave-home step comes from the same leave-by times.
        if (TripsArea *tripsArea = areaPart<TripsArea>(list()))
            tripsArea->useLeaveTimes(life->leaveTimes(), life->keptDrives());
    }
    // The bills' notices go through the notice queue: new bills found in mail, and after each life
    // sweep the bills due, unpaid or higher than usual (while the bills feature is on).
    if (ProactiveArea *proactive = areaPart<ProactiveArea>(list())) {
        Notices *notices = &proactive->notices();
        notices->allowPrompts({BillNotice::kOpenBills, BillNotice::kWhyHigher});
        BillNoticeSink sink;
        sink.post = [notices](const BillNotice &n, const QDateTime &now) { return notices->post(queueNotice(n), now); };
        sink.deliver = [notices](const QDateTime &now) { notices->deliver(now); };
        sink.withdraw = [notices](const QStringList &keys) { notices->withdrawKeys(keys); };
        // An expired Gmail sign-in is told through the queue too (it waits out the night).
        if (MailArea *mailArea = areaPart<MailArea>(list()))
            mailArea->useNotices([notices](const QString &key, const QString &title, const QString &body) {
                Notice notice;
                notice.key = key;
                notice.kind = Notice::Kind::Upkeep;
                notice.title = title;
                notice.body = body;
                const QDateTime now = QDateTime::currentDateTime();
                if (notices->post(notice, now))
                    notices->deliver(now);
            });
        if (MoneyArea *money = areaPart<MoneyArea>(list())) {
            money->useBillNotices(sink);
            if (LifeArea *life = areaPart<LifeArea>(list()))
                life->useBillNotices([sink, bills = &money->bills()](
                                         QDateTime now, const std::vector<BillExpense> &payments) {
                    // The sweep tells the bills only while the bills feature is on.
                    const BillNoticeTexts texts{BillToolServices{}.currency()};
                    for (const BillNotice &n : dueBillNotices(bills->listed(), now, payments, texts))
                        sink.post(n, now);
                    sink.deliver(now);
                });
            // The money flags' notices after each sweep: told once each, kind money.
            if (LifeArea *life = areaPart<LifeArea>(list())) {
                notices->allowPrompts({MoneyWatch::FlagNotice::kCheckCharges});
                life->useFlagNotices([notices](QDateTime now, const QList<MoneyWatch::FlagNotice> &flags) {
                    bool posted = false;
                    for (const MoneyWatch::FlagNotice &flag : flags) {
                        Notice notice;
                        notice.key = flag.key;
                        notice.kind = Notice::Kind::Money;
                        notice.title = flag.title;
                        notice.body = flag.body;
                        notice.prompt = flag.prompt;
                        posted = notices->post(notice, now) || posted;
                    }
                    if (posted)
                        notices->deliver(now);
                });
            }
            // The subscriptions' trial, price-rise and unused notices after each scheduled finder
            // look; clicking one asks for the subscriptions.
            notices->allowPrompts({SubscriptionNotice::kOpenSubscriptions});
            money->useSubscriptionNotices([notices](const QDateTime &now, const QList<SubscriptionNotice> &found) {
                for (const SubscriptionNotice &n : found) {
                    Notice notice;
                    notice.key = n.key;
                    notice.kind = n.kind == SubscriptionNotice::Kind::Upkeep ? Notice::Kind::Upkeep : Notice::Kind::Money;
                    notice.title = n.title;
                    notice.body = n.body;
                    notice.prompt = SubscriptionNotice::kOpenSubscriptions;
                    notices->post(notice, now);
                }
                notices->deliver(now);
            });
        }
    }
    // The areas' background refreshes run on the proactive scheduler's minute; the promise
    // refresh waits while the screen is locked.
    if (ProactiveArea *proactive = areaPart<ProactiveArea>(list())) {
        // Every question outside a chat goes through the one notifier (no approval from a locked
        // screen); where the desktop's notices have no buttons, a window of the app asks.
        auto window = std::make_shared<DialogApprovals>();
        proactive->notifier().askInApp([window](QString title, QString body, std::chrono::seconds timeout) {
            return window->ask(std::move(title), std::move(body), timeout);
        });
        if (McpArea *mcp = areaPart<McpArea>(list()))
            mcp->useApprovals(std::make_shared<NotificationApprovals>(
                [notifier = QPointer<Notifier>(&proactive->notifier())](QString title, QString body,
                                                                         std::chrono::seconds timeout) {
                    return askThroughNotifier(notifier, std::move(title), std::move(body), timeout);
                }));
        if (PromisesArea *promises = areaPart<PromisesArea>(list()))
            promises->useScreenLock([presence = &proactive->presence()] { return presence->screenIsLocked(); });
        QList<AreaRefresh> refreshes;
        for (Area *area : list())
            refreshes << area->refreshes();
        proactive->useRefreshes(std::move(refreshes));
    }
    // The computer monitor's alerts go through the notice queue (a key told once per day: the
    // monitor keeps its own one-a-day and three-a-day rules); its page asks the side chat.
    if (MonitorArea *monitor = areaPart<MonitorArea>(list())) {
        MonitorArea::Hooks hooks;
        if (ProactiveArea *proactive = areaPart<ProactiveArea>(list())) {
            hooks.postAlert = [notices = &proactive->notices()](const QString &key, const QString &title, const QString &body) {
                const QDateTime now = QDateTime::currentDateTime();
                Notice notice;
                notice.key = QStringLiteral("computer:") + key + QLatin1Char(':') + now.date().toString(Qt::ISODate);
                notice.kind = Notice::Kind::Info;
                notice.title = title;
                notice.body = body;
                notice.anyHour = true;
                notice.validUntil = now.addSecs(3600);
                if (notices->post(notice, now))
                    notices->deliver(now);
            };
        }
        if (DashboardArea *dashboard = areaPart<DashboardArea>(list())) {
            hooks.ask = [dashboard](const QString &question) {
                dashboard->show(DashboardSection::Mac);
                if (SideChat *side = dashboard->sideChat()) {
                    side->newChat();
                    side->askFromPage(DashboardSection::Mac, question);
                }
            };
        }
        // The clean-desk card on the computer page: the Trash and the undo journal of the app,
        // the file shown in Files through the card opener.
        CleanDeskCard::Services desk;
        desk.settings = &p.settings;
        desk.journal = &p.journal;
        desk.trash = &p.desktop.trash;
        desk.undoer = &p.desktop.undoer;
        hooks.cleanDesk = [desk, opener = &opener](QObject *owner) -> QObject * {
            CleanDeskCard::Services services = desk;
            services.reveal = [opener](const QString &path) { opener->reveal(path); };
            return new CleanDeskCard(std::move(services), std::nullopt, owner);
        };
        hooks.redact = [](const QString &text) { return redactSecrets(text); };
        monitor->useHooks(std::move(hooks));
    }
    // Every area that keeps something read from mail takes it through the mail readings.
    if (MailReadings *readings = areaPart<MailReadings>(list()))
        for (Area *area : list())
            if (dynamic_cast<MailReadings *>(area) != readings)
                area->useMailReadings(*readings);
}

RootAreas::~RootAreas()
{
    // The brief cards' services reach the marks and areas going now.
    day::BriefCardModel::setServices({});
    // An area may use what an area made before it owns until its own work ends (the life
    // model's pass on a worker reads the money area's ledger): the last made goes first.
    while (!m_areas.empty())
        m_areas.pop_back();
}

QList<Area *> RootAreas::list() const
{
    QList<Area *> list;
    for (const std::unique_ptr<Area> &area : m_areas)
        list << area.get();
    return list;
}

ToolRegistry RootAreas::plugIn(ToolCatalogue &catalogue) const
{
    return plugInAreas(list(), catalogue);
}

ShellServices RootAreas::shellServices() const
{
    ShellServices s;
    s.areas = list();
    s.link = m_link.get();
    s.journal = &m_journal;
    s.memory = areaPart<ShellMemory>(s.areas);
    s.updates = areaPart<ShellUpdates>(s.areas);
    s.firstRun = areaPart<ShellFirstRun>(s.areas);
    s.consent = areaPart<ShellConsent>(s.areas);
    if (ConversationArea *conversation = areaPart<ConversationArea>(s.areas)) {
        s.panel = conversation->panelServices();
        s.chatPorts = &conversation->chatPorts();
    }
    // The launch report's mail line: the mail area's look at its store, as Settings › Mail shows it.
    if (MailArea *mail = areaPart<MailArea>(s.areas))
        s.mailSource = [mail]() -> QCoro::Task<MailSourceState> {
            const LocalMailProbe probe = co_await mail->probeLocalMail();
            switch (probe.access) {
            case LocalMailProbe::Access::NotSetUp:
                co_return MailSourceState::NotSetUp;
            case LocalMailProbe::Access::Ready:
            case LocalMailProbe::Access::Busy:
                co_return MailSourceState::Reachable;
            case LocalMailProbe::Access::Problem:
                break;
            }
            co_return MailSourceState::Unreachable;
        };
    // The "Pause memory" quick command.
    if (MemoryArea *memory = areaPart<MemoryArea>(s.areas)) {
        MemorySettings *settings = &memory->memorySettings();
        s.panel.memoryPaused = [settings] { return settings->paused(); };
        s.panel.toggleMemoryPause = [settings] { settings->setPaused(!settings->paused()); };
    }
    // The footer's day button and the "Today" quick command: today's brief in the morning window.
    if (MorningArea *morning = areaPart<MorningArea>(s.areas))
        s.panel.openToday = [morning] { morning->openToday(false); };
    // "Lock screen": the desktop's screen saver locks; a failure is only logged.
    s.panel.lockScreen = [] {
        [](QDBusConnection bus) -> QCoro::Task<void> {
            auto locking = lockScreen(bus);
            const std::expected<void, QString> locked = co_await std::move(locking);
            if (!locked)
                logLine(QStringLiteral("The screen couldn't be locked: ") + locked.error());
        }(QDBusConnection::sessionBus());
    };
    // The footer's dashboard button.
    if (DashboardArea *dashboard = areaPart<DashboardArea>(s.areas))
    {
        s.panel.openDashboard = [dashboard] { dashboard->show(DashboardSection::Today); };
        // The quick commands name only the pages the areas bring; Health only once it is one.
        QStringList pages;
        for (Area *area : s.areas)
            for (const AreaDashboardPage &page : area->dashboardPages())
                pages << page.section;
        s.panel.dashboardPages = [pages] { return pages; };
        if (pages.contains(QStringLiteral("health")))
            s.panel.openHealth = [dashboard] { dashboard->show(DashboardSection::Health); };
    }
    // The quick commands' workspaces, read from the file the workspace tools keep.
    s.panel.workspaceNames = [] {
        QFile file(QDir(dataFolder()).filePath(QStringLiteral("workspaces.json")));
        return file.open(QIODevice::ReadOnly) ? quickWorkspaceNames(file.read(4 << 20)) : QStringList();
    };
    // The quick commands' modes, each run with its steps' words below it.
    if (ProactiveArea *proactive = areaPart<ProactiveArea>(s.areas))
        s.panel.quickModes = [proactive, talk = areaPart<ConversationArea>(s.areas)] {
            QList<QuickMode> modes;
            for (const Mode &mode : proactive->modes().list()) {
                QStringList steps;
                for (const ModeStep &step : mode.steps)
                    steps << stepText(step.tool, step.argsJSON);
                const QUuid id = mode.id;
                modes << QuickMode{mode.name, mode.symbol, steps, [proactive, talk, id] {
                                       runModeFromPanel(talk, proactive, id, QStringLiteral("Quick command"));
                                   }};
            }
            return modes;
        };
    // The footer's automations page.
    if (ProactiveArea *proactive = areaPart<ProactiveArea>(s.areas); proactive && proactive->routineRunner())
        s.panel.automationsPage = automationsPage();
    // The quick commands' "Run …" entries: every routine, run by hand.
    if (ProactiveArea *proactive = areaPart<ProactiveArea>(s.areas); proactive && proactive->routineRunner())
        s.panel.quickRoutines = [routines = m_routines.get(), runner = proactive->routineRunner()] {
            QList<QuickRoutine> entries;
            for (const Routine &routine : routines->routines())
                entries << QuickRoutine{routine.name, [runner, routine](const QuickRunReport &report) {
                    if (!runner->enqueue(routine, QStringLiteral("Run by hand"))) {
                        if (report)
                            report({false, false, QStringLiteral("Already running or waiting to run.")});
                        return;
                    }
                    if (!report)
                        return;
                    // The panel hears how this run went, once.
                    auto heard = std::make_shared<QMetaObject::Connection>();
                    *heard = QObject::connect(runner, &RoutineRunner::runFinished, runner,
                                              [heard, report, id = routine.id](const RoutineRun &run) {
                                                  if (run.routineID != id)
                                                      return;
                                                  QObject::disconnect(*heard);
                                                  report({true, run.status != QLatin1String("done"), run.summary});
                                              });
                }};
            return entries;
        };
    // The footer's settings button and the engine menu's "Engine settings…".
    if (SettingsArea *settings = areaPart<SettingsArea>(s.areas))
        s.panel.openSettings = [settings](const std::optional<QString> &tab) {
            settings->showSettingsWindow(tab ? settingstab::fromRaw(*tab) : std::nullopt);
        };
    return s;
}

} // namespace mivel
