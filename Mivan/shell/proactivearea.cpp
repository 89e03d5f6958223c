#include "shell/proactivearea.h"

#include "routines/moderunner.h"
#include "routines/automationtools.h"
#include "routines/routineexecution.h"

#include "agent/tools/toolcatalogue.h"
#include "proactive/diskalert.h"
#include "proactive/focussession.h"
#include "proactive/locationask.h"
#include "proactive/focustool.h"
#include "proactive/habitstool.h"
#include "proactive/notices.h"
#include "proactive/notifier.h"
#include "proactive/outcomes.h"
#include "proactive/presence.h"
#include "proactive/proactivesettings.h"
#include "proactive/refreshes.h"
#include "proactive/qml/proactiveviews.h"
#include "app/environment.h"
#include "app/settingsstore.h"
#include "platform/idletime.h"
#include "platform/sessionwatch.h"
#include "brief/anticipations.h"
#include "proactive/meetingtext.h"
#include "routines/routines.h"

#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QPointer>
#include <QQmlEngine>
#include <QThread>
#include <QtConcurrent>

#include <algorithm>

namespace mivel {
namespace {

const QUrl kSettingsPage(QStringLiteral("qrc:/qt/qml/Mivel/Proactive/ProactiveSettingsTab.qml"));

// Milliseconds from `now` to the next start of the day window (a second past it).
qint64 untilMorning(const QDateTime &now)
{
    const QDateTime local = now.toLocalTime();
    QDateTime morning(local.date(), QTime(Notices::kDayStartHour, 0, 1));
    if (morning <= local)
        morning = QDateTime(local.date().addDays(1), QTime(Notices::kDayStartHour, 0, 1));
    return std::max<qint64>(1000, local.msecsTo(morning));
}

// The meetings of the calendar due a before-meeting routine at `now` with a lead of `lead`
// minutes: those meeting preparation would offer, named as its notice names them.
QCoro::Task<std::optional<QList<RoutineScheduler::Meeting>>> dueMeetings(MeetingPrep::Calendar calendar, QDateTime now,
                                                                          int lead)
{
    const qint64 leadSeconds = qint64(lead) * 60;
    QCoro::Task<std::optional<QList<CalendarEvent>>> reading =
        calendar(now, now.addSecs(leadSeconds + kMeetingStartedSeconds));
    const std::optional<QList<CalendarEvent>> events = co_await std::move(reading);
    if (!events)
        co_return std::nullopt;
    QList<RoutineScheduler::Meeting> due;
    for (const MeetingNotice &notice : meetingNotices(*events, now, leadSeconds, {}, {}))
        for (const CalendarEvent &event : *events)
            if (meetingKey(event) == notice.key) {
                due << RoutineScheduler::Meeting{notice.key, notice.title, event.start};
                break;
            }
    co_return due;
}

QCoro::Task<std::optional<qint64>> homeFreeSpace()
{
    QFuture<std::optional<qint64>> reading = QtConcurrent::run([] { return DiskAlert::freeBytes(QDir::homePath()); });
    co_return co_await reading;
}

} // namespace

QStringList ProactiveArea::Features::names() const
{
    QStringList names;
    const std::pair<bool, const char *> all[] = {{brief, "brief"},         {evening, "evening"},
                                                 {recap, "recap"},         {meetingPrep, "meetingPrep"},
                                                 {diskAlert, "diskAlert"}, {habits, "habits"},
                                                 {weather, "weather"}};
    for (const auto &[on, name] : all) {
        if (on)
            names << QLatin1String(name);
    }
    return names;
}

ProactiveArea::ProactiveArea(SettingsStore &settings, DesktopNotifications &notices, UndoJournal &journal,
                             Undoer &undoer, std::unique_ptr<SessionWatch> session, Checks checks)
    : m_session(std::move(session))
    , m_idle(std::move(checks.idle))
    , m_presence(std::make_unique<Presence>(m_session.get(), m_idle.get()))
    , m_settings(std::make_unique<ProactiveSettings>(settings))
    , m_location(checks.location)
    , m_journal(journal)
    , m_store(settings)
    , m_calendar(checks.calendar)
{
    Presence *presence = m_presence.get();
    m_notifier = std::make_unique<Notifier>(notices, journal, undoer, [presence] { return presence->screenIsLocked(); });
    m_notifier->keepScheduledIn(dataFolder() + QLatin1Char('/') + QString::fromLatin1(ScheduledNotices::kFileName));
    Notifier *notifier = m_notifier.get();
    m_notices = std::make_unique<Notices>(settings, [notifier](const Notice &notice, Notices::Shown shown) {
        notifier->tell(notice.title, notice.body, notice.prompt, std::move(shown));
    });
    m_focus = std::make_unique<FocusSession>();
    m_disk = std::make_unique<DiskAlert>(*m_settings, settings, *m_notifier, DiskAlert::FreeSpace{},
                                         std::move(checks.diskRoutine));
    m_outcomes = std::make_unique<Outcomes>(dataFolder() + QStringLiteral("/outcomes.json"));
    m_modes = std::make_unique<ModeStore>(dataFolder());
    // Habit suggestions read the screen memory: their switch shows when there is one.
    m_features.habits = bool(checks.habitUses);
    m_habits = std::make_unique<Habits>(
        Habits::Parts{*m_settings, std::move(checks.habitUses), std::move(checks.routineInstructions)});
    // The minute's check warns of a low disk: its switch and threshold show in the settings.
    m_features.diskAlert = true;
    // With a calendar it prepares meetings too.
    if (checks.calendar) {
        m_meetings = std::make_unique<MeetingPrep>(*m_settings, *m_notifier, std::move(checks.calendar),
                                                   std::move(checks.meetingRoutine));
        m_features.meetingPrep = true;
    }
    m_notices->holdWhile([this] { return m_firstRunOpen && m_firstRunOpen(); });
    Proactive::Parts parts{settings, *m_notices, *m_notifier};
    parts.firstRunOpen = [this] { return m_firstRunOpen && m_firstRunOpen(); };
    parts.activations = checks.activations;
    parts.focus = m_focus.get();
    parts.disk = m_disk.get();
    parts.meetings = m_meetings.get();
    m_refreshes = std::make_unique<Refreshes>(settings);
    parts.refreshes = m_refreshes.get();
    parts.recentSessions = std::move(checks.recentSessions);
    parts.planClashes = std::move(checks.planClashes);
    parts.remindRenewals = std::move(checks.remindRenewals);
    parts.durationText = std::move(checks.durationText);
    parts.choices = m_settings.get();
    parts.presence = m_presence.get();
    // The morning brief and the evening show their rows once a brief can be built; the recap
    // once the day's screen time can be read.
    m_features.brief = bool(checks.dayBrief);
    m_features.weather = m_features.brief && checks.briefWeather;
    m_features.evening = bool(checks.dayBrief) && bool(checks.setBedtime);
    m_features.recap = bool(checks.recap);
    parts.dayBrief = std::move(checks.dayBrief);
    parts.recap = std::move(checks.recap);
    parts.setBedtime = std::move(checks.setBedtime);
    parts.bedtime = std::move(checks.bedtime);
    parts.timeText = std::move(checks.timeText);
    m_proactive = std::make_unique<Proactive>(std::move(parts));
    m_morning.setSingleShot(true);
    QObject::connect(&m_morning, &QTimer::timeout, [this] { deliverAndRearm(); });
}

ProactiveArea::~ProactiveArea() = default;

void ProactiveArea::useRegistry(const ToolRegistry &registry)
{
    *m_registry = registry;
    Notifier *notifier = m_notifier.get();
    ModeRunner::Parts parts{registry, m_journal, m_modes.get()};
    parts.ask = [notifier](ConfirmRequest request) { return notifier->ask(request.title, request.detail); };
    m_modeRunner = std::make_unique<ModeRunner>(std::move(parts));
    ModeRunner *runner = m_modeRunner.get();
    m_modes->useRunner([runner](Mode mode, QString origin) { return runner->run(std::move(mode), nullptr, std::move(origin)); });
}

void ProactiveArea::useRoutines(RoutineParts parts)
{
    m_routines = &parts.routines;
    // The morning brief and the evening are tested again a moment after an unlock or a wake.
    if (parts.events)
        m_proactive->useContextEvents(*parts.events);
    Notifier *notifier = m_notifier.get();
    RoutineRunner::Parts runner{parts.routines, m_journal, std::move(parts.turn)};
    runner.ask = [notifier](QString title, QString body) { return notifier->ask(std::move(title), std::move(body)); };
    runner.tell = [notifier](QString title, QString body, QList<QUuid> undo, std::optional<QUuid> chat) {
        notifier->post(title, body, std::nullopt, undo, chat);
    };
    m_routineRunner = std::make_unique<RoutineRunner>(std::move(runner));
    RoutineRunner *running = m_routineRunner.get();
    RoutineScheduler::Parts scheduler{parts.routines, [running](const Routine &routine, const QString &reason) {
                                          running->enqueue(routine, reason);
                                      }};
    scheduler.events = parts.events;
    scheduler.activations = parts.activations;
    scheduler.front = std::move(parts.front);
    // Routines that come due over the first run wait for it to go, as the briefs do.
    scheduler.held = [this] { return m_firstRunOpen && m_firstRunOpen(); };
    m_installedApps = std::move(parts.installedApps);
    scheduler.freeSpace = parts.freeSpace ? std::move(parts.freeSpace) : RoutineScheduler::FreeSpace(homeFreeSpace);
    if (m_calendar)
        scheduler.meetings = [calendar = m_calendar](QDateTime now, int lead) { return dueMeetings(calendar, now, lead); };
    m_routineScheduler = std::make_unique<RoutineScheduler>(std::move(scheduler));
    // The switches live in the settings; the lead and the threshold in the proactive settings.
    QObject::connect(&m_store, &SettingsStore::changed, m_routineRunner.get(), [this](const QString &key) {
        bool reset = false;
        if (Anticipations::concerns(key, &reset))
            syncAnticipations(reset);
    });
    syncAnticipations(false);
}

void ProactiveArea::syncAnticipations(bool resetApproval)
{
    if (!m_routines)
        return;
    Anticipations::sync(m_store, *m_routines, resetApproval, {m_settings->prepMinutes(), double(m_settings->diskAlertGB())},
                        QDateTime::currentDateTime());
}

void ProactiveArea::runMode(const QUuid &id, const QString &origin)
{
    Notifier *notifier = m_notifier.get();
    QCoro::connect(m_modes->run(id, origin), &m_modeRuns, [notifier](const ModeOutcome &outcome) {
        notifier->post(outcome.mode.name + QStringLiteral(" mode"), outcomeSummary(outcome), std::nullopt,
                       outcome.undoID ? QList<QUuid>{*outcome.undoID} : QList<QUuid>{});
    });
}

QCoro::Task<ModeOutcome> ProactiveArea::runModeIn(Mode mode, ToolContextPtr parent, QString origin)
{
    if (!m_modeRunner) {
        ModeOutcome outcome;
        outcome.mode = mode;
        outcome.failed << QStringLiteral("%1 mode (Mivel is still starting)").arg(mode.name);
        co_return outcome;
    }
    co_return co_await m_modeRunner->run(std::move(mode), std::move(parent), std::move(origin));
}

void ProactiveArea::useRefreshes(QList<AreaRefresh> refreshes)
{
    m_refreshes->use(std::move(refreshes));
}

void ProactiveArea::firstRunOver()
{
    if (m_firstRunOpen && m_firstRunOpen())
        return;
    m_proactive->firstRunOver();
    m_notices->deliver(QDateTime::currentDateTime());
    if (m_routineScheduler)
        m_routineScheduler->release();
}

void ProactiveArea::deliverAndRearm()
{
    const QDateTime now = QDateTime::currentDateTime();
    m_notices->deliver(now);
    m_morning.start(std::chrono::milliseconds(untilMorning(now)));
}

QList<AreaStep> ProactiveArea::steps()
{
    // What waited over a night the app was closed goes out now (in the day window), and each
    // morning after; the minute's check starts.
    return {AreaStep{QStringLiteral("notices"), AreaStep::When::ServicesNotInTestRun,
                     [this] {
                         if (m_session)
                             m_session->start();
                         deliverAndRearm();
                         m_proactive->start();
                     }},
            // The built-in routines as the switches are now; then the routines start.
            AreaStep{QStringLiteral("routines"), AreaStep::When::Services, [this] { syncAnticipations(false); }},
            AreaStep{QStringLiteral("routine scheduler"), AreaStep::When::ServicesNotInTestRun, [this] {
                         if (m_routineScheduler)
                             m_routineScheduler->start();
                     }}};
}

QList<AreaSettingsTab> ProactiveArea::settingsTabs() const
{
    const QStringList features = m_features.names();
    if (features.isEmpty())
        return {};
    ProactiveSettings *settings = m_settings.get();
    // Two sections of the Suggestions tab, which places the day's other sections between them:
    // the Daily Brief, and what comes through the day.
    Outcomes *outcomes = m_outcomes.get();
    QList<AreaSettingsTab> tabs;
    for (const char *part : {"brief", "day"}) {
        AreaSettingsTab tab{QLatin1String(kTab), QStringLiteral("Suggestions"), kSettingsPage, {}, {}};
        tab.properties = [settings, outcomes, features, part = QString::fromLatin1(part),
                          location = m_location](QObject *owner) -> QVariantMap {
            QQmlEngine::setObjectOwnership(settings, QQmlEngine::CppOwnership);
            QQmlEngine::setObjectOwnership(outcomes, QQmlEngine::CppOwnership);
            QVariantMap properties{{QStringLiteral("settings"), QVariant::fromValue(static_cast<QObject *>(settings))},
                                   {QStringLiteral("outcomes"), QVariant::fromValue(static_cast<QObject *>(outcomes))},
                                   {QStringLiteral("features"), features},
                                   {QStringLiteral("part"), part}};
            // "Use my location", asked afresh each time the tab is made.
            if (location && part == QLatin1String("brief") && features.contains(QLatin1String("weather")))
                properties.insert(QStringLiteral("location"),
                                  QVariant::fromValue(static_cast<QObject *>(new LocationAsk(*location, owner))));
            return properties;
        };
        tab.prepareEngine = [](QQmlEngine &engine) { prepareProactiveViews(engine); };
        tabs << tab;
    }
    return tabs;
}

void ProactiveArea::addTools(ToolCatalogue &catalogue)
{
    catalogue.addTools([focus = m_focus.get()] { return QList<ToolPtr>{std::make_shared<FocusTool>(*focus)}; });
    catalogue.addTools([habits = m_habits.get()] { return QList<ToolPtr>{std::make_shared<HabitsTool>(*habits)}; });
    // The automation and mode tools over the routine store, its runner and the mode store.
    AutomationToolServices services;
    services.routines = m_routines;
    services.modes = m_modes.get();
    services.start = [runner = QPointer<RoutineRunner>(m_routineRunner.get())](const Routine &routine,
                                                                             const QString &reason) {
        if (!runner)
            return false;
        if (QThread::currentThread() == runner->thread())
            return runner->enqueue(routine, reason);
        // The main thread never waits on a tool's thread, so this wait always ends.
        bool queued = false;
        QMetaObject::invokeMethod(
            runner.data(), [&] { queued = runner->enqueue(routine, reason); }, Qt::BlockingQueuedConnection);
        return queued;
    };
    services.installedApps = m_installedApps;
    services.knownTool = [registry = std::weak_ptr<std::optional<ToolRegistry>>(m_registry)](const QString &name) {
        const auto held = registry.lock();
        return held && held->has_value() && (*held)->find(name) != nullptr;
    };
    catalogue.addTools([services] { return automationTools(services) + modeTools(services); });
}

bool ProactiveArea::busy() const
{
    return m_routineRunner && m_routineRunner->current().has_value();
}

QList<AreaNoticeRoute> ProactiveArea::noticeRoutes()
{
    QList<AreaNoticeRoute> routes;
    if (!m_meetings)
        return routes;
    QPointer<MeetingPrep> meetings(m_meetings.get());
    for (const QString &route : m_meetings->routes()) {
        AreaNoticeRoute r;
        r.prompt = route;
        r.request = [meetings, route]() -> QCoro::Task<QString> {
            if (!meetings)
                co_return QString();
            co_return co_await meetings->briefRequest(route);
        };
        routes << r;
    }
    return routes;
}

void ProactiveArea::shutDown()
{
    m_morning.stop();
}

} // namespace mivel
