#include "shell/wiring/rootwiring.h"

namespace mivel {

using namespace rootwiring;

// The proactive assistant.
void RootAreas::wireProactive(const RootParts &p, Building &b)
{
    ChatArchive &chats = *b.chats;
    const std::shared_ptr<const EventSource> &calendar = b.calendar;
    std::unique_ptr<DocumentsArea> &documents = b.documents;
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
    // The empty panel offers the user's first habit as an automation to create.
    if (ProactiveArea *proactive = areaPart<ProactiveArea>(list()))
        if (ConversationArea *talk = areaPart<ConversationArea>(list()))
            talk->useHabits([habits = QPointer<Habits>(&proactive->habits())] { return habitSuggestionInputs(habits); });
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
}

} // namespace mivel
