#include "shell/rootareas.h"

#include "shell/wiring/rootwiring.h"

namespace mivel {

using namespace rootwiring;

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

// What each area costs at launch (for the start-up benchmark).
void RootAreas::measured(std::unique_ptr<Area> area)
{
    const QString name = area->name();
    m_areas.push_back(std::move(area));
    reportResidentAfter(QStringLiteral("area ") + name);
}

// The list: one line per area, in launch order.
RootAreas::RootAreas(const RootParts &p)
    : m_journal(p.journal)
    , m_routines(std::make_unique<RoutineStore>(dataFolder()))
    , m_signalMarks(std::make_unique<SignalMarks>(SignalMarks::defaultFile(), &p.settings))
{
    Building b;
    wireConversation(p, b);
    measured(std::make_unique<FilesArea>(p.desktop, p.journal));
    measured(std::make_unique<MoneyArea>(p.settings, p.engines.secretStore()));
    wireMoney(p, b);
    wireHome(p, b);
    measured(std::make_unique<ComputerArea>(p.desktop, p.settings));
    measured(std::make_unique<MonitorArea>(p.desktop, p.settings, isTestRun()));
    wireMailAndApps(p, b);
    wirePromises(p, b);
    wireDay(p, b);
    wireMorning(p, b);
    wireWork(p, b);
    wireDocuments(p, b);
    measured(std::make_unique<UpdatesArea>(p.updates, p.settings, p.notices));
    measured(std::make_unique<BackupArea>(p.settings, p.notices));
    wireProactive(p, b);
    wirePhone(p, b);
    wireIntake(p, b);
    wireHealth(p, b);
    wireTripChecks(p, b);
    wireSettings(p, b);
    wireDashboard(p, b);
    // What the wiring above handed on, for what crosses the areas below.
    CardOpener &opener = *b.opener;
    ChatArchive &chats = *b.chats;
    const std::shared_ptr<const EventSource> &calendar = b.calendar;
    std::unique_ptr<DocumentsArea> &documents = b.documents;
    const std::shared_ptr<std::optional<overview::StoreReach>> &phoneOverview = b.phoneOverview;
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
            cards.marks = signalPromiseMarks(*m_signalMarks);
        cards.reloadDashboard = [this] { reloadDashboard(areaPart<DashboardArea>(list())); };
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
        feed.marks = signalPromiseMarks(*m_signalMarks);
        feed.reloadDashboard = [dashboard] { reloadDashboard(dashboard); };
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
        planning.reloadDashboard = [dashboard] { reloadDashboard(dashboard); };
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
                             [dashboard] { reloadShownDashboard(dashboard); });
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
            phoneArea->whenPhoneChanged([dashboard](const QString &) { reloadShownDashboard(dashboard); });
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
                askInFreshSideChat(dashboard, DashboardSection::Life, request);
            });
    // "Ask your AI about these" on the health page's insights: a fresh conversation in the side
    // chat over the page.
    if (HealthArea *healthArea = areaPart<HealthArea>(list()))
        if (DashboardArea *dashboard = areaPart<DashboardArea>(list()))
            healthArea->useAsk([dashboard](const QString &request) {
                askInFreshSideChat(dashboard, DashboardSection::Health, request);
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
    if (ComputerArea *computer = areaPart<ComputerArea>(s.areas))
        s.panel.toggleDarkMode = computer->darkModeToggle();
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
