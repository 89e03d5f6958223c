#include "shell/dayarea.h"

#include "agent/tools/toolcatalogue.h"
#include "brief/briefevent.h"
#include "brief/signalpromisemarks.h"
#include "day/briefcard.h"
#include "day/dailybrieftool.h"
#include "day/qml/dayviews.h"
#include "healthcoach/estimates.h"
#include "healthstore/healthinsights.h"
#include "brief/eventcache.h"
#include "day/rhythm.h"
#include "day/todaymodel.h"
#include "day/winddowntool.h"
#include "routines/moderunner.h"
#include "ui/desktopopener.h"

#include <QDesktopServices>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace mivel {

DayArea::DayArea(SettingsStore &settings, DesktopSettings &desktop, UndoJournal &journal, day::TodayLoaders loaders)
    : m_settings(settings)
    , m_desktop(desktop)
    , m_journal(journal)
    , m_events(std::make_unique<day::EventCache>())
    , m_folderQuiet(std::make_unique<QTimer>())
{
    m_folderQuiet->setSingleShot(true);
    m_folderQuiet->setInterval(kFolderQuietMs);
    QObject::connect(m_events.get(), &day::EventCache::changed, m_folderQuiet.get(), qOverload<>(&QTimer::start));
    QObject::connect(m_folderQuiet.get(), &QTimer::timeout, m_folderQuiet.get(), [this] {
        m_pages.removeAll(nullptr);
        if (!m_down && !m_pages.isEmpty() && m_events->changedSinceAnswer() && m_planning.reloadDashboard)
            m_planning.reloadDashboard();
    });
    loaders.brief = [this](QDateTime now) { return buildBrief(now); };
    m_findPromises = loaders.promises;
    m_sessions = loaders.sessions;
    m_today = std::make_unique<day::TodaySources>(std::move(loaders));
}

DayArea::~DayArea() = default;

namespace {
const QUrl kTodayPage(QStringLiteral("qrc:/qt/qml/Mivel/Day/TodayPage.qml"));
}

void DayArea::usePlanning(Planning planning)
{
    m_planning = std::move(planning);
    if (m_planning.marks)
        m_marks = std::make_unique<brief::SignalPromiseMarks>(
            *m_planning.marks, [](const brief::Promise &p) { return brief::promiseKey(p.text, p.to); });
}

void DayArea::useHotKey(const QStringList &keys)
{
    m_hotKey = keys;
    for (const QPointer<day::TodayModel> &model : std::as_const(m_pages))
        if (model)
            model->setHotKey(keys);
}

QList<AreaDashboardPage> DayArea::dashboardPages() const
{
    auto *self = const_cast<DayArea *>(this);
    AreaDashboardPage page;
    page.section = QStringLiteral("today");
    page.page = kTodayPage;
    page.properties = [self](QObject *owner) -> QVariantMap {
        // The page's holder loads it again each time it comes back into the built range: the
        // model it made the first time is handed again, with its plan.
        self->m_pages.removeAll(nullptr);
        for (const QPointer<day::TodayModel> &made : std::as_const(self->m_pages))
            if (made && made->parent() == owner)
                return {{QStringLiteral("today"), QVariant::fromValue<QObject *>(made.data())}};
        day::TodayServices services;
        services.sources = self->m_today.get();
        services.settings = &self->m_settings;
        services.journal = self->m_planning.journal;
        services.undo = self->m_planning.undo;
        services.reloadDashboard = self->m_planning.reloadDashboard;
        services.log = self->m_planning.log;
        // The header's note and the learned card tell what reaches past health: a plain health
        // finding is the health page's.
        if (self->m_planning.findings)
            services.findings = [findings = self->m_planning.findings] { return health::beyondHealth(findings()); };
        services.marks = self->m_marks.get();
        services.focusReading = self->m_planning.focusReading;
        services.readFocus = self->m_planning.readFocus;
        if (self->m_planning.readiness)
            services.readiness = [readiness = self->m_planning.readiness] { return readiness(QDateTime::currentDateTime()); };
        services.showPanel = [self] {
            if (self->m_shell)
                self->m_shell->showPanel();
        };
        services.openUrl = [self](const QUrl &url) {
            if (self->m_shell)
                self->m_shell->openUrl(url);
        };
        services.openExternal = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
        services.needs = self->m_needs.reach;
        services.entryFlags = self->m_needs.entryFlags;
        services.passportQuestion = self->m_needs.passportQuestion;
        services.featureOn = self->m_needs.featureOn;
        services.homeCurrency = self->m_needs.homeCurrency;
        services.reply = self->m_needs.reply;
        // A click on an event brings up the desktop's calendar app, the first one installed.
        auto opener = std::make_shared<XdgDesktopOpener>();
        auto calendarApp = [opener]() -> std::optional<QString> {
            for (const char *id : kCalendarApps)
                if (opener->hasApplication(QString::fromLatin1(id)))
                    return QString::fromLatin1(id);
            return std::nullopt;
        };
        services.calendarApp = [calendarApp] { return calendarApp().has_value(); };
        services.openCalendar = [opener, calendarApp] {
            if (const std::optional<QString> id = calendarApp())
                opener->launchApplication(*id);
        };
        auto *model = new day::TodayModel(std::move(services), owner);
        model->setHotKey(self->m_hotKey);
        self->m_pages.removeAll(nullptr);
        self->m_pages << model;
        return {{QStringLiteral("today"), QVariant::fromValue<QObject *>(model)}};
    };
    // The overview cards the root hands in ride along as "overview" (one model per owner).
    page.properties = [self, made = std::move(page.properties)](QObject *owner) {
        QVariantMap properties = made(owner);
        if (self->m_overview.make) {
            QObject *overview = self->m_overview.make(owner);
            properties.insert(QStringLiteral("overview"), QVariant::fromValue<QObject *>(overview));
            // The stat cards over that overview model, one per owner.
            self->m_stats.removeAll(nullptr);
            day::StatCards *stats = nullptr;
            for (const QPointer<day::StatCards> &made : std::as_const(self->m_stats))
                if (made && made->parent() == owner)
                    stats = made.data();
            if (!stats && self->m_overview.stats && !self->m_down) {
                stats = new day::StatCards(self->m_overview.stats(overview), owner);
                self->m_stats << stats;
            }
            if (stats)
                properties.insert(QStringLiteral("stats"), QVariant::fromValue<QObject *>(stats));
        }
        if (self->m_planning.dictation)
            properties.insert(QStringLiteral("dictation"), QVariant::fromValue<QObject *>(self->m_planning.dictation.data()));
        // Your day's one model (the morning window's too) and its review sheet.
        if (QObject *yourDay = self->m_yourDay.model && !self->m_down ? self->m_yourDay.model() : nullptr) {
            properties.insert(QStringLiteral("yourDay"), QVariant::fromValue<QObject *>(yourDay));
            if (!self->m_yourDay.review.isEmpty())
                properties.insert(QStringLiteral("yourDayReview"), self->m_yourDay.review);
        }
        return properties;
    };
    page.prepareEngine = [self](QQmlEngine &engine) {
        day::prepareTodayPage(engine);
        if (self->m_overview.prepare)
            self->m_overview.prepare(engine);
        if (self->m_yourDay.prepare)
            self->m_yourDay.prepare(engine);
    };
    page.reload = [self] {
        for (const QPointer<day::TodayModel> &model : std::as_const(self->m_pages))
            if (model)
                model->refresh();
    };
    page.places = {AreaDashboardPlace{QStringLiteral("Your day"), QStringLiteral("Today's calendar, free time and what needs you"),
                                      QStringLiteral("calendar"), QStringLiteral("day")},
                   AreaDashboardPlace{QStringLiteral("Plan my day"), QStringLiteral("Fit your to-dos into today's free time"),
                                      QStringLiteral("calendar.badge.clock"), QStringLiteral("plan")}};
    return {page};
}

brief::Loaders DayArea::briefLoaders(QDateTime now) const
{
    brief::Loaders loaders;
    const brief::EventReach events = brief::EventReach::fromSettings(m_settings);
    QPointer<day::EventCache> cache(m_events.get());
    loaders.events = [cache, events](QDateTime from, QDateTime to) -> QCoro::Task<brief::Events> {
        if (!cache)
            return brief::fetchEvents(events, from, to);
        return cache->events(events, from, to);
    };
    const brief::EventReach tasks = brief::reminderReach(m_settings);
    loaders.reminders = [tasks] { return brief::fetchReminders(tasks); };
    // The promises of the last 14 days within six seconds, through the sources' one search (a
    // dashboard pass running beside waits for the same search).
    if (m_today && m_findPromises) {
        QPointer<day::PromiseWait> wait(&m_today->promiseWait());
        const QDateTime since = now.addSecs(-day::TodaySources::kPromiseLookBack.count());
        day::PromiseWait::Search search = [find = m_findPromises, since] { return find(since); };
        loaders.promises = [wait, search]() -> QCoro::Task<QList<brief::Promise>> {
            if (!wait)
                return []() -> QCoro::Task<QList<brief::Promise>> { co_return QList<brief::Promise>{}; }();
            return wait->within(day::TodaySources::kPromiseLimit, search);
        };
    }
    if (m_weather)
        loaders.weather = [weather = m_weather, now] { return weather(now); };
    return loaders;
}

QCoro::Task<brief::Brief> DayArea::buildBrief(QDateTime now) const
{
    return brief::build(now, briefLoaders(now));
}

namespace {

// What the evening reads of the screen memory: the usual start and the late-screen sentence.
struct Rhythm {
    std::optional<int> usualStart;
    std::optional<QString> insight;
};

// Tonight's brief: the rhythm read on a worker (the area waits for it at its shut-down), then
// the next morning's events and the estimate.
QCoro::Task<brief::Brief> eveningOf(QDateTime now, brief::Loaders loaders, day::EveningInputs inputs,
                                    QFuture<Rhythm> rhythm)
{
    const Rhythm read = co_await rhythm;
    inputs.usualStart = read.usualStart;
    if (!inputs.insight)
        inputs.insight = read.insight;
    QCoro::Task<brief::Brief> building = day::buildEvening(now, std::move(loaders), std::move(inputs), TripClock::desktop());
    co_return co_await std::move(building);
}

// wind_down's Night mode through the area's runner (kept for the run), as "Wind down" with the
// tool's call as the parent context: its confirmation was the user's one question.
QCoro::Task<ModeOutcome> runNight(std::shared_ptr<ModeRunner> runner, Mode mode, ToolContext &context)
{
    if (!runner) {
        ModeOutcome outcome;
        outcome.mode = mode;
        for (const ModeStep &step : std::as_const(mode.steps))
            outcome.failed << stepText(step.tool, step.argsJSON) + QStringLiteral(" (Mivel is still starting)");
        co_return outcome;
    }
    // The call's context outlives the run (the registry keeps it until the call ends): the
    // mode's context holds it without owning it.
    ToolContextPtr parent(std::shared_ptr<void>(), &context);
    QCoro::Task<ModeOutcome> running = runner->run(std::move(mode), parent, QStringLiteral("Wind down"));
    co_return co_await std::move(running);
}

QCoro::Task<brief::Evening> eveningPart(QCoro::Task<brief::Brief> building)
{
    const brief::Brief tonight = co_await std::move(building);
    co_return tonight.evening.value_or(brief::Evening{});
}

} // namespace

QCoro::Task<brief::Brief> DayArea::buildEvening(QDateTime now) const
{
    day::EveningInputs inputs;
    if (m_health.sleep)
        inputs.sleep = m_health.sleep();
    if (m_health.lastNight)
        inputs.lastNight = m_health.lastNight(now);
    if (m_health.findings)
        for (const health::LifeFinding &finding : m_health.findings())
            if (finding.driver == DayFeature::LateScreen && !finding.title.isEmpty()) {
                inputs.insight = finding.title;
                break;
            }
    QFuture<Rhythm> rhythm;
    const day::SessionReader read = m_sessions && !m_down ? m_sessions() : day::SessionReader();
    if (read) {
        const TripClock clock = TripClock::desktop();
        const QMap<QDate, double> recovery = m_health.recovery ? m_health.recovery(now) : QMap<QDate, double>();
        rhythm = QtConcurrent::run([read, now, clock, recovery] {
            const QTimeZone zone = clock.userZone();
            const QDate today = day::localDate(now, zone);
            // One read for both: the 45 days of the late-screen sentence hold the usual start's 14.
            const std::optional<QList<MemorySession>> sessions = read(day::dayStart(today.addDays(-day::kLateScreenDays), zone), now);
            if (!sessions)
                return Rhythm{};
            return Rhythm{day::usualStartMinutes(*sessions, now, zone),
                          recovery.isEmpty() ? std::nullopt : day::lateScreenInsight(*sessions, recovery, now, clock)};
        });
        m_reads.removeIf([](const QFuture<void> &f) { return f.isFinished(); });
        m_reads << QFuture<void>(rhythm);
    } else {
        rhythm = QtFuture::makeReadyFuture(Rhythm{});
    }
    return eveningOf(now, briefLoaders(now), std::move(inputs), std::move(rhythm));
}

void DayArea::useRegistry(const ToolRegistry &registry)
{
    m_runner = std::make_shared<ModeRunner>(ModeRunner::Parts{registry, m_journal, nullptr, {}});
}

void DayArea::addTools(ToolCatalogue &catalogue)
{
    catalogue.addTools([this]() -> QList<ToolPtr> {
        auto windDown = std::make_shared<day::WindDownTool>(
            m_desktop,
            [this](Mode mode, ToolContext &context) { return runNight(m_runner, std::move(mode), context); },
            [this](QDateTime now) { return eveningPart(buildEvening(now)); });
        return {std::make_shared<day::DailyBriefTool>([this](QDateTime now) { return buildBrief(now); }), windDown};
    });
}

QList<AreaCardKind> DayArea::cardKinds() const
{
    const auto prepare = [](QQmlEngine &engine) { day::prepareTodayPage(engine); };
    return {{QString::fromLatin1(day::kBriefCardKind), QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Day/BriefCard.qml")), prepare, {}}};
}

void DayArea::shutDown()
{
    for (const QPointer<day::StatCards> &stats : std::as_const(m_stats))
        if (stats)
            stats->shutDown();
    if (m_overview.shutDown)
        m_overview.shutDown();
    // The pages' models stop their minute's tick and read no sources after this.
    for (const QPointer<day::TodayModel> &model : std::as_const(m_pages))
        if (model)
            model->shutDown();
    m_folderQuiet->stop();
    m_today.reset();
    m_events->shutDown();
    // No new reads of the screen memory; those under way are waited for.
    m_down = true;
    for (QFuture<void> &read : m_reads)
        read.waitForFinished();
    m_reads.clear();
}

} // namespace mivel
