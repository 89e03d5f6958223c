#include "shell/wiring/rootwiring.h"

namespace mivel {

using namespace rootwiring;

// The morning window and the today page's your-day box.
void RootAreas::wireMorning(const RootParts &p, Building &b)
{
    CardOpener &opener = *b.opener;
    const std::shared_ptr<const EventSource> &calendar = b.calendar;
    std::unique_ptr<DocumentsArea> &documents = b.documents;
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
        auto marks = signalPromiseMarks(*m_signalMarks);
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
                // A double click on the day's event: the first calendar app installed.
                services.openCalendar = [opener] {
                    for (const char *id : kCalendarApps)
                        if (opener->hasApplication(QString::fromLatin1(id)))
                            return opener->launchApplication(QString::fromLatin1(id));
                    return false;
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
            services.reloadDashboard = [this] { reloadDashboard(areaPart<DashboardArea>(list())); };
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
}

} // namespace mivel
