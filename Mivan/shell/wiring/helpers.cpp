#include "shell/wiring/rootwiring.h"

#include "app/daytime.h"

namespace mivel {

using namespace rootwiring;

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
    // The result's text is read whatever its error flag says: an error's words hold no issues.
    if (!output)
        co_return std::unexpected(work::TrackerIssues::Failure::Failed);
    co_return output->text;
}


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


namespace rootwiring {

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
                                   std::chrono::milliseconds budget)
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
                                             std::function<void(morning::MorningBrief &, QDateTime)> stores,
                                             std::shared_ptr<morning::MoneyReader> money, bool evening,
                                             MailArea *mail, MemoryArea *memory)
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

QCoro::Task<QList<HabitSuggestionInput>> habitSuggestionInputs(QPointer<Habits> habits)
{
    if (!habits)
        co_return {};
    QCoro::Task<QList<Habit>> spotting = habits->spotted();
    const QList<Habit> spotted = co_await std::move(spotting);
    const QDateTime now = QDateTime::currentDateTime();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    QList<HabitSuggestionInput> inputs;
    for (const Habit &habit : spotted)
        inputs.append({habit.app, habit.what, habit.target, habitTimeText(habit, now, zone), habit.weekdaysOnly});
    co_return inputs;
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
        const QDateTime from = day::dayStart(today, zone);
        const QDateTime to = day::dayStart(today.addDays(1), zone);
        return planClashes(calendar->events(from.addSecs(-3600), to.addSecs(3600)), now, zone);
    });
    QList<PlanClash> clashes = co_await reading;
    co_return clashes;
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

std::shared_ptr<brief::SignalPromiseMarks> signalPromiseMarks(SignalMarks &marks)
{
    return std::make_shared<brief::SignalPromiseMarks>(
        marks, [](const brief::Promise &promise) { return brief::promiseKey(promise.text, promise.to); });
}

void reloadDashboard(DashboardArea *dashboard)
{
    if (dashboard && dashboard->dashboard())
        dashboard->dashboard()->model().reload();
}

void reloadShownDashboard(DashboardArea *dashboard)
{
    DashboardWindow *shown = dashboard->dashboard();
    if (shown && shown->window() && shown->model().windowVisible())
        shown->model().reload();
}

void askInFreshSideChat(DashboardArea *dashboard, DashboardSection section, const QString &request)
{
    if (SideChat *side = dashboard->sideChat()) {
        side->newChat();
        side->askFromPage(section, request);
    }
}

} // namespace rootwiring
} // namespace mivel
